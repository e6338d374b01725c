// PicIngest: the picture import plug-in. Opens a still picture as a clip
// that reports its size and format, read from the file's header; no pixel
// is decoded.
#include "plugins/Ingest/ImportClip.h"
#include "plugins/Ingest/IngestClip.h"
#include "plugins/PicIngest/PictureReader.h"

namespace {

bool ReadFile(zan::ByteView file, std::u16string_view path, uint32_t, zan::ingest::PictureFacts* facts,
              zan::ingest::ClipItems*) {
    return zan::ingest::ReadPicture(file, path, facts);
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
