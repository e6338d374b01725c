// Builders for Ogg fixtures: pages with their CRC, and the identification
// packets of Vorbis, OGM, DirectShow, Theora and Opus streams. Tests load
// the parser with the harness of tests/common (zantest::Load<OggParser>).
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "io/MemorySource.h"
#include "parsers/ogg/OggParser.h"
#include "platform/Text.h"

namespace zan::oggtest {

using zantest::Bytes;

// Page header flags.
constexpr uint8_t kContinued = 1;
constexpr uint8_t kFirst = 2;  // beginning of stream
constexpr uint8_t kLast = 4;   // end of stream

// The page checksum: CRC-32 with polynomial 0x04C11DB7, not reflected,
// starting at 0, over the page with its CRC field zero.
inline uint32_t OggCrc(const uint8_t* data, size_t size) {
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) {
        crc ^= uint32_t{data[i]} << 24;
        for (int b = 0; b < 8; ++b) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// One page holding whole packets (each below 255 x 255 bytes).
inline Bytes Page(uint32_t serial, uint32_t sequence, int64_t granule, uint8_t flags,
                  const std::vector<Bytes>& packets) {
    Bytes lacing;
    size_t segments = 0;
    for (const Bytes& p : packets) {
        size_t left = p.size();
        while (left >= 255) {
            lacing.U8(255);
            left -= 255;
            ++segments;
        }
        lacing.U8(static_cast<uint8_t>(left));
        ++segments;
    }
    EXPECT_LE(segments, 255u);
    Bytes page;
    page.Text("OggS").U8(0).U8(flags).LE64(static_cast<uint64_t>(granule)).LE32(serial).LE32(sequence).LE32(0);
    page.U8(static_cast<uint8_t>(segments)).Append(lacing);
    for (const Bytes& p : packets) page.Append(p);
    const uint32_t crc = OggCrc(page.data(), page.size());
    for (int i = 0; i < 4; ++i) page[22 + i] = static_cast<uint8_t>(crc >> (8 * i));
    return page;
}

// A data packet (low bit of the first byte clear).
inline Bytes DataPacket(size_t size = 8) { return Bytes().Fill(size, 0x22); }

struct VorbisFields {
    uint8_t channels = 2;
    uint32_t rate = 44100;
    int32_t nominal = 128000;
};

// Vorbis identification header: 0x01 "vorbis", version 0, channels, rate,
// maximum, nominal and minimum bit rates, block sizes 256 and 2048, framing.
inline Bytes VorbisIdentification(const VorbisFields& f = {}) {
    return Bytes()
        .U8(1)
        .Text("vorbis")
        .LE32(0)
        .U8(f.channels)
        .LE32(f.rate)
        .LE32(0)
        .LE32(static_cast<uint32_t>(f.nominal))
        .LE32(0)
        .U8(0xB8)
        .U8(1);
}

// Vorbis comment header with a vendor string and no comments.
inline Bytes VorbisComment() {
    return Bytes().U8(3).Text("vorbis").LE32(4).Text("test").LE32(0).U8(1);
}

struct OgmFields {
    std::string type = "video";
    std::string subtype = "DIVX";
    uint32_t size = 56;
    int64_t timeUnit = 400000;  // 25 frames per second
    int64_t samplesPerUnit = 1;
    uint16_t bitsPerSample = 0;
    uint32_t word44 = 320;  // video width; audio channels | block align << 16
    uint32_t word48 = 240;  // video height; audio average bytes per second
};

// OGM identification packet: 0x01 and the 56-byte stream header (52 bytes
// of fields and 4 of padding).
inline Bytes OgmPacket(const OgmFields& f) {
    std::string type = f.type;
    type.resize(8, '\0');
    return Bytes()
        .U8(1)
        .Text(type)
        .Text(f.subtype.substr(0, 4))
        .LE32(f.size)
        .LE64(static_cast<uint64_t>(f.timeUnit))
        .LE64(static_cast<uint64_t>(f.samplesPerUnit))
        .LE32(1)
        .LE32(0x10000)
        .LE16(f.bitsPerSample)
        .LE16(0)
        .LE32(f.word44)
        .LE32(f.word48)
        .Zeros(4);  // the structure's padding to a multiple of 8
}

inline OgmFields OgmAudio(const std::string& subtype, uint16_t channels, uint32_t rate, uint32_t avgBytes,
                          uint16_t bits = 16) {
    OgmFields f;
    f.type = "audio";
    f.subtype = subtype;
    f.timeUnit = 10000000;
    f.samplesPerUnit = rate;
    f.bitsPerSample = bits;
    f.word44 = channels | uint32_t{static_cast<uint16_t>(channels * bits / 8)} << 16;
    f.word48 = avgBytes;
    return f;
}

// DirectShow identification packet: type byte, magic, and the media type
// fields at their offsets; the packet is `size` bytes long.
inline Bytes DirectShowPrefix(uint32_t formatType) {
    Bytes p;
    p.U8(1).Text("Direct Show Samples embedded in Ogg");
    p.Zeros(40 - p.size()).LE32(0x8000);                   // 40: buffer size
    p.Zeros(68 - p.size()).Text("XVID");                   // 68: subtype
    p.Zeros(96 - p.size()).LE32(formatType);               // 96: format type
    p.Zeros(124 - p.size());
    return p;
}

inline Bytes DirectShowVideo(int64_t timePerFrame, uint32_t width, uint32_t height) {
    Bytes p = DirectShowPrefix(0x05589F80);
    p.Zeros(164 - p.size()).LE64(static_cast<uint64_t>(timePerFrame));
    p.Zeros(176 - p.size()).LE32(width).LE32(height);
    return p;
}

// The first n bytes.
inline Bytes Cut(const Bytes& b, size_t n) {
    Bytes out;
    for (size_t i = 0; i < n && i < b.size(); ++i) out.U8(b.vec()[i]);
    return out;
}

inline Bytes DirectShowAudio(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avgBytes, int16_t extraSize,
                             size_t extraBytes) {
    Bytes p = DirectShowPrefix(0x05589F81);
    p.LE16(tag).LE16(channels).LE32(rate).LE32(avgBytes).LE16(static_cast<uint16_t>(channels * 2)).LE16(16);
    p.LE16(static_cast<uint16_t>(extraSize)).Zeros(extraBytes);
    return p;
}

// Theora identification header, 42 bytes: version 3.2.1, a frame of
// 20x15 macroblocks, a picture of width x height, frame rate num/den,
// nominal bit rate, granule shift 6.
inline Bytes TheoraIdentification(uint32_t num = 25, uint32_t den = 1, uint8_t shift = 6, uint32_t width = 320,
                                  uint32_t height = 240, uint32_t bitRate = 0) {
    Bytes p;
    p.U8(0x80).Text("theora").U8(3).U8(2).U8(1);
    p.BE16(20).BE16(15).BE24(width).BE24(height).U8(0).U8(0);
    p.BE32(num).BE32(den).BE24(1).BE24(1).U8(0).BE24(bitRate);
    p.U8(static_cast<uint8_t>(shift >> 3)).U8(static_cast<uint8_t>((shift & 7) << 5));
    return p;
}

inline Bytes OpusHead(uint8_t channels, uint16_t preSkip, uint32_t inputRate) {
    return Bytes().Text("OpusHead").U8(1).U8(channels).LE16(preSkip).LE32(inputRate).LE16(0).U8(0);
}

// A comment block: vendor, then each comment as "NAME=value".
inline Bytes CommentBlock(std::initializer_list<std::string> comments) {
    Bytes b = Bytes().LE32(4).Text("test").LE32(static_cast<uint32_t>(comments.size()));
    for (const std::string& c : comments) b.LE32(static_cast<uint32_t>(c.size())).Text(c);
    return b;
}

// Concatenates fixtures.
inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.Append(p);
    return out;
}

}  // namespace zan::oggtest
