/*
 * Recognises stereo and camera-specific MP4 files from short tags and texts in their user data. A
 * walk over the user data boxes hands payloads to the tag matchers here or to the metadata and
 * text track readers, and the findings gather as flags in the shared context's facts and as
 * attributes. A last step turns those flags into one stereo layout, media type and view size. It
 * has to run after the walk and after the picture size is stored, since it reads both and does not
 * look at the boxes again.
 */
#include "parsers/mp4/Mp4CameraMarkers.h"

#include <cstring>
#include <string>
#include <vector>

#include "core/AttributeKeys.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Box.h"
#include "parsers/mp4/Mp4Metadata.h"
#include "parsers/mp4/Mp4TextTracks.h"
#include "platform/Platform.h"

namespace zan {
namespace {

// Length of each tag compared below, and so also the number of bytes taken from the payload.
constexpr size_t kTagLength = 11;

// Encoder name reported by the cameras whose user data names it (the
// missing first letter is how it has always been reported).
constexpr char16_t kCameraEncoderName[] = u"mbarella avc";

constexpr uint32_t kCameraInfoType = 0xA9696E66;  // "\xA9inf"

// Only the text is folded to upper case, and only for ASCII letters, so the prefix must be passed
// in upper case or it cannot match.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        if (a != prefix[i]) return false;
    }
    return true;
}

}  // namespace

CprtTag Mp4CameraMarkers::MatchCprtTag(std::string_view last) {
    if (last.size() != kTagLength) return CprtTag::None;
    if (last == "PUXZORV3DSS") return CprtTag::FullWidth;
    if (last == "PUXZANN3DSS") return CprtTag::HalfWidth;
    if (last == "PUXZANC3DSS") return CprtTag::FullWidth;
    return CprtTag::None;
}

// The caller passes up to 12 bytes: 11 of tag and the one after it. A payload that stops at the
// tag matches, and so does one with a NUL next; any other twelfth byte means a longer name and is
// refused.
bool Mp4CameraMarkers::MatchFileTag(std::string_view payload) {
    if (payload.size() < kTagLength) return false;
    if (payload.size() > kTagLength && payload[kTagLength] != '\0') return false;
    const std::string_view tag = payload.substr(0, kTagLength);
    return tag == "QEXAMBV3DSS" || tag == "QEXZORV3DSS";
}

// Nesting is counted in the context's depth, shared with other walks that use it. The handler
// returns true for whatever it finds, so a false result comes from the box framing or the nesting
// limit, not from a box's content.
bool Mp4CameraMarkers::WalkUserData(ByteView body) {
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        switch (child.type) {
            case FourCC("cprt"):
                Mp4Metadata(ctx_).Copyright(payload);
                // The tag is sought back from the payload's end, so it does not matter how far the
                // metadata reader got.
                Copyright(payload);
                break;
            case FourCC("meta"):
                // A damaged tag list costs its tags, not the file.
                Mp4Metadata(ctx_).Meta(payload);
                break;
            case FourCC("AMBA"):
            case FourCC("QVMI"):
                ctx_.attributes.SetString(KeyVideoHandlerName, kCameraEncoderName);
                ctx_.facts.cameraEncoder = true;
                break;
            case FourCC("file"):
                FileName(payload);
                break;
            case FourCC("chpl"):
                Mp4TextTracks(ctx_).ChapterList(payload);
                break;
            case kCameraInfoType:
                // The size passed is the one the file declares, header included, which can exceed
                // the payload actually present.
                CameraInfo(payload, child.size);
                break;
            case FourCC("loci"):
                Mp4Metadata(ctx_).LocationBox(payload);
                break;
            default:
                if (Mp4Metadata::TextKey(child.type) != 0 || Mp4Metadata::IsFactTag(child.type)) {
                    Mp4Metadata(ctx_).UserDataText(child.type, payload);
                }
                break;
        }
        return true;
    });
}

// The tag is the last 11 bytes of the payload (of what the file holds of
// it when it is cut short).
void Mp4CameraMarkers::Copyright(ByteView& body) {
    if (body.Size() < kTagLength) return;
    body.Seek(body.End() - kTagLength);
    char last[kTagLength];
    if (!body.Read(last, kTagLength)) return;
    const CprtTag tag = MatchCprtTag(std::string_view(last, kTagLength));
    // An unknown ending leaves the facts alone, so a tag found in an earlier box stands; a later
    // known tag replaces its width.
    if (tag == CprtTag::None) return;
    ctx_.facts.cameraTag = true;
    ctx_.facts.fullWidth = tag == CprtTag::FullWidth;
}

void Mp4CameraMarkers::FileName(ByteView& body) {
    char head[kTagLength + 1];
    const size_t got = body.ReadSome(head, sizeof head);
    if (MatchFileTag(std::string_view(head, got))) ctx_.facts.pipelineTag = true;
}

// "\xA9inf": text length (2), language (2), text.
void Mp4CameraMarkers::CameraInfo(ByteView& body, uint64_t boxSize) {
    const uint16_t length = body.BE16();
    body.BE16();
    // The 12 bytes are the box header (8), the length and the language (2 each): a box of 32 bytes
    // allows at most 20 of text. Testing for less than 12 first keeps the unsigned subtraction
    // from wrapping.
    if (length == 0 || boxSize < 12 || length > boxSize - 12) return;
    // What the file lacks of the text reads as zeros.
    std::vector<char> text(length, 0);
    body.ReadSome(text.data(), length);
    const std::string_view raw(text.data(), length);
    // Without a NUL, find gives npos and substr keeps the whole text.
    const std::string_view untilNul = raw.substr(0, raw.find('\0'));

    if (raw.substr(0, 5) == "SANYO") {
        ctx_.attributes.SetString(KeyVideoHandlerName, kCameraEncoderName);
        ctx_.facts.cameraEncoder = true;
        // The blob keeps the full stated length, including NULs and any zeros standing in for
        // absent bytes.
        ctx_.attributes.SetBlob(KeyCameraText, text.data(), length);
    } else if (StartsWithNoCase(untilNul, "KODAK") || untilNul.find("KODAK") != std::string_view::npos) {
        ctx_.facts.cameraText = true;
        ctx_.attributes.SetBool(KeyCameraMaker, 1);
        ctx_.attributes.SetString(KeyCameraInfo, platform::AnsiToUtf16(untilNul));
    }
}

void Mp4CameraMarkers::ApplyStereoOutcome() {
    Mp4Facts& facts = ctx_.facts;
    AttributeStore& attributes = ctx_.attributes;
    // The picture size as stored under keys 3 and 4; a view size is written
    // only when the key is there.
    auto sizeKey = [&](uint32_t key, uint16_t* value) {
        const AttrValue* v = attributes.FindValue(key);
        if (v == nullptr) return false;
        uint16_t u16 = 0;
        std::memcpy(&u16, v->payload, sizeof(u16));
        *value = u16;
        return true;
    };
    uint16_t width = 0;
    uint16_t height = 0;
    const bool haveWidth = sizeKey(KeyWidth, &width);
    const bool haveHeight = sizeKey(KeyHeight, &height);

    uint32_t layout;
    uint16_t viewWidth = width;
    if (facts.pipelineTag) {
        layout = kLayoutFullWidth;
    } else if (facts.cameraTag) {
        layout = facts.fullWidth ? kLayoutFullWidth : kLayoutHalfWidth;
        // Half width halves only the view's width: 1920x1080 is stored as a 960x1080 view.
        if (!facts.fullWidth) viewWidth = static_cast<uint16_t>(width >> 1);
    } else if (facts.multiview) {
        layout = kLayoutMultiview;
    } else {
        return;
    }
    facts.mediaType = MediaStereoMp4;
    attributes.SetU32(KeyMediaType, MediaStereoMp4);
    if (haveWidth) attributes.SetU16(KeyViewWidth, viewWidth);
    if (haveHeight) attributes.SetU16(KeyViewHeight, height);
    attributes.SetU32(KeyStereoLayout, layout);
}

}  // namespace zan
