// StereoIngest: the stereo picture import plug-in. Opens a JPS or MPO file
// as a clip that reports the picture size and, as items 400 and 401, the
// size of one view (402: the number of views).
#include "platform/FileName.h"
#include "platform/Text.h"
#include "plugins/Ingest/ImportClip.h"
#include "plugins/Ingest/IngestClip.h"
#include "plugins/StereoIngest/StereoPicture.h"

namespace {

uint16_t Low16(uint32_t v) { return static_cast<uint16_t>(v); }

// MPO files by their extension; anything else is read as JPS.
bool ReadFile(zan::ByteView file, std::u16string_view path, uint32_t, zan::ingest::PictureFacts* facts,
              zan::ingest::ClipItems* items) {
    zan::ingest::StereoFacts stereo;
    const bool mpo = zan::EqualsNoCase(zan::GetExtension(path), u"MPO");
    if (!(mpo ? zan::ingest::ReadMpo(file, &stereo) : zan::ingest::ReadJps(file, &stereo))) return false;
    facts->width = stereo.width;
    facts->height = stereo.height;
    facts->codec = mpo ? "MPO" : "JPS";
    items->SetU16(ZAN_CLIP_VIEW_WIDTH, Low16(stereo.viewWidth));
    items->SetU16(ZAN_CLIP_VIEW_HEIGHT, Low16(stereo.viewHeight));
    items->SetU16(ZAN_CLIP_VIEW_COUNT, Low16(stereo.views));
    // Both are JPEG pictures (an MPO's first): their Exif facts.
    if (const auto exif = zan::FindJpegExif(file)) zan::ReadExifFacts(*exif, &facts->exif);
    return true;
}

}  // namespace

extern "C" uint32_t ZAN_STDCALL zanImport_CreateClip(const zan_char* path, const ZanGuid* iid, void** clip,
                                                     uint32_t mediaType) {
    return zan::ingest::CreateClip(path, iid, clip, mediaType, &ReadFile);
}

extern "C" uint32_t ZAN_STDCALL zanImport_CreateClipFromReader(const ZanReader* reader, const ZanGuid* iid,
                                                               void** clip, uint32_t mediaType) {
    return zan::ingest::CreateClipFromReader(reader, iid, clip, mediaType, &ReadFile);
}
