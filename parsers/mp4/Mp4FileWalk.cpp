#include "parsers/mp4/Mp4FileWalk.h"

#include "core/AttributeKeys.h"
#include "io/Extent.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Box.h"
#include "parsers/mp4/Mp4CameraMarkers.h"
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
            return 15;
    }
}

bool Mp4FileWalk::Walk() {
    SourceHandle& src = *ctx_.src;
    const uint64_t size = src.GetSize();
    uint64_t pos = 0;
    WalkGuard guard(kMaxTopLevelBoxes);
    while (pos < size && size - pos >= 8 && guard.Step(pos)) {
        if (src.position != pos && src.Seek(static_cast<int64_t>(pos), SeekBegin) == 0) return false;
        BoxHeader box;
        if (!ReadBoxHeader(src, &box)) break;
        uint64_t boxSize = box.size;
        if (box.type == FourCC("mdat") && box.size == 1) {
            // 64-bit size after the type, for media data of 4 GiB and more.
            boxSize = ReadBE64(src);
            if (boxSize < 16) break;
        } else if (box.size < 8) {
            break;
        }

        switch (box.type) {
            case FourCC("moov"):
                if (!Mp4MovieWalk(ctx_).Movie(box.End())) return false;
                break;
            case FourCC("ftyp"):
                ctx_.facts.brandClass = BrandClass(ReadBE32(src));
                break;
            case FourCC("skip"):
                if (box.size - 8 == kSkipPayload) {
                    uint8_t payload[kSkipPayload];
                    if (src.ReadExact(payload, kSkipPayload)) {
                        ctx_.attributes.SetBlob(KeySkipBoxData, payload + kSkipDataOffset, kSkipDataBytes);
                    }
                }
                break;
            case FourCC("udta"):
                if (!Mp4CameraMarkers(ctx_).WalkUserData(box.End())) return false;
                break;
            default:
                break;
        }
        if (boxSize >= size - pos) break;
        pos += boxSize;
    }
    return true;
}

}  // namespace zan
