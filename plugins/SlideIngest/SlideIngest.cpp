// SlideIngest: the presentation import plug-in. Opens a presentation as a
// clip of one picture stream the size of a slide, shown for five seconds
// per slide; nothing of the slides themselves is read.
#include "plugins/Ingest/ImportClip.h"
#include "plugins/Ingest/IngestClip.h"
#include "plugins/SlideIngest/SlideDeck.h"

namespace {

bool ReadFile(zan::ByteView file, std::u16string_view, uint32_t, zan::ingest::PictureFacts* facts,
              zan::ingest::ClipItems*) {
    zan::ingest::SlideDeck deck;
    if (!zan::ingest::ReadSlideDeck(file, &deck)) return false;
    facts->width = deck.width;
    facts->height = deck.height;
    facts->codec = "Uncompressed RGB";
    facts->durationMs = zan::ingest::DeckDurationMs(deck);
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
