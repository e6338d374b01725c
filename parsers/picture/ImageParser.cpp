#include "parsers/picture/ImageParser.h"

#include <optional>

#include "io/ByteView.h"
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

bool Succeeded(uint32_t status) { return static_cast<int32_t>(status) >= 0; }

// A u16 item of the clip; none when it has none.
std::optional<uint16_t> ClipU16(ImportClip* clip, uint32_t key) {
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    if (!Succeeded(clip->GetItem(key, &type, &data, &size)) || data == nullptr) return std::nullopt;
    return *static_cast<const uint16_t*>(data);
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
        if (formatOn(EqualsNoCase(extension, u"JPS") ? jps : mpo)) {
            stereoEnabled = 1;
            mediaType = MediaStereoImage;
        }
    } else if (img == 1) {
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
    const uint32_t status = plugin.CreateClip(path, mediaType, &clip);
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

// Some stereo cameras mark their JPEG pictures in the Exif data only.
void ImageParser::ScanExif() {
    if (stereoEnabled != 1 || !EqualsNoCase(extension, u"JPG") || source == nullptr) return;
    if (!HasExifStereoTag(ByteView(*source))) return;
    mediaType = MediaStereoImage;
    SetU32(KeyMediaType, MediaStereoImage);
    SetU16(KeyViewWidth, static_cast<uint16_t>(width));
    SetU16(KeyViewHeight, static_cast<uint16_t>(height));
    SetU32(KeyStereoLayout, kLayoutExifCamera);
}

}  // namespace zan
