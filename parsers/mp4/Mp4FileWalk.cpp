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
    return BoxWalk::TopLevel(ByteView(*ctx_.src), [&](const BoxHeader& box, ByteView& payload) {
        switch (box.type) {
            case FourCC("moov"):
                // The movie header is read all through (its sample tables
                // too): one request where each read is a round trip.
                payload.Expect();
                return Mp4MovieWalk(ctx_).Movie(payload);
            case FourCC("ftyp"):
                ctx_.facts.brandClass = BrandClass(payload.BE32());
                return true;
            case FourCC("skip"):
                if (box.size - 8 == kSkipPayload) {
                    uint8_t bytes[kSkipPayload];
                    if (payload.Read(bytes, kSkipPayload)) {
                        ctx_.attributes.SetBlob(KeySkipBoxData, bytes + kSkipDataOffset, kSkipDataBytes);
                    }
                }
                return true;
            case FourCC("udta"):
                return Mp4CameraMarkers(ctx_).WalkUserData(payload);
            case FourCC("moof"):
                // Fragments of an inflated header are not followed.
                if (ctx_.inflateDepth == 0) Mp4Fragments(ctx_).MovieFragment(payload);
                return true;
            default:
                return true;
        }
    });
}

}  // namespace zan
