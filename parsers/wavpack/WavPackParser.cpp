/*
 * Works out the format, length and bit rate of a WavPack file from its first block alone. LoadFile
 * skips leading ID3v2 tags, ParseBlockHeader checks the fixed header, and ReadSubBlocks walks the
 * metadata behind it for values that the header flags cannot express. Where both give a channel
 * count or rate, the sub-block wins. Tags are read only after the header has been accepted, and
 * the place where they begin marks the end of the audio.
 */
#include "parsers/wavpack/WavPackParser.h"

#include <algorithm>
#include <cstring>

#include "io/CodecIds.h"
#include "io/Readers.h"
#include "parsers/tags/TagReaders.h"

namespace zan {
namespace {

constexpr uint32_t kBytesPerSampleMask = 3;
constexpr uint32_t kMono = 1u << 2;
constexpr uint32_t kHybrid = 1u << 3;
constexpr uint32_t kFloat = 1u << 7;
// The rate index is four bits wide, from bit 23 up: an index of 9 picks 44100 from kRates, and 15
// lies outside the table.
constexpr uint32_t kRateShift = 23;
constexpr uint32_t kRateMask = 0xF;
constexpr uint32_t kDsd = 1u << 31;

constexpr uint32_t kRates[15] = {6000,  8000,  9600,  11025, 12000, 16000, 22050, 24000,
                                 32000, 44100, 48000, 64000, 88200, 96000, 192000};

// Metadata sub-block ids (the low six bits; 0x20 marks optional data).
constexpr uint8_t kIdMask = 0x3F;
constexpr uint8_t kIdLargeSize = 0x80;
constexpr uint8_t kIdOddSize = 0x40;
constexpr uint8_t kIdChannelInfo = 0x0D;
constexpr uint8_t kIdSampleRate = 0x27;

struct SubBlockFacts {
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
};

// Sub-block: id byte, size in 16-bit words (one byte, or three bytes
// with kIdLargeSize), the data (one byte less than the words hold with
// kIdOddSize).
SubBlockFacts ReadSubBlocks(ByteView& block) {
    SubBlockFacts facts;
    // Two bytes are the least a sub-block can take, an id and a one-byte size. The count limit
    // bounds the walk over a block filled with tiny sub-blocks.
    for (uint32_t i = 0; i < WavPackParser::kMaxSubBlocks && block.Left() >= 2; ++i) {
        const uint8_t id = block.U8();
        const uint32_t words = (id & kIdLargeSize) != 0 ? block.LE24() : block.U8();
        if (block.RanOut()) break;
        const uint64_t bytes = uint64_t{words} * 2;
        // Two words with kIdOddSize hold 3 bytes of data and one of padding. A size of zero is
        // left alone, since subtracting from it would wrap.
        ByteView data = block.Child((id & kIdOddSize) != 0 && bytes > 0 ? bytes - 1 : bytes);
        if ((id & kIdMask) == kIdChannelInfo && data.Size() >= 1) {
            facts.channels = data.U8();
            // Version 5 stores counts above 256 in 12 bits spread over the
            // following bytes; such files are not read further here.
        } else if ((id & kIdMask) == (kIdSampleRate & kIdMask) && data.Size() >= 3) {
            facts.sampleRate = data.LE24();
        }
        // Moves by the full word size, padding included, however little of the data was read
        // above; otherwise the next id would be read from the wrong byte.
        if (!block.Skip(bytes)) break;
    }
    return facts;
}

}  // namespace

WavPackParser::WavPackParser(SourceHandle* src) : AudioFileParser(src) {}

std::optional<WavPackParser::BlockHeader> WavPackParser::ParseBlockHeader(const uint8_t* b) {
    if (std::memcmp(b, "wvpk", 4) != 0) return std::nullopt;
    BlockHeader h;
    // The stored size leaves out the first 8 bytes. A stored value near the 32-bit limit wraps to
    // 7 or less here, which the test against kHeaderSize then refuses; that test also keeps the
    // subtraction in LoadFile from going below zero.
    h.blockSize = LoadLE32(b + 4) + 8;
    h.version = LoadLE16(b + 8);
    if (h.version < 0x402 || h.version > 0x410 || h.blockSize < kHeaderSize) return std::nullopt;
    const uint32_t low = LoadLE32(b + 12);
    const uint8_t high = b[11];
    h.totalKnown = !(low == UINT32_MAX && high == 0);
    h.totalSamples = (uint64_t{high} << 32) | low;
    h.flags = LoadLE32(b + 24);
    return h;
}

uint32_t WavPackParser::LoadFile() {
    ByteView file(*source);
    const uint64_t audioStart = SkipLeadingId3v2Tags(file);
    uint8_t head[kHeaderSize];
    if (!file.Read(head, sizeof head)) return ZAN_E_FAIL;
    const auto header = ParseBlockHeader(head);
    if (!header) return ZAN_E_FAIL;
    // The child view ends with the block, so the sub-block walk cannot stray into the next one.
    ByteView block = file.Child(header->blockSize - kHeaderSize);
    const SubBlockFacts facts = ReadSubBlocks(block);

    const uint32_t rateIndex = (header->flags >> kRateShift) & kRateMask;
    uint32_t rate = rateIndex < 15 ? kRates[rateIndex] : 0;
    if (facts.sampleRate != 0) rate = facts.sampleRate;
    uint32_t channels = (header->flags & kMono) != 0 ? 1 : 2;
    if (facts.channels != 0) channels = facts.channels;
    const bool isFloat = (header->flags & kFloat) != 0;
    // The low two flag bits hold the bytes per sample less one: 1 gives 16 bits, 2 gives 24.
    const uint16_t bits = isFloat ? 32 : static_cast<uint16_t>(((header->flags & kBytesPerSampleMask) + 1) * 8);

    TagWriter tags(attributes);
    const uint64_t audioEnd = ReadFileTags(*source, audioStart, tags);
    // An unknown count is passed on as 0, not as the 4294967295 that totalSamples then holds.
    const uint64_t samples = header->totalKnown ? header->totalSamples : 0;

    AudioSummary audio;
    const bool hybrid = (header->flags & kHybrid) != 0;
    audio.codecName = (header->flags & kDsd) != 0 ? u"WavPack DSD" : hybrid ? u"WavPack" : u"WavPack Lossless";
    audio.codecId = kCodecWavpackLossless;
    audio.channels = static_cast<uint16_t>(channels);
    audio.sampleRate = rate;
    audio.bitsPerSample = bits;
    // The difference is unsigned and would wrap to a huge size if the tags were found to begin at
    // or before the audio start.
    audio.bitRate = BitRate(audioEnd > audioStart ? audioEnd - audioStart : 0, samples, rate);
    audio.durationMs = DurationMs(samples, rate);
    Report(MediaWavPack, audio);
    return ZAN_OK;
}

}  // namespace zan
