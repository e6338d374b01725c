#include "parsers/ac3/Ac3Parser.h"

#include <algorithm>
#include <vector>

#include "io/ByteView.h"
#include "io/CodecIds.h"

namespace zan {

Ac3Parser::Ac3Parser(SourceHandle* src) : AudioFileParser(src) {}

std::optional<Ac3Parser::Walk> Ac3Parser::WalkFrames(std::span<const uint8_t> window) {
    Walk walk;
    size_t pos = 0;
    uint32_t frames = 0;
    uint32_t program = 0;  // substream id of the last independent substream
    while (frames < kMaxFrames && pos + Ac3Header::kHeaderBytes <= window.size()) {
        const auto header = ParseAc3Header(window.data() + pos, window.size() - pos);
        if (!header || header->frameBytes == 0) break;
        if (frames == 0) {
            walk.first = *header;
        } else if (header->enhanced != walk.first.enhanced || header->sampleRate != walk.first.sampleRate) {
            break;
        }
        // A frame cut by the window's end still shows the chain goes on,
        // but only whole frames are measured.
        ++frames;
        const size_t end = pos + header->frameBytes;
        if (end > window.size()) break;
        // A dependent E-AC-3 substream adds channels to the frame before it.
        if (header->streamType != 1) {
            ++walk.independentFrames;
            program = header->substreamId;
        }
        if (program == 0) walk.locations |= header->locations;
        pos = end;
        walk.bytes = pos;
    }
    walk.reachedEnd = walk.bytes == window.size();
    const bool confirmed = frames >= kConfirmFrames || (frames > 0 && walk.reachedEnd);
    if (!confirmed || walk.independentFrames == 0) return std::nullopt;
    return walk;
}

uint32_t Ac3Parser::LoadFile() {
    ByteView file(*source);
    const std::vector<uint8_t> window = file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), kWindow)));
    const auto walk = WalkFrames(window);
    if (!walk) return ZAN_E_FAIL;
    const Ac3Header& first = walk->first;

    AudioSummary audio;
    audio.codecName = first.enhanced ? u"E-AC3" : u"AC3";
    audio.codecId = first.enhanced ? kCodecNone : kCodecAc3;
    audio.channels = first.enhanced ? Ac3LocationChannels(walk->locations) : first.channels;
    audio.sampleRate = first.sampleRate;
    // Samples of the walked frames; the file's duration is its size over
    // the byte rate of those frames, exact when the walk took the file.
    const uint64_t samples = uint64_t{walk->independentFrames} * first.samples;
    const uint32_t measured = BitRate(walk->bytes, samples, first.sampleRate);
    audio.bitRate = first.enhanced ? measured : first.bitRate;
    const bool wholeFile = walk->reachedEnd && window.size() == file.Size();
    audio.durationMs = wholeFile ? DurationMs(samples, first.sampleRate)
                                 : DurationMs(file.Size() * 8, measured);
    Report(MediaAc3, audio);
    return ZAN_OK;
}

}  // namespace zan
