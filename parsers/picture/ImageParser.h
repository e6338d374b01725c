// Still pictures (code 256) and stereo still pictures (JPS and MPO, code
// 1792). The picture itself is read by an import plug-in from the folder
// AddOn_Ingest beside the library: StereoIngest for stereo pictures,
// PicIngest for the rest. For JPEG files with stereo detection on, the
// Exif data is also searched for a stereo camera's marker.
//
// INI switches ("ZanMediaInfo" section; 9999 when missing): "Img3D" turns
// stereo detection on (1) or off (anything but 1 and 9999) for every
// picture; "Jps3D" and "Mpo3D" turn it on for their extension when Img3D
// is 1 (unless they are 0) or missing (when they are 1).
#pragma once

#include <string>

#include "core/MediaParser.h"
#include "platform/ImportPlugin.h"

struct ImportClip;

namespace zan {

class ImageParser final : public PictureParserBase {
public:
    ImageParser(SourceHandle* source, const char16_t* path);

    MediaTypeCode MediaType() const { return mediaType; }
    bool HasPlugin() const { return plugin.IsLoaded(); }

protected:
    uint32_t LoadFile() override;

private:
    void DecideStereo();
    void ChoosePlugin();
    void TakeClip(ImportClip* clip);
    void TakePictureFacts(ImportClip* clip);
    void ScanExif();

    MediaTypeCode mediaType = MediaImage;
    std::u16string path;
    std::u16string extension;
    platform::ImportPlugin plugin;
};

// The signature of a picture format beyond the original table (HEIF, AVIF,
// CR3, WebP, JPEG XL, JPEG 2000, icons): 256, or 0 for every other file.
// A few bytes are read; the picture component is not asked.
MediaTypeCode DetectPictureSignature(SourceHandle& src, const char16_t* path);

}  // namespace zan
