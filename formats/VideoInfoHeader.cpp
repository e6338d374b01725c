/*
 * Reads a DirectShow video format block front to back from a ByteView, whose position carries the
 * state between steps. The order of reads and skips is the layout itself, so a changed skip shifts
 * every later field. Reads are not checked one by one; RanOut is asked after the bitmap header and
 * again before the sequence header.
 */
#include "formats/VideoInfoHeader.h"

#include <algorithm>
#include <cstdlib>

namespace zan {
namespace {

constexpr uint64_t kRectangles = 32;

void ReadBitmapInfoHeader(ByteView& view, VideoInfoHeader& out) {
    view.Skip(4);  // its own size
    const int32_t width = view.SLE32();
    const int32_t height = view.SLE32();
    view.Skip(2);  // planes
    out.bitCount = view.LE16();
    out.compression = view.LE32();
    // Image size, pixels per metre and the two colour counts, 4 bytes each.
    view.Skip(20);
    // The magnitude, in 64 bits so that INT32_MIN has one.
    out.width = static_cast<uint32_t>(std::min<int64_t>(std::abs(int64_t{width}), UINT32_MAX));
    out.height = static_cast<uint32_t>(std::min<int64_t>(std::abs(int64_t{height}), UINT32_MAX));
}

}  // namespace

double VideoInfoHeader::FrameRate() const {
    if (timePerFrame == 0) return 0.0;
    for (const uint64_t rate : {24000u, 30000u, 48000u, 60000u, 120000u}) {
        // 1001 x 10^7 / rate in whole 100 ns, rounded or cut.
        const uint64_t exact = 10010000000ull / rate;
        // Writers differ in rounding: 30000/1001 lasts 333666.67 units, so both 333666 and 333667
        // give 29.97. Other times are divided plainly, 400000 giving 25.
        if (timePerFrame == exact || timePerFrame == (10010000000ull + rate / 2) / rate) {
            return static_cast<double>(rate) / 1001.0;
        }
    }
    return 10000000.0 / static_cast<double>(timePerFrame);
}

std::optional<VideoInfoHeader> ReadVideoInfoHeader(ByteView& block, VideoInfoLayout layout) {
    const bool version2 = layout == VideoInfoLayout::VideoInfo2 || layout == VideoInfoLayout::Mpeg2Video;
    VideoInfoHeader out;
    block.Skip(kRectangles);
    out.bitRate = block.LE32();
    block.Skip(4);  // bit error rate
    out.timePerFrame = block.LE64();
    if (version2) {
        block.Skip(8);  // interlace and copy protection flags
        out.aspectX = block.LE32();
        out.aspectY = block.LE32();
        block.Skip(8);  // control flags, reserved
    }
    ReadBitmapInfoHeader(block, out);
    if (block.RanOut()) return std::nullopt;
    if (layout == VideoInfoLayout::VideoInfo || layout == VideoInfoLayout::VideoInfo2) return out;

    block.Skip(4);  // start time code
    const uint32_t sequenceSize = block.LE32();
    if (layout == VideoInfoLayout::Mpeg2Video) {
        out.profile = block.LE32();
        out.level = block.LE32();
        block.Skip(4);  // flags
    }
    // The picture fields are already complete here, so a block cut in the MPEG part is still
    // returned, without its sequence header.
    if (block.RanOut()) return out;
    // The stored size is untrusted input, so it is limited to the bytes left and to the cap.
    out.sequenceHeader = block.Bytes(std::min<uint64_t>({sequenceSize, block.Left(), kMaxSequenceHeader}));
    return out;
}

}  // namespace zan
