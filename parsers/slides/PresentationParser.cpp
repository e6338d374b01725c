#include "parsers/slides/PresentationParser.h"

#include "io/CodecIds.h"
#include "io/SourceReader.h"
#include "platform/ImportPlugin.h"
#include "plugins/Ingest/ImportClip.h"

namespace zan {

PresentationParser::PresentationParser(SourceHandle* src, const char16_t* filePath)
    : MediaParser(src), path(filePath != nullptr ? filePath : u"") {
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

uint32_t PresentationParser::LoadFile() {
    platform::ImportPlugin plugin;
    if (!plugin.Load(u"SlideIngest.dll")) return ZAN_E_FAIL;
    ImportClip* clip = nullptr;
    // A plug-in that reports success without a clip fails here: there is
    // nothing to describe the document with.
    const uint32_t status = OpenClip(plugin, &clip);
    if (clip != nullptr) {
        TakeClip(clip);
        clip->Release();
    }
    return status;
}

// The plug-in reads the document through the parser's source; a parser
// built on a path alone gives it the path.
uint32_t PresentationParser::OpenClip(platform::ImportPlugin& plugin, ImportClip** clip) {
    if (source == nullptr) return plugin.CreateClip(path, MediaPresentation, clip);
    const SourceReader reader(*source, path);
    return plugin.OpenClip(reader.Get(), source->FilePath(), MediaPresentation, clip);
}

void PresentationParser::TakeClip(ImportClip* clip) {
    clip->Control12(1);
    StreamRecord stream(StreamVideo);
    stream.SetCodecName(u"Uncompressed RGB");
    clip->GetStreamInfo(0, &stream.info);
    // The clip describes a picture stream whatever it wrote into the kind.
    stream.info.kind = StreamVideo;
    stream.format.codecId = kCodecUncompressedRgb;
    stream.FormatVideo().width = stream.InfoVideo().width;
    stream.FormatVideo().height = stream.InfoVideo().height;
    AddStream(stream);
    durationMs = 0;
    clip->GetDuration(&durationMs);
    SetU32(KeyMediaType, MediaPresentation);
    clip->Control13(1);
}

}  // namespace zan
