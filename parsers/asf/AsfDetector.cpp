#include "core/Detector.h"
#include "io/ByteView.h"
#include "parsers/asf/AsfGuids.h"
#include "parsers/asf/AsfObjects.h"
#include "parsers/asf/AsfParser.h"

namespace zan {
namespace {

// Walks the objects the Header Object says it holds and tells whether a
// Stream Properties Object names a video or an audio stream. The walk ends
// at an object too small for its fields or one that reaches past the
// header; the count cannot exceed what the header holds.
MediaTypeCode ClassifyHeader(SourceHandle& src) {
    ByteView file(src);
    if (file.GuidLE() != asf::kHeaderObject) return 0;
    const uint64_t headerSize = file.LE64();
    uint32_t count = file.LE32();
    file.Skip(2);
    if (file.RanOut() || count == 0) return 0;
    const uint64_t headerEnd = headerSize >= asf::kHeaderObjectSize ? headerSize : file.End();
    ByteView header(src, file.Position(), headerEnd);
    bool video = false;
    bool audio = false;
    for (; count > 0 && header.Has(asf::kObjectHeaderSize); --count) {
        const uint64_t start = header.Position();
        const Guid id = header.GuidLE();
        const uint64_t size = header.LE64();
        const uint64_t minSize = id == asf::kStreamProperties ? 40 : asf::kObjectHeaderSize;
        if (size < minSize || size > header.End() - start) break;
        if (id == asf::kStreamProperties) {
            const Guid type = header.GuidLE();
            video = video || type == asf::kVideoMedia;
            audio = audio || type == asf::kAudioMedia;
        }
        header.Seek(start + size);
    }
    if (video) return MediaAsf;
    return audio ? MediaWmaAudio : 0;
}

}  // namespace

// With the stereo switch on, the parser tells a stereoscopic file (2050);
// otherwise the header's stream types decide between 514 and 3.
MediaTypeCode DetectAsf(SourceHandle& src, const char16_t* path) {
    if (const MediaTypeCode code = DetectByLoading<AsfParser, LoadWhen::StereoSwitchOn>(src, path)) return code;
    return ClassifyHeader(src);
}

}  // namespace zan
