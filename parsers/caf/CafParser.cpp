#include "parsers/caf/CafParser.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"

namespace zan {
namespace {

constexpr uint64_t kFileHeader = 8;
constexpr int64_t kToEndOfFile = -1;
// "lpcm" format flags.
constexpr uint32_t kFloat = 1;
constexpr uint32_t kLittleEndian = 2;

struct Codec {
    std::u16string name;
    uint32_t id;
};

Codec PcmCodec(uint32_t flags, uint32_t bits) {
    if ((flags & kFloat) != 0) {
        return bits == 64 ? Codec{u"64-bit Floating point", kCodecFloat64} : Codec{u"32-bit Floating point", kCodecFloat32};
    }
    if ((flags & kLittleEndian) != 0) {
        return bits == 16 ? Codec{u"16-bit Little Endian", kCodecPcm16LittleEndian} : Codec{u"PCM", kCodecPcm};
    }
    switch (bits) {
        case 16: return {u"16-bit Big Endian", kCodecPcm16BigEndian};
        case 24: return {u"24-bit Integer", kCodecInt24};
        case 32: return {u"32-bit Integer", kCodecInt32};
        default: return {u"PCM", kCodecPcm};
    }
}

// Formats the four-character code table does not name as CAF writes them.
Codec CodecOf(uint32_t formatId, uint32_t flags, uint32_t bits) {
    if (formatId == FourCC("lpcm")) return PcmCodec(flags, bits);
    if (formatId == FourCC("aac ")) return {u"AAC", kCodecAac};
    if (formatId == FourCC("alac")) return {u"ALAC", kCodecNone};
    if (formatId == FourCC("flac")) return {u"FLAC", kCodecFreeLossless};
    if (formatId == FourCC("opus")) return {u"Opus", kCodecNone};
    uint8_t code[4];
    for (int i = 0; i < 4; ++i) code[i] = static_cast<uint8_t>(formatId >> (24 - 8 * i));
    const uint32_t le = LoadLE32(code);
    return {FourccName(le), FourccCodecId(le)};
}

}  // namespace

CafParser::CafParser(SourceHandle* src) : AudioFileParser(src) {}

// desc: f64 sample rate, format id, format flags, bytes per packet, frames
// per packet, channels per frame, bits per channel (all big-endian).
std::optional<CafParser::Description> CafParser::ReadDescription(ByteView& chunk) {
    Description d;
    const double rate = std::bit_cast<double>(chunk.BE64());
    d.sampleRate = SaturateToU32(rate);
    d.formatId = chunk.BE32();
    d.formatFlags = chunk.BE32();
    d.bytesPerPacket = chunk.BE32();
    d.framesPerPacket = chunk.BE32();
    d.channels = chunk.BE32();
    d.bits = chunk.BE32();
    if (chunk.RanOut()) return std::nullopt;
    return d;
}

// info: u32 count, then that many pairs of NUL-terminated UTF-8 strings.
void CafParser::ReadInfo(ByteView& chunk, TagWriter& tags) {
    const uint32_t count = chunk.BE32();
    const std::string text = chunk.Text(static_cast<size_t>(std::min<uint64_t>(chunk.Left(), 1u << 20)));
    size_t pos = 0;
    for (uint32_t i = 0; i < std::min(count, kMaxInfoEntries) && pos < text.size(); ++i) {
        const size_t keyEnd = text.find('\0', pos);
        if (keyEnd == std::string::npos) break;
        size_t valueEnd = text.find('\0', keyEnd + 1);
        if (valueEnd == std::string::npos) valueEnd = text.size();
        tags.SetNamedUtf8(std::string_view(text).substr(pos, keyEnd - pos),
                          std::string_view(text).substr(keyEnd + 1, valueEnd - keyEnd - 1));
        pos = valueEnd + 1;
    }
}

void CafParser::Describe(const Description& d, std::optional<uint64_t> validFrames, uint64_t dataBytes) {
    const Codec codec = CodecOf(d.formatId, d.formatFlags, d.bits);
    uint64_t frames = 0;
    if (validFrames) {
        frames = *validFrames;
    } else if (d.bytesPerPacket != 0) {
        frames = dataBytes / d.bytesPerPacket * std::max<uint32_t>(d.framesPerPacket, 1);
    }
    AudioSummary audio;
    audio.codecName = codec.name;
    audio.codecId = codec.id;
    audio.channels = static_cast<uint16_t>(std::min<uint32_t>(d.channels, UINT16_MAX));
    audio.sampleRate = d.sampleRate;
    audio.bitsPerSample = static_cast<uint16_t>(std::min<uint32_t>(d.bits, UINT16_MAX));
    audio.durationMs = DurationMs(frames, d.sampleRate);
    if (d.formatId == FourCC("lpcm")) {
        audio.blockAlign = static_cast<uint16_t>(std::min<uint32_t>(d.bytesPerPacket, UINT16_MAX));
        audio.bitRate = SaturateToU32(uint64_t{d.bits} * d.channels * d.sampleRate);
    } else {
        audio.bitRate = BitRate(dataBytes, frames, d.sampleRate);
    }
    Report(MediaCaf, audio);
}

uint32_t CafParser::LoadFile() {
    ByteView file(*source);
    if (file.BE32() != FourCC("caff")) return ZAN_E_FAIL;
    if (file.BE16() != 1) return ZAN_E_FAIL;
    file.Seek(kFileHeader);

    TagWriter tags(attributes);
    std::optional<Description> description;
    std::optional<uint64_t> validFrames;
    uint64_t dataBytes = 0;
    for (uint32_t i = 0; i < kMaxChunks && file.Left() >= 12; ++i) {
        const uint32_t type = file.BE32();
        const int64_t size = static_cast<int64_t>(file.BE64());
        // A size of -1 (the data chunk of a file whose writer could not come
        // back) runs to the end; other negative sizes end the walk.
        if (size < 0 && size != kToEndOfFile) break;
        // Zero bytes where a chunk should start (a file padded or cut and
        // zero-filled) end the walk.
        if (type == 0) break;
        const uint64_t length = size == kToEndOfFile ? file.Left() : static_cast<uint64_t>(size);
        ByteView chunk = file.Child(length);
        if (type == FourCC("desc") && !description) {
            description = ReadDescription(chunk);
            if (!description) return ZAN_E_FAIL;
        } else if (type == FourCC("pakt")) {
            chunk.Skip(8);  // number of packets
            const uint64_t frames = chunk.BE64();
            if (!chunk.RanOut()) validFrames = frames;
        } else if (type == FourCC("data")) {
            dataBytes = length >= 4 ? length - 4 : 0;  // the edit count first
        } else if (type == FourCC("info")) {
            ReadInfo(chunk, tags);
        }
        if (!file.Skip(length)) break;
    }
    // The description must be the first chunk; a file without one is not
    // Core Audio.
    if (!description) return ZAN_E_FAIL;
    Describe(*description, validFrames, dataBytes);
    return ZAN_OK;
}

}  // namespace zan
