// Builders of the audio parser tests: MPEG audio frames, ID3v1 and ID3v2
// tags, ADTS frames. Parsers are loaded with the harness of tests/common
// (zantest::Load<Parser>, LoadFile, LoadWritten).
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "core/MediaParser.h"
#include "formats/MpegAudioHeader.h"

namespace zan::audiotest {

using ByteVec = std::vector<uint8_t>;

using Bytes = zantest::Bytes;

// MPEG audio headers used by the fixtures.
inline constexpr uint32_t kMpeg1L3_128k_44k_Stereo = 0xFFFB9000;  // 417-byte frames
inline constexpr uint32_t kMpeg1L3_128k_44k_Mono = 0xFFFB90C0;
inline constexpr uint32_t kMpeg1L2_192k_48k_Stereo = 0xFFFDA400;  // 576-byte frames
inline constexpr uint32_t kMpeg2L3_64k_22k_Stereo = 0xFFF38000;   // 208-byte frames
inline constexpr uint32_t kMpeg2L3_64k_22k_Mono = 0xFFF380C0;
inline constexpr uint32_t kMpeg1L3_64k_44k_Stereo = 0xFFFB5000;   // 208-byte frames

// One frame: the header, then zeros (which hold no false sync).
inline ByteVec MpegFrame(uint32_t header) {
    const uint32_t length = MpegAudioHeader(header).FrameLength();
    Bytes b;
    b.BE32(header).Fill(length - 4);
    return b;
}

inline ByteVec MpegFrames(uint32_t header, size_t count) {
    Bytes b;
    b.Repeat(MpegFrame(header), count);
    return b;
}

// ID3v2 frame: identifier, size (syncsafe for v2.4), flags, body.
inline ByteVec Id3Frame(std::string_view id, const ByteVec& body, uint8_t major = 3) {
    Bytes b;
    b.Text(id);
    if (major == 4) b.Syncsafe(static_cast<uint32_t>(body.size())); else b.BE32(static_cast<uint32_t>(body.size()));
    b.BE16(0).Append(body);
    return b;
}

// Text frame body in encoding 0 (single-byte).
inline ByteVec Latin1Body(std::string_view text) {
    Bytes b;
    b.U8(0).Text(text);
    return b;
}

inline ByteVec Id3Tag(uint8_t major, const ByteVec& frames, size_t padding = 0) {
    Bytes b;
    b.Text("ID3").U8(major).U8(0).U8(0).Syncsafe(static_cast<uint32_t>(frames.size() + padding)).Append(frames);
    b.Fill(padding);
    return b;
}

inline ByteVec Id3v1Tag(std::string_view title, std::string_view artist, std::string_view album,
                        std::string_view year, std::string_view comment, uint8_t genre) {
    auto field = [](Bytes& b, std::string_view s, size_t width) {
        b.Text(s.substr(0, width)).Fill(width - std::min(width, s.size()));
    };
    Bytes b;
    b.Text("TAG");
    field(b, title, 30);
    field(b, artist, 30);
    field(b, album, 30);
    field(b, year, 4);
    field(b, comment, 30);
    b.U8(genre);
    return b;
}

// ADTS frame of `length` bytes (header included, zero payload).
struct AdtsLayout {
    uint32_t sampleRateIndex = 4;  // 44100
    uint32_t channels = 2;
    uint32_t length = 100;
    uint32_t blocks = 1;
    uint32_t profile = 1;  // LC
    uint32_t layer = 0;
};

inline ByteVec AdtsFrame(const AdtsLayout& s) {
    ByteVec f(std::max<uint32_t>(s.length, 7), 0);
    f[0] = 0xFF;
    f[1] = static_cast<uint8_t>(0xF1 | (s.layer << 1));  // MPEG-4, protection absent
    f[2] = static_cast<uint8_t>((s.profile << 6) | (s.sampleRateIndex << 2) | (s.channels >> 2));
    f[3] = static_cast<uint8_t>(((s.channels & 3) << 6) | ((s.length >> 11) & 3));
    f[4] = static_cast<uint8_t>(s.length >> 3);
    f[5] = static_cast<uint8_t>(((s.length & 7) << 5) | 0x1F);
    f[6] = static_cast<uint8_t>(0xFC | ((s.blocks - 1) & 3));
    f.resize(s.length);
    return f;
}

}  // namespace zan::audiotest
