#include "parsers/aiff/AiffParser.h"

#include <algorithm>
#include <string>

#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/tags/TagReaders.h"
#include "platform/Platform.h"

namespace zan {
namespace {

constexpr uint32_t kFormHeader = 12;

// Compression types whose packets hold more than one sample frame, and
// how many: the COMM frame count counts packets for them.
struct PacketRow {
    char type[5];
    uint32_t framesPerPacket;
};
constexpr PacketRow kPackets[] = {{"ima4", 64}, {"MAC3", 6}, {"MAC6", 6}, {"GSM ", 160}, {"Qclp", 160}};

uint32_t FramesPerPacket(uint32_t compression) {
    for (const PacketRow& row : kPackets) {
        if (FourCC(row.type) == compression) return row.framesPerPacket;
    }
    return 1;
}

bool IsBigEndianPcm(uint32_t compression) { return compression == FourCC("NONE") || compression == FourCC("twos"); }

bool IsPcm(uint32_t compression) {
    return IsBigEndianPcm(compression) || compression == FourCC("sowt") || compression == FourCC("in24") ||
           compression == FourCC("in32") || compression == FourCC("fl32") || compression == FourCC("FL32") ||
           compression == FourCC("fl64") || compression == FourCC("FL64") || compression == FourCC("raw ");
}

struct Codec {
    std::u16string name;
    uint32_t id;
};

// Big-endian integer samples are named by their size (the four-character
// code table knows "NONE" and "twos" as 16-bit only); other types by the
// table, unknown ones by their compression name or their own characters.
Codec CodecOf(uint32_t compression, uint16_t sampleSize, const std::string& compressionName) {
    if (IsBigEndianPcm(compression)) {
        switch (sampleSize) {
            case 16: return {u"16-bit Big Endian", kCodecPcm16BigEndian};
            case 24: return {u"24-bit Integer", kCodecInt24};
            case 32: return {u"32-bit Integer", kCodecInt32};
            default: return {u"PCM", kCodecPcm};
        }
    }
    if (compression == FourCC("FL32")) compression = FourCC("fl32");
    if (compression == FourCC("FL64")) compression = FourCC("fl64");
    uint8_t code[4];
    for (int i = 0; i < 4; ++i) code[i] = static_cast<uint8_t>(compression >> (24 - 8 * i));
    const uint32_t le = LoadLE32(code);
    const uint32_t id = FourccCodecId(le);
    if (id == kCodecNone && !compressionName.empty()) return {platform::AnsiToUtf16(compressionName), id};
    return {FourccName(le), id};
}

}  // namespace

AiffParser::AiffParser(SourceHandle* src) : AudioFileParser(src) {}

uint32_t AiffParser::ExtendedToU32(const uint8_t* b) {
    const uint32_t signExponent = LoadBE16(b);
    const uint64_t mantissa = LoadBE64(b + 2);
    if ((signExponent & 0x8000) != 0) return 0;
    const int exponent = static_cast<int>(signExponent & 0x7FFF) - 16383;
    if (exponent < 0 || exponent > 31) return 0;
    return static_cast<uint32_t>(mantissa >> (63 - exponent));
}

// COMM: i16 channels, u32 sample frames, i16 sample size, 80-bit rate; in
// AIFF-C then the compression type and a Pascal string naming it.
std::optional<AiffParser::Common> AiffParser::ReadCommon(ByteView& chunk, bool compressed) {
    Common c;
    c.channels = chunk.BE16();
    c.frames = chunk.BE32();
    c.sampleSize = chunk.BE16();
    uint8_t rate[10];
    if (!chunk.Read(rate, sizeof rate)) return std::nullopt;
    c.sampleRate = ExtendedToU32(rate);
    c.compression = FourCC("NONE");
    if (compressed) {
        c.compression = chunk.BE32();
        if (chunk.RanOut()) return std::nullopt;
        const uint8_t length = chunk.U8();
        if (!chunk.RanOut()) c.compressionName = chunk.Text(length);
        const size_t nul = c.compressionName.find('\0');
        if (nul != std::string::npos) c.compressionName.resize(nul);
    }
    return c;
}

void AiffParser::ReadTextChunk(uint32_t id, ByteView& chunk, TagWriter& tags) {
    TagField field = TagField::None;
    if (id == FourCC("NAME")) field = TagField::Title;
    if (id == FourCC("AUTH")) field = TagField::Artist;
    if (id == FourCC("(c) ")) field = TagField::Copyright;
    if (id == FourCC("ANNO")) field = TagField::Comment;
    if (field == TagField::None) return;
    std::string text = chunk.Text(static_cast<size_t>(std::min<uint64_t>(chunk.Size(), 4096)));
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    tags.Set(field, platform::AnsiToUtf16(text));
}

void AiffParser::Describe(const Common& c, uint64_t soundBytes) {
    const Codec codec = CodecOf(c.compression, c.sampleSize, c.compressionName);
    const uint64_t frames = uint64_t{c.frames} * FramesPerPacket(c.compression);
    AudioSummary audio;
    audio.codecName = codec.name;
    audio.codecId = codec.id;
    audio.channels = c.channels;
    audio.sampleRate = c.sampleRate;
    audio.bitsPerSample = c.sampleSize;
    audio.durationMs = DurationMs(frames, c.sampleRate);
    if (IsPcm(c.compression)) {
        uint16_t bits = c.sampleSize;
        if (c.compression == FourCC("fl32") || c.compression == FourCC("FL32")) bits = 32;
        if (c.compression == FourCC("fl64") || c.compression == FourCC("FL64")) bits = 64;
        audio.bitsPerSample = bits;
        audio.blockAlign = static_cast<uint16_t>(std::min<uint32_t>(uint32_t{c.channels} * ((bits + 7u) / 8u), UINT16_MAX));
        audio.bitRate = SaturateToU32(uint64_t{bits} * c.channels * c.sampleRate);
    } else {
        audio.bitRate = BitRate(soundBytes, frames, c.sampleRate);
    }
    Report(MediaAiff, audio);
}

uint32_t AiffParser::LoadFile() {
    ByteView file(*source);
    if (file.BE32() != FourCC("FORM")) return ZAN_E_FAIL;
    const uint32_t formSize = file.BE32();
    const uint32_t formType = file.BE32();
    if (formType != FourCC("AIFF") && formType != FourCC("AIFC")) return ZAN_E_FAIL;
    ByteView form(*source, kFormHeader, uint64_t{formSize} + 8);
    // Writers that could not seek back leave the size 0 or too small: the
    // chunks then run to the end of the file.
    if (formSize < 4 + 8) form = ByteView(*source, kFormHeader, file.End());

    TagWriter tags(attributes);
    std::optional<Common> common;
    uint64_t soundBytes = 0;
    for (uint32_t i = 0; i < kMaxChunks && form.Left() >= 8; ++i) {
        const uint32_t id = form.BE32();
        const uint32_t size = form.BE32();
        // Zero bytes where a chunk should start end the walk.
        if (id == 0) break;
        ByteView chunk = form.Child(size);
        if (id == FourCC("COMM") && !common) {
            common = ReadCommon(chunk, formType == FourCC("AIFC"));
        } else if (id == FourCC("SSND")) {
            soundBytes = chunk.Size() >= 8 ? chunk.Size() - 8 : 0;  // offset and block size first
        } else if (id == FourCC("ID3 ") || id == FourCC("id3 ")) {
            ReadId3v2Tag(chunk, tags);
        } else {
            ReadTextChunk(id, chunk, tags);
        }
        if (!form.Skip(uint64_t{size} + (size & 1u))) break;
    }
    if (!common) return ZAN_E_FAIL;
    Describe(*common, soundBytes);
    return ZAN_OK;
}

}  // namespace zan
