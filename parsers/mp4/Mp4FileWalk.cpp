/*
 * Steps through the top-level boxes of the source and hands each payload it knows to the reader
 * for it. The readers share one context, where they leave their facts and attributes. Fragment
 * runs are added to tracks already listed there, so a "moof" counts only once its tracks are
 * known. The next box is found from the declared size alone.
 */
#include "parsers/mp4/Mp4FileWalk.h"

#include "core/AttributeKeys.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Box.h"
#include "parsers/mp4/Mp4CameraMarkers.h"
#include "parsers/mp4/Mp4Fragments.h"
#include "parsers/mp4/Mp4MovieWalk.h"

namespace zan {
namespace {

// A "skip" box of exactly this payload carries 128 bytes of camera data at
// offset 142.
constexpr uint32_t kSkipPayload = 280;
constexpr uint32_t kSkipDataOffset = 142;
constexpr uint32_t kSkipDataBytes = 128;

}  // namespace

uint32_t Mp4FileWalk::BrandClass(uint32_t brand) {
    switch (brand) {
        case FourCC("3gp4"):
        case FourCC("3gp5"):
        case FourCC("mmp4"):
            return 16;
        case FourCC("3g2a"):
            return 17;
        case FourCC("avc1"):
            return 18;
        case FourCC("M4A "):
        case FourCC("M4B "):
        case FourCC("M4P "):
            return 19;
        default:
            // Any brand not listed above, for example "isom".
            return 15;
    }
}

bool Mp4FileWalk::Walk() {
    ByteView file(*ctx_.src);
    for (uint32_t boxes = 0; file.Left() >= 8 && boxes < kMaxTopLevelBoxes; ++boxes) {
        const uint64_t start = file.Position();
        uint64_t boxSize = file.BE32();
        const uint32_t type = file.BE32();
        if (type == FourCC("mdat") && boxSize == 1) {
            // 64-bit size after the type, for media data of 4 GiB and more.
            boxSize = file.BE64();
            // The long size includes its own 16 header bytes; a smaller value would make the
            // payload size computed below wrap around.
            if (file.RanOut() || boxSize < 16) break;
        } else if (boxSize < 8) {
            break;
        }
        const uint64_t headerSize = file.Position() - start;
        ByteView payload = file.Child(boxSize - headerSize);
        SourceHandle& src = *ctx_.src;
        // The payload starts at offset 8 or later, so a result of 0 from the seek can only mean
        // failure.
        if (src.position != payload.Begin() && src.Seek(static_cast<int64_t>(payload.Begin()), SeekBegin) == 0) {
            return false;
        }

        switch (type) {
            case FourCC("moov"):
                if (!Mp4MovieWalk(ctx_).Movie(payload)) return false;
                break;
            case FourCC("ftyp"):
                ctx_.facts.brandClass = BrandClass(payload.BE32());
                break;
            case FourCC("skip"):
                // The whole box is then 288 bytes, and the copied range ends at 142 + 128 = 270,
                // inside the 280 read.
                if (boxSize - 8 == kSkipPayload) {
                    uint8_t bytes[kSkipPayload];
                    if (payload.Read(bytes, kSkipPayload)) {
                        ctx_.attributes.SetBlob(KeySkipBoxData, bytes + kSkipDataOffset, kSkipDataBytes);
                    }
                }
                break;
            case FourCC("udta"):
                if (!Mp4CameraMarkers(ctx_).WalkUserData(payload)) return false;
                break;
            // The result is dropped: a fragment that cannot be read does not fail the walk, unlike
            // a movie or user data.
            case FourCC("moof"):
                // Fragments of an inflated header are not followed.
                if (ctx_.inflateDepth == 0) Mp4Fragments(ctx_).MovieFragment(payload);
                break;
            default:
                break;
        }
        // A box that reaches the end of the file is the last one.
        if (boxSize - headerSize >= file.Left()) break;
        // How much of the payload was read does not matter here: a 24-byte box at offset 0 puts
        // the next header at 24.
        file.Seek(payload.End());
    }
    return true;
}

}  // namespace zan
