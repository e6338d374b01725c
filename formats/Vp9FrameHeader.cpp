/*
 * Reads a VP9 key frame's header bit by bit, up to the frame size. Fields whose value is not kept
 * must still be read, since every later field depends on the bit position. A wrong marker, sync
 * code or frame type ends the read with nullopt.
 */
#include "formats/Vp9FrameHeader.h"

#include <vector>

#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan {
namespace {

constexpr uint32_t kSrgb = 7;

}  // namespace

std::optional<Vp9KeyFrame> ReadVp9KeyFrame(std::span<const uint8_t> frame) {
    // The header is a few bytes; zeros after a short frame read as zeros.
    const std::vector<uint8_t> bytes = PaddedCopy(frame, 64);
    BitReader br(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (ReadBits(2, &br) != 2) return std::nullopt;  // frame_marker
    Vp9KeyFrame out;
    // The low bit comes first: bits 0 then 1 make profile 2.
    const uint32_t low = ReadFlag(&br);
    out.profile = (ReadFlag(&br) << 1) | low;
    if (out.profile == 3 && ReadFlag(&br) != 0) return std::nullopt;  // reserved_zero
    if (ReadFlag(&br) != 0) return std::nullopt;                     // show_existing_frame
    if (ReadFlag(&br) != 0) return std::nullopt;                     // frame_type: not a key frame
    ReadFlag(&br);                                                    // show_frame
    ReadFlag(&br);                                                    // error_resilient_mode
    if (ReadBits(24, &br) != 0x498342) return std::nullopt;          // frame_sync_code
    if (out.profile >= 2) out.bitDepth = ReadFlag(&br) != 0 ? 12 : 10;
    out.colorSpace = ReadBits(3, &br);
    const bool sampledProfile = out.profile == 1 || out.profile == 3;
    if (out.colorSpace != kSrgb) {
        out.fullRange = ReadFlag(&br) != 0;
        if (sampledProfile) {
            out.subsamplingX = ReadFlag(&br);
            out.subsamplingY = ReadFlag(&br);
            ReadFlag(&br);  // reserved_zero
        }
    } else {
        // RGB carries no range or subsampling bits; it is taken as full range without subsampling.
        out.fullRange = true;
        out.subsamplingX = out.subsamplingY = 0;
        // Reserved bit, read so that the width starts at the right place.
        if (sampledProfile) ReadFlag(&br);
    }
    // Sizes are stored less one: 1919 means 1920.
    out.width = ReadBits(16, &br) + 1;
    out.height = ReadBits(16, &br) + 1;
    // The padding hides a short frame from the bit reader, so the real size is checked too. The
    // longest path, profile 3, takes 73 bits, which is 10 bytes.
    if (br.failed || frame.size() < 10) return std::nullopt;
    return out;
}

}  // namespace zan
