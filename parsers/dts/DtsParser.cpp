/*
 * Recognises a chain of DTS core frames at the start of a file and derives the stream's summary
 * from it. WalkFrames steps from header to header through the first window, taking in each
 * extension that follows a core frame, and LoadFile turns its totals into a bit rate and a
 * duration. Nothing is reported unless the walk confirms the chain.
 */
#include "parsers/dts/DtsParser.h"

#include <algorithm>
#include <vector>

#include "io/BitReader.h"
#include "io/ByteView.h"
#include "io/CodecIds.h"
#include "io/Readers.h"

namespace zan {
namespace {

constexpr uint32_t kExtensionSync = 0x64582025;

// Bytes of a DTS-HD extension substream at b (sync, 8 user bits, 2 bits
// substream index, 1 bit header size type: 0 gives 8-bit header and
// 16-bit frame sizes, 1 gives 12 and 20 bits; each stored minus 1); 0 when
// none starts there.
uint32_t ExtensionBytes(std::span<const uint8_t> rest) {
    // The 12 bytes are the sync and the 8 bytes handed to the bit reader; the wide form uses 43
    // bits of them.
    if (rest.size() < 12 || LoadBE32(rest.data()) != kExtensionSync) return 0;
    BitReader bits(rest.data() + 4, 8);
    ReadBits(8, &bits);
    ReadBits(2, &bits);
    const bool wide = ReadBits(1, &bits) != 0;
    ReadBits(wide ? 12 : 8, &bits);
    return ReadBits(wide ? 20 : 16, &bits) + 1;
}

}  // namespace

DtsParser::DtsParser(SourceHandle* src) : AudioFileParser(src) {}

std::optional<DtsParser::Walk> DtsParser::WalkFrames(std::span<const uint8_t> window) {
    Walk walk;
    size_t pos = 0;
    uint32_t seen = 0;
    // seen counts matching headers and frames counts whole frames, so a frame cut off by the
    // window helps to confirm the chain but stays out of the average.
    while (seen < kMaxFrames && pos + DtsHeader::kStoredBytes <= window.size()) {
        const auto header = ParseDtsHeader(window.data() + pos);
        if (!header) break;
        if (seen == 0) {
            walk.first = *header;
        } else if (header->packing != walk.first.packing || header->sampleRate != walk.first.sampleRate) {
            break;
        }
        ++seen;
        size_t end = pos + header->frameBytes;
        if (end > window.size()) break;
        if (const uint32_t ext = ExtensionBytes(window.subspan(end))) {
            walk.extension = true;
            end += ext;
            if (end > window.size()) break;
        }
        ++walk.frames;
        pos = end;
        walk.bytes = pos;
    }
    walk.reachedEnd = walk.bytes == window.size();
    // Three matching headers confirm the chain; fewer do only when the frames fill the window
    // exactly.
    const bool confirmed = seen >= kConfirmFrames || (seen > 0 && walk.reachedEnd);
    if (!confirmed || walk.frames == 0) return std::nullopt;
    return walk;
}

uint32_t DtsParser::LoadFile() {
    ByteView file(*source);
    const std::vector<uint8_t> window = file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), kWindow)));
    const auto walk = WalkFrames(window);
    if (!walk) return ZAN_E_FAIL;
    const DtsHeader& first = walk->first;

    const uint64_t samples = uint64_t{walk->frames} * first.samples;
    const uint32_t measured = BitRate(walk->bytes, samples, first.sampleRate);
    AudioSummary audio;
    audio.codecName = walk->extension ? u"DTS-HD" : u"DTS";
    audio.codecId = kCodecDts;
    audio.channels = first.channels;
    audio.sampleRate = first.sampleRate;
    audio.bitRate = measured;
    const bool wholeFile = walk->reachedEnd && window.size() == file.Size();
    // A file walked to its end has an exact sample count; otherwise its size in bits is divided by
    // the measured rate.
    audio.durationMs = wholeFile ? DurationMs(samples, first.sampleRate) : DurationMs(file.Size() * 8, measured);
    Report(MediaDts, audio);
    return ZAN_OK;
}

}  // namespace zan
