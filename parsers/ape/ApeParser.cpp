#include "parsers/ape/ApeParser.h"

#include "io/CodecIds.h"
#include "io/Readers.h"
#include "parsers/tags/TagReaders.h"

namespace zan {
namespace {

// Format flags of the old header.
constexpr uint16_t kFlag8Bit = 1;
constexpr uint16_t kFlag24Bit = 8;
constexpr uint16_t kExtraHighLevel = 4000;

// Blocks per frame of files without a descriptor, by version and level.
uint32_t OldBlocksPerFrame(uint16_t version, uint16_t level) {
    if (version >= 3950) return 73728 * 4;
    if (version >= 3900 || (version >= 3800 && level == kExtraHighLevel)) return 73728;
    return 9216;
}

uint64_t TotalBlocks(uint32_t frames, uint32_t blocksPerFrame, uint32_t finalFrameBlocks) {
    if (frames == 0) return 0;
    return uint64_t{frames - 1} * blocksPerFrame + finalFrameBlocks;
}

}  // namespace

ApeParser::ApeParser(SourceHandle* src) : AudioFileParser(src) {}

std::optional<ApeParser::Header> ApeParser::ReadHeader(ByteView file) {
    const uint64_t start = file.Position();
    if (file.BE32() != FourCC("MAC ")) return std::nullopt;
    Header h;
    h.version = file.LE16();
    if (file.RanOut() || h.version < kMinVersion || h.version > kMaxVersion) return std::nullopt;
    if (h.version >= kDescriptorVersion) {
        // Descriptor: u16 padding, u32 descriptor bytes, u32 header bytes, ...
        file.Skip(2);
        const uint32_t descriptorBytes = file.LE32();
        if (file.RanOut() || descriptorBytes < 8) return std::nullopt;
        file.Seek(start + descriptorBytes);
        file.Skip(2);  // compression level
        file.Skip(2);  // format flags
        const uint32_t blocksPerFrame = file.LE32();
        const uint32_t finalFrameBlocks = file.LE32();
        const uint32_t frames = file.LE32();
        h.bitsPerSample = file.LE16();
        h.channels = file.LE16();
        h.sampleRate = file.LE32();
        h.totalBlocks = TotalBlocks(frames, blocksPerFrame, finalFrameBlocks);
    } else {
        const uint16_t level = file.LE16();
        const uint16_t flags = file.LE16();
        h.channels = file.LE16();
        h.sampleRate = file.LE32();
        file.Skip(8);  // WAV header and terminating bytes
        const uint32_t frames = file.LE32();
        const uint32_t finalFrameBlocks = file.LE32();
        h.bitsPerSample = (flags & kFlag8Bit) != 0 ? 8 : (flags & kFlag24Bit) != 0 ? 24 : 16;
        h.totalBlocks = TotalBlocks(frames, OldBlocksPerFrame(h.version, level), finalFrameBlocks);
    }
    if (file.RanOut() || h.channels == 0 || h.sampleRate == 0) return std::nullopt;
    return h;
}

uint32_t ApeParser::LoadFile() {
    ByteView file(*source);
    const uint64_t audioStart = SkipLeadingId3v2Tags(file);
    const auto header = ReadHeader(file);
    if (!header) return ZAN_E_FAIL;
    TagWriter tags(attributes);
    const uint64_t audioEnd = ReadFileTags(*source, audioStart, tags);

    AudioSummary audio;
    audio.codecName = u"Monkey's Audio";
    audio.codecId = kCodecNone;
    audio.channels = header->channels;
    audio.sampleRate = header->sampleRate;
    audio.bitsPerSample = header->bitsPerSample;
    audio.bitRate = BitRate(audioEnd - audioStart, header->totalBlocks, header->sampleRate);
    audio.durationMs = DurationMs(header->totalBlocks, header->sampleRate);
    Report(MediaMonkeysAudio, audio);
    return ZAN_OK;
}

}  // namespace zan
