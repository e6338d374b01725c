#include "parsers/ogg/OggHeaders.h"

#include <cstring>
#include <span>
#include <string_view>

#include "formats/FlacStreamInfo.h"
#include "formats/VorbisComment.h"
#include "io/ByteCursor.h"
#include "io/Readers.h"
#include "parsers/tags/TagReaders.h"

namespace zan::ogg {
namespace {

constexpr std::string_view kDirectShowMagic = "Direct Show Samples embedded in Ogg";

bool StartsWith(const uint8_t* data, size_t size, std::string_view text) {
    return size >= text.size() && std::memcmp(data, text.data(), text.size()) == 0;
}

// The first four bytes of the format type GUIDs FORMAT_VideoInfo and
// FORMAT_WaveFormatEx.
constexpr uint32_t kFormatVideoInfo = 0x05589F80;
constexpr uint32_t kFormatWaveFormatEx = 0x05589F81;

// DirectShow identification packet: the type byte, the 35-byte magic, then
// an AM_MEDIA_TYPE laid out as in memory (fields at fixed offsets from the
// packet start) and its format block at 124:
//    40  buffer size (lSampleSize)     68  subtype GUID (the FourCC first)
//    96  format type GUID             124  VIDEOINFOHEADER or WAVEFORMATEX
// A VIDEOINFOHEADER holds the average time per frame at 164 and the
// BITMAPINFOHEADER's width and height at 176 and 180; a WAVEFORMATEX its
// six fields at 124..139, the signed extra size at 140 and the extra bytes
// from 142.
constexpr size_t kDirectShowVideoSize = 184;
constexpr size_t kDirectShowAudioSize = 142;

std::optional<OgmHeader> ParseDirectShow(const uint8_t* p, size_t size) {
    if ((p[0] & 7) != 1) return std::nullopt;
    if (size < 100) return std::nullopt;
    const uint32_t formatType = LoadLE32(p + 96);
    OgmHeader h;
    if (formatType == kFormatVideoInfo) {
        if (size < kDirectShowVideoSize) return std::nullopt;
        h.type = OgmHeader::Type::Video;
        std::memcpy(h.subtype, p + 68, 4);
        h.size = kOgmHeaderSize;
        h.timeUnit = static_cast<int64_t>(LoadLE64(p + 164));
        h.samplesPerUnit = 1;
        h.defaultLength = 1;
        h.bufferSize = LoadLE32(p + 40);
        h.width = LoadLE32(p + 176);
        h.height = LoadLE32(p + 180);
        return h;
    }
    if (formatType == kFormatWaveFormatEx) {
        if (size < kDirectShowAudioSize) return std::nullopt;
        const int16_t extra = static_cast<int16_t>(LoadLE16(p + 140));
        if (extra < 0 || size - kDirectShowAudioSize < static_cast<size_t>(extra)) return std::nullopt;
        const uint16_t tag = LoadLE16(p + 124);
        static constexpr char kHex[] = "0123456789abcdef";
        h.type = OgmHeader::Type::Audio;
        for (int i = 0; i < 4; ++i) h.subtype[i] = static_cast<uint8_t>(kHex[(tag >> (12 - 4 * i)) & 0xF]);
        h.size = static_cast<uint32_t>(kOgmHeaderSize + extra);
        h.timeUnit = 10000000;
        h.samplesPerUnit = LoadLE32(p + 128);
        h.defaultLength = 1;
        h.bufferSize = LoadLE32(p + 40);
        h.channels = LoadLE16(p + 126);
        h.avgBytesPerSec = LoadLE32(p + 132);
        h.blockAlign = LoadLE16(p + 136);
        h.bitsPerSample = LoadLE16(p + 138);
        return h;
    }
    return std::nullopt;
}

std::optional<OgmHeader> ParseOgm(const uint8_t* p, size_t size) {
    OgmHeader h;
    const uint8_t* body = p + 1;
    const size_t bodySize = size - 1;
    if (StartsWith(body, bodySize, "video")) {
        h.type = OgmHeader::Type::Video;
    } else if (StartsWith(body, bodySize, "audio")) {
        h.type = OgmHeader::Type::Audio;
    } else if (StartsWith(body, bodySize, "text")) {
        h.type = OgmHeader::Type::Text;
    } else {
        return std::nullopt;
    }
    // The whole fixed header must be there before its size field counts.
    if (bodySize < kOgmHeaderSize) return std::nullopt;
    ByteCursor c(body, kOgmHeaderSize);
    c.Skip(8);
    std::memcpy(h.subtype, c.Here(), 4);
    c.Skip(4);
    h.size = c.LE32();
    if (h.size < kOgmMinimumSize || h.size > bodySize) return std::nullopt;
    h.timeUnit = static_cast<int64_t>(c.LE64());
    h.samplesPerUnit = static_cast<int64_t>(c.LE64());
    h.defaultLength = c.LE32();
    h.bufferSize = c.LE32();
    h.bitsPerSample = c.LE16();
    c.Skip(2);
    if (h.type == OgmHeader::Type::Audio) {
        h.channels = c.LE16();
        h.blockAlign = c.LE16();
        h.avgBytesPerSec = c.LE32();
    } else {
        h.width = c.LE32();
        h.height = c.LE32();
    }
    return h;
}

}  // namespace

std::optional<OgmHeader> ParseOgmPacket(const uint8_t* packet, size_t size) {
    if (size < 1 || (packet[0] & 1) == 0) return std::nullopt;
    if (StartsWith(packet + 1, size - 1, kDirectShowMagic)) return ParseDirectShow(packet, size);
    if ((packet[0] & 7) != 1) return std::nullopt;
    return ParseOgm(packet, size);
}

uint16_t OgmAudioFormatTag(const uint8_t subtype[4]) {
    uint16_t tag = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t c = subtype[i];
        unsigned digit = 0;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        tag = static_cast<uint16_t>(tag * 16 + digit);
    }
    return tag;
}

double OgmFrameRate(const OgmHeader& h) {
    if (h.timeUnit <= 0) return 0;
    return 1e7 * static_cast<double>(h.samplesPerUnit) / static_cast<double>(h.timeUnit);
}

// "OpusHead" (8), version (1), channels (1), pre-skip (LE16), input sample
// rate (LE32), output gain (LE16), mapping family (1): 19 bytes at least.
std::optional<OpusHead> ParseOpusHead(const uint8_t* packet, size_t size) {
    if (size < 19 || !StartsWith(packet, size, "OpusHead")) return std::nullopt;
    // Major version 0 is the only one defined; higher majors are not
    // compatible.
    if ((packet[8] >> 4) != 0) return std::nullopt;
    OpusHead h;
    h.channels = packet[9];
    h.preSkip = LoadLE16(packet + 10);
    h.inputRate = LoadLE32(packet + 12);
    if (h.channels == 0) return std::nullopt;
    return h;
}

// 0x7F "FLAC" (5), major and minor mapping version (2), number of header
// packets (BE16), "fLaC" (4), then a metadata block header (4) and the
// 34-byte STREAMINFO.
std::optional<FlacInfo> ParseFlacHead(const uint8_t* packet, size_t size) {
    constexpr size_t kStreamInfoAt = 13 + 4;
    if (size < kStreamInfoAt + FlacStreamInfo::kSize || packet[0] != 0x7F || !StartsWith(packet + 1, size - 1, "FLAC")) {
        return std::nullopt;
    }
    if (packet[5] != 1 || !StartsWith(packet + 9, size - 9, "fLaC")) return std::nullopt;
    // Metadata block type 0 is STREAMINFO (the top bit marks the last block).
    if ((packet[13] & 0x7F) != 0) return std::nullopt;
    const auto info = ParseFlacStreamInfo(packet + kStreamInfoAt);
    if (!info) return std::nullopt;
    FlacInfo f;
    f.rate = info->sampleRate;
    f.channels = static_cast<uint8_t>(info->channels);
    f.bitsPerSample = static_cast<uint8_t>(info->bitsPerSample);
    f.totalSamples = info->totalSamples;
    return f;
}

// "Speex   " (8), version text (20), version id, header size, rate, mode,
// mode bit-stream version, channels, bit rate, frame size, VBR, frames per
// packet, extra headers, two reserved words: LE32 each, 80 bytes.
std::optional<SpeexHeader> ParseSpeexHeader(const uint8_t* packet, size_t size) {
    if (size < 80 || !StartsWith(packet, size, "Speex   ")) return std::nullopt;
    SpeexHeader h;
    h.rate = LoadLE32(packet + 36);
    h.channels = LoadLE32(packet + 48);
    h.bitRate = static_cast<int32_t>(LoadLE32(packet + 52));
    if (h.rate == 0 || h.channels == 0) return std::nullopt;
    return h;
}

bool IsTheoraPacket(const uint8_t* packet, size_t size) {
    return size >= 5 && packet[0] == 0x80 && std::memcmp(packet + 1, "theo", 4) == 0;
}

// 0x80 "theora", version (3 bytes), then big-endian: macroblock width and
// height (16 each), picture width and height (24 each), picture offsets
// (8 each), frame rate numerator and denominator (32 each) at 22 and 26,
// aspect (24+24), colour space (8), nominal bit rate (24), and at 40 the
// quality (6 bits), granule shift (5 bits) and pixel format (2 bits).
std::optional<TheoraInfo> ParseTheoraHead(const uint8_t* packet, size_t size) {
    if (size < 42 || !IsTheoraPacket(packet, size) || std::memcmp(packet + 5, "ra", 2) != 0) return std::nullopt;
    TheoraInfo t;
    t.pictureWidth = LoadBE24(packet + 14);
    t.pictureHeight = LoadBE24(packet + 17);
    t.frameRateNumerator = LoadBE32(packet + 22);
    t.frameRateDenominator = LoadBE32(packet + 26);
    t.nominalBitRate = LoadBE24(packet + 37);
    t.granuleShift = static_cast<uint8_t>(((packet[40] & 0x03) << 3) | (packet[41] >> 5));
    t.pixelFormat = static_cast<uint8_t>((packet[41] >> 3) & 0x03);
    const uint32_t version = (uint32_t{packet[7]} << 16) | (uint32_t{packet[8]} << 8) | packet[9];
    t.countsFromZero = version < 0x030201;
    return t;
}

double TheoraFrameRate(const TheoraInfo& t) {
    if (t.frameRateDenominator == 0) return 0;
    return static_cast<double>(t.frameRateNumerator) / static_cast<double>(t.frameRateDenominator);
}

namespace {

// A field name compared without regard to ASCII case.
bool NameIs(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != wanted[i]) return false;
    }
    return true;
}

// The value cut to the size limit without splitting a UTF-8 character.
std::string_view TagValue(std::string_view value) {
    if (value.size() > kMaxTagText) {
        size_t n = kMaxTagText;
        while (n > 0 && (static_cast<uint8_t>(value[n]) & 0xC0) == 0x80) --n;
        value = value.substr(0, n);
    }
    return value;
}

}  // namespace

void WriteCommentTags(const uint8_t* block, size_t size, TagWriter& tags) {
    const auto comments = ParseVorbisComments(std::span<const uint8_t>(block, size));
    if (!comments) return;
    std::optional<std::string_view> author;
    for (const VorbisCommentField& f : comments->fields) {
        if (IsVorbisPictureName(f.name)) {
            WriteVorbisCommentPicture(f.value, tags);
        } else if (NameIs(f.name, "AUTHOR")) {
            if (!author && !f.value.empty()) author = TagValue(f.value);
        } else {
            tags.SetNamedUtf8(f.name, TagValue(f.value));
        }
    }
    if (author) tags.SetUtf8(TagField::Artist, *author);
}

}  // namespace zan::ogg
