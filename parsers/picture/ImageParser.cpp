#include "parsers/picture/ImageParser.h"

#include <optional>

#include "core/FactRecorder.h"
#include "io/ByteView.h"
#include "io/SourceReader.h"
#include "parsers/picture/ExifStereoTag.h"
#include "platform/FileName.h"
#include "platform/Text.h"
#include "plugins/Ingest/ImportClip.h"

namespace zan {
namespace {

constexpr uint32_t kSwitchMissing = 9999;

// Stereo layouts (key 24).
constexpr uint32_t kLayoutSideBySide = 2;
constexpr uint32_t kLayoutOverUnder = 4;
constexpr uint32_t kLayoutMultiView = 5;
constexpr uint32_t kLayoutExifCamera = 16;

// Failure codes have the top bit set: 0x80004005 is negative as a signed value, while 0 and 1
// pass.
bool Succeeded(uint32_t status) { return static_cast<int32_t>(status) >= 0; }

// A u16 item of the clip; none when it has none.
std::optional<uint16_t> ClipU16(ImportClip* clip, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    if (!Succeeded(clip->GetItem(key, &type, &data, &size)) || data == nullptr) return std::nullopt;
    return *static_cast<const uint16_t*>(data);
}

// An item of the clip of the given type; null when it has none.
const void* ClipItem(ImportClip* clip, uint32_t key, uint32_t wantedType, uint32_t* size) {
    uint32_t type = 0;
    void* data = nullptr;
    if (!Succeeded(clip->GetItem(key, &type, &data, size)) || data == nullptr || type != wantedType) return nullptr;
    return data;
}

std::optional<uint32_t> ClipU32(ImportClip* clip, uint32_t key) {
    uint32_t size = 0;
    const void* data = ClipItem(clip, key, ZAN_ATTR_U32, &size);
    if (data == nullptr || size < sizeof(uint32_t)) return std::nullopt;
    return *static_cast<const uint32_t*>(data);
}

std::optional<double> ClipDouble(ImportClip* clip, uint32_t key) {
    uint32_t size = 0;
    const void* data = ClipItem(clip, key, ZAN_ATTR_DOUBLE, &size);
    if (data == nullptr || size < sizeof(double)) return std::nullopt;
    return *static_cast<const double*>(data);
}

// A text item: size counts its UTF-16 bytes.
std::u16string ClipText(ImportClip* clip, uint32_t key) {
    uint32_t size = 0;
    const void* data = ClipItem(clip, key, ZAN_ATTR_STRING, &size);
    if (data == nullptr) return {};
    return std::u16string(static_cast<const char16_t*>(data), size / sizeof(char16_t));
}

}  // namespace

ImageParser::ImageParser(SourceHandle* src, const char16_t* filePath)
    : PictureParserBase(src), path(filePath != nullptr ? filePath : u"") {
    extension = std::u16string(GetExtension(path));
    DecideStereo();
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
    ChoosePlugin();
}

void ImageParser::DecideStereo() {
    const uint32_t img = ReadImageSwitch(u"Img3D", kSwitchMissing);
    const uint32_t jps = ReadImageSwitch(u"Jps3D", kSwitchMissing);
    const uint32_t mpo = ReadImageSwitch(u"Mpo3D", kSwitchMissing);
    // A format switch counts when Img3D is on and the format's is not off,
    // or when Img3D is missing and the format's is on.
    const auto formatOn = [img](uint32_t own) { return (img == 1 && own != 0) || (img == kSwitchMissing && own == 1); };
    if (EqualsNoCase(extension, u"JPS") || EqualsNoCase(extension, u"MPO")) {
        // With Img3D at 1 and Jps3D missing (9999), a JPS file counts as stereo; with both missing
        // it does not, as its own switch must then be exactly 1.
        if (formatOn(EqualsNoCase(extension, u"JPS") ? jps : mpo)) {
            stereoEnabled = 1;
            mediaType = MediaStereoImage;
        }
    } else if (img == 1) {
        // Only the flag is set here: mediaType stays MediaImage unless ScanExif, which needs this
        // flag, finds a marker.
        stereoEnabled = 1;
    }
}

void ImageParser::ChoosePlugin() {
    if (mediaType == MediaStereoImage) plugin.Load(u"StereoIngest.dll");
    plugin.Load(u"PicIngest.dll");
    plugin.Load(u"PicIngest2.dll");
}

uint32_t ImageParser::LoadFile() {
    ImportClip* clip = nullptr;
    // The plug-in reads the picture through this parser's source (a parser
    // built without one gives it the path).
    uint32_t status;
    if (source != nullptr) {
        const SourceReader reader(*source, path);
        status = plugin.OpenClip(reader.Get(), source->FilePath(), mediaType, &clip);
    } else {
        status = plugin.CreateClip(path, mediaType, &clip);
    }
    if (clip != nullptr) {
        TakeClip(clip);
        clip->Release();
    }
    ScanExif();
    return status;
}

void ImageParser::TakeClip(ImportClip* clip) {
    ZanStreamInfo info{};
    clip->GetStreamInfo(0, &info);
    width = info.format.video.width;
    height = info.format.video.height;
    SetU32(KeyMediaType, mediaType);
    SetU16(KeyWidth, static_cast<uint16_t>(width));
    SetU16(KeyHeight, static_cast<uint16_t>(height));
    TakePictureFacts(clip);
    if (mediaType != MediaStereoImage) return;
    ClipU16(clip, ZAN_CLIP_VIEW_COUNT);
    // Only the stereo component's clip knows the views; when the picture
    // component read the file instead, no layout is claimed.
    const std::optional<uint16_t> viewWidth = ClipU16(clip, ZAN_CLIP_VIEW_WIDTH);
    const std::optional<uint16_t> viewHeight = ClipU16(clip, ZAN_CLIP_VIEW_HEIGHT);
    if (!viewWidth || !viewHeight) return;
    const uint16_t w = *viewWidth;
    const uint16_t h = *viewHeight;
    SetU16(KeyViewWidth, w);
    SetU16(KeyViewHeight, h);
    uint32_t layout = kLayoutMultiView;
    if (w == (width >> 1)) {
        layout = kLayoutSideBySide;
    } else if (h == (height >> 1)) {
        layout = kLayoutOverUnder;
    }
    SetU32(KeyStereoLayout, layout);
}

// What the clip found beyond the size: the turn to stand upright (and the
// size the picture then shows at), the Exif facts, image and frame counts.
void ImageParser::TakePictureFacts(ImportClip* clip) {
    FactRecorder facts(attributes);
    if (const auto rotation = ClipU32(clip, ZAN_CLIP_ROTATION)) {
        // A mirrored picture is no turn alone: its rotation is not given.
        if (ClipU32(clip, ZAN_CLIP_MIRRORED).value_or(0) == 0) facts.Rotation(0, *rotation);
        const bool quarter = *rotation % 180 == 90;
        facts.DisplaySize(0, quarter ? height : width, quarter ? width : height);
    }
    if (const auto orientation = ClipU32(clip, ZAN_CLIP_ORIENTATION)) facts.Orientation(*orientation);
    if (const auto images = ClipU32(clip, ZAN_CLIP_IMAGE_COUNT)) SetU32(KeyImageCount, *images);
    if (const auto frames = ClipU32(clip, ZAN_CLIP_FRAME_COUNT)) SetU32(KeyFrameCount, *frames);
    const uint32_t flags = ClipU32(clip, ZAN_CLIP_FLAGS).value_or(0);
    if (flags & ZAN_CLIP_FLAG_ALPHA) SetBool(KeyHasAlpha, 1);
    if (flags & ZAN_CLIP_FLAG_ANIMATED) SetBool(KeyAnimated, 1);
    facts.Text(KeyMake, ClipText(clip, ZAN_CLIP_MAKE));
    facts.Text(KeyModel, ClipText(clip, ZAN_CLIP_MODEL));
    const std::u16string date = ClipText(clip, ZAN_CLIP_DATE_ORIGINAL);
    if (!date.empty()) facts.DateOriginal(Utf16ToUtf8(date), Utf16ToUtf8(ClipText(clip, ZAN_CLIP_OFFSET_ORIGINAL)));
    const auto latitude = ClipDouble(clip, ZAN_CLIP_LATITUDE);
    const auto longitude = ClipDouble(clip, ZAN_CLIP_LONGITUDE);
    const auto altitude = ClipDouble(clip, ZAN_CLIP_ALTITUDE);
    if (latitude && longitude) facts.Location(*latitude, *longitude, altitude ? &*altitude : nullptr);
}

// Some stereo cameras mark their JPEG pictures in the Exif data only.
void ImageParser::ScanExif() {
    if (stereoEnabled != 1 || !EqualsNoCase(extension, u"JPG") || source == nullptr) return;
    if (!HasExifStereoTag(ByteView(*source))) return;
    mediaType = MediaStereoImage;
    SetU32(KeyMediaType, MediaStereoImage);
    // HasExifStereoTag answers only yes or no, so the view size is the full picture size that
    // TakeClip stored earlier.
    SetU16(KeyViewWidth, static_cast<uint16_t>(width));
    SetU16(KeyViewHeight, static_cast<uint16_t>(height));
    SetU32(KeyStereoLayout, kLayoutExifCamera);
}

}  // namespace zan
