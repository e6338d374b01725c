// Builders for FLV and SWF fixtures and stream lookups shared by the
// Flash parser tests.
#pragma once

#include <cstring>
#include <optional>
#include <string_view>

#include "common/Readers.h"
#include "common/TestSupport.h"
#include "unit/audio/AudioTestSupport.h"

namespace zan::flashtest {

using zantest::Bytes;

inline uint64_t DoubleBits(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof bits);
    return bits;
}

// ---- AMF0 ------------------------------------------------------------------

inline Bytes AmfString(std::string_view s) {
    return Bytes().U8(2).BE16(static_cast<uint16_t>(s.size())).Text(s);
}
inline Bytes AmfKey(std::string_view key) { return Bytes().BE16(static_cast<uint16_t>(key.size())).Text(key); }
inline Bytes AmfNumberEntry(std::string_view key, double v) {
    return AmfKey(key).U8(0).BE64(DoubleBits(v));
}
inline Bytes AmfEnd() { return Bytes().BE16(0).U8(9); }

// "onMetaData" and an ECMA array of the given entries, with its end marker.
inline Bytes OnMetaData(const Bytes& entries, uint32_t count = 0) {
    return AmfString("onMetaData").U8(8).BE32(count).Append(entries).Append(AmfEnd());
}

// ---- FLV -------------------------------------------------------------------

inline constexpr uint8_t kFlvAudioAndVideo = 0x05;

// The file header and the first previous-tag size.
inline Bytes FlvHeader(uint8_t flags = kFlvAudioAndVideo) {
    return Bytes().Text("FLV").U8(1).U8(flags).BE32(9).BE32(0);
}

// A tag and the previous-tag size after it; the timestamp's top byte goes
// to the extension byte. size replaces the data size field when given.
inline Bytes FlvTag(uint8_t type, uint32_t timestamp, const Bytes& data, std::optional<uint32_t> size = {}) {
    const uint32_t n = size.value_or(static_cast<uint32_t>(data.size()));
    return Bytes()
        .U8(type)
        .BE24(n)
        .BE24(timestamp & 0xFFFFFF)
        .U8(static_cast<uint8_t>(timestamp >> 24))
        .BE24(0)
        .Append(data)
        .BE32(static_cast<uint32_t>(11 + data.size()));
}

inline Bytes AudioTag(uint32_t ts, const Bytes& data) { return FlvTag(8, ts, data); }
inline Bytes VideoTag(uint32_t ts, const Bytes& data) { return FlvTag(9, ts, data); }
inline Bytes ScriptTag(uint32_t ts, const Bytes& data) { return FlvTag(18, ts, data); }

// MP3, 44100 Hz, 16 bits, stereo, and a little data.
inline Bytes Mp3Audio() { return Bytes().U8(0x2F).Zeros(4); }

// Sorenson H.263 tag data: the frame byte, then the picture header (start
// code 1 in 17 bits, version, temporal reference, size code, and for codes
// 0 and 1 the width and height in 8 or 16 bits each).
inline Bytes SorensonPicture(uint32_t code, uint16_t width = 0, uint16_t height = 0, uint32_t startCode = 1) {
    zantest::Bits w;
    w.Put(17, startCode).Put(5, 0).Put(8, 0).Put(3, code);
    if (code == 0) w.Put(8, width).Put(8, height);
    if (code == 1) w.Put(16, width).Put(16, height);
    w.Put(8, 0);
    return Bytes().U8(0x12).Append(w.Done(false));
}

// The first stream of a kind, and its format record when asked for.
inline std::optional<ZanStreamInfo> StreamOfKind(const zantest::InfoReader& r, uint32_t kind,
                                                 ZanStreamFormat* format = nullptr) {
    const auto i = r.StreamOfKind(kind);
    if (!i) return std::nullopt;
    if (format != nullptr) *format = r.Format(*i);
    return r.Stream(*i);
}

}  // namespace zan::flashtest
