// MP4 / QuickTime byte fixtures on the shared byte builder: boxes are
// nested by passing byte strings; numbers are written big-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "common/TestSupport.h"

namespace zan::test {

// The bytes of a fixture or of one part of it. The parts are written with
// the shared builder (zantest::Bytes); these helpers keep the MP4 tests'
// nesting-by-value style on top of it.
using Bytes = std::vector<uint8_t>;

inline void Append(Bytes& out, const Bytes& more) { out = zantest::Bytes().Append(out).Append(more); }

inline Bytes Be16(uint32_t v) { return zantest::Bytes().BE16(static_cast<uint16_t>(v)); }
inline Bytes Be24(uint32_t v) { return zantest::Bytes().BE24(v & 0xFFFFFF); }
inline Bytes Be32(uint32_t v) { return zantest::Bytes().BE32(v); }
inline Bytes Be64(uint64_t v) { return zantest::Bytes().BE64(v); }
inline Bytes Text(const std::string& s) { return zantest::Bytes().Text(s); }
inline Bytes Zeros(size_t n) { return zantest::Bytes().Zeros(n); }

// Concatenation of any number of parts.
template <class... Parts>
Bytes Cat(const Parts&... parts) {
    zantest::Bytes out;
    (out.Append(parts), ...);
    return out;
}

// A box: 32-bit size (the real one unless given), four-character type, payload.
inline Bytes Box(const std::string& type, const Bytes& payload) {
    return zantest::Bytes().OpenBox(type).Append(payload).Close();
}
inline Bytes BoxWithSize(uint32_t size, const std::string& type, const Bytes& payload) {
    return zantest::Bytes().BE32(size).Text(type).Append(payload);
}

// Movie header, version 0 (100-byte payload).
inline Bytes Mvhd(uint32_t timeScale, uint32_t duration, uint32_t creation = 0, uint32_t modification = 0) {
    return Box("mvhd", Cat(Be32(0), Be32(creation), Be32(modification), Be32(timeScale), Be32(duration), Zeros(80)));
}
// Movie header, version 1 (112-byte payload).
inline Bytes MvhdV1(uint32_t timeScale, uint64_t duration, uint64_t creation = 0, uint64_t modification = 0) {
    return Box("mvhd", Cat(Be32(0x01000000), Be64(creation), Be64(modification), Be32(timeScale), Be64(duration),
                           Zeros(80)));
}
// Track header, version 0: volume in 8.8, width and height in whole pixels.
inline Bytes Tkhd(uint16_t volume, uint16_t width, uint16_t height) {
    return Box("tkhd", Cat(Be32(0), Zeros(32), Be16(volume), Zeros(2), Zeros(36), Be32(uint32_t{width} << 16),
                           Be32(uint32_t{height} << 16)));
}
inline Bytes TkhdV1(uint16_t volume, uint16_t width, uint16_t height) {
    return Box("tkhd", Cat(Be32(0x01000000), Zeros(44), Be16(volume), Zeros(2), Zeros(36),
                           Be32(uint32_t{width} << 16), Be32(uint32_t{height} << 16)));
}
inline Bytes Mdhd(uint32_t timeScale, uint32_t duration) {
    return Box("mdhd", Cat(Be32(0), Be32(0), Be32(0), Be32(timeScale), Be32(duration), Be32(0x55C40000)));
}
inline Bytes MdhdV1(uint32_t timeScale, uint64_t duration) {
    return Box("mdhd", Cat(Be32(0x01000000), Be64(0), Be64(0), Be32(timeScale), Be64(duration), Be32(0x55C40000)));
}
// Handler with the name bytes exactly as given (NUL-terminated or counted).
inline Bytes Hdlr(const std::string& handlerType, const Bytes& name) {
    return Box("hdlr", Cat(Be32(0), Be32(0), Text(handlerType), Zeros(12), name));
}
inline Bytes IsoName(const std::string& s) { return Cat(Text(s), Zeros(1)); }
inline Bytes CountedName(const std::string& s) { return Cat(Bytes{static_cast<uint8_t>(s.size())}, Text(s)); }

// Sample table with one entry (or the entries given).
inline Bytes Stsd(const Bytes& entries, uint32_t count = 1) { return Box("stsd", Cat(Be32(0), Be32(count), entries)); }
inline Bytes Stts(const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    Bytes p = Cat(Be32(0), Be32(static_cast<uint32_t>(entries.size())));
    for (auto [count, delta] : entries) Append(p, Cat(Be32(count), Be32(delta)));
    return Box("stts", p);
}

// Visual sample entry: 8 reserved/index bytes, 16 pre-defined, size, 50
// more fixed bytes, then children.
inline Bytes VisualEntry(const std::string& type, uint16_t width, uint16_t height, const Bytes& children = {}) {
    return Box(type, Cat(Zeros(6), Be16(1), Zeros(16), Be16(width), Be16(height), Zeros(50), children));
}
// Sound sample entry, version 0.
inline Bytes SoundEntry(const std::string& type, uint16_t channels, uint16_t bits, uint32_t rate,
                        const Bytes& children = {}) {
    return Box(type, Cat(Zeros(6), Be16(1), Zeros(8), Be16(channels), Be16(bits), Zeros(4), Be32(rate << 16),
                         children));
}

// "esds" with an ES descriptor, a decoder configuration and decoder
// specific information (one-byte descriptor lengths).
inline Bytes Esds(uint8_t objectType, uint32_t maxBitRate, uint32_t avgBitRate, const Bytes& specific,
                  uint8_t specificTag = 5) {
    const Bytes dsi = Cat(Bytes{specificTag, static_cast<uint8_t>(specific.size())}, specific);
    const Bytes dcd = Cat(Bytes{4, static_cast<uint8_t>(13 + dsi.size()), objectType, 0x15}, Be24(0),
                          Be32(maxBitRate), Be32(avgBitRate), dsi);
    const Bytes esd = Cat(Bytes{3, static_cast<uint8_t>(3 + dcd.size())}, Be16(1), Bytes{0}, dcd);
    return Box("esds", Cat(Be32(0), esd));
}

// "avcC" with one SPS and one PPS (either may be empty for none).
inline Bytes AvcC(uint8_t profile, uint8_t level, const Bytes& sps, const Bytes& pps) {
    Bytes p = {1, profile, 0, level, 0xFF};
    if (sps.empty()) {
        p.push_back(0xE0);
    } else {
        p.push_back(0xE1);
        Append(p, Cat(Be16(static_cast<uint32_t>(sps.size())), sps));
    }
    if (pps.empty()) {
        p.push_back(0);
    } else {
        p.push_back(1);
        Append(p, Cat(Be16(static_cast<uint32_t>(pps.size())), pps));
    }
    return Box("avcC", p);
}

// A whole track: header, media header, handler, media information with
// the given media header box and sample table children.
inline Bytes Track(const Bytes& tkhd, const Bytes& mdhd, const Bytes& hdlr, const std::string& mediaHeaderType,
                   const Bytes& stblChildren) {
    const Bytes mediaHeader = Box(mediaHeaderType, Zeros(mediaHeaderType == "vmhd" ? 12 : 8));
    return Box("trak", Cat(tkhd, Box("mdia", Cat(mdhd, hdlr, Box("minf", Cat(mediaHeader, Box("stbl", stblChildren)))))));
}

inline Bytes VideoTrack(const Bytes& entry, uint16_t width, uint16_t height, uint32_t timeScale = 25000,
                        uint32_t duration = 250000, const Bytes& extraStbl = {}) {
    return Track(Tkhd(0, width, height), Mdhd(timeScale, duration), Hdlr("vide", IsoName("VideoHandler")), "vmhd",
                 Cat(Stsd(entry), extraStbl));
}
inline Bytes AudioTrack(const Bytes& entry, uint32_t timeScale = 44100, uint32_t duration = 441000) {
    return Track(Tkhd(0x0100, 0, 0), Mdhd(timeScale, duration), Hdlr("soun", IsoName("SoundHandler")), "smhd",
                 Stsd(entry));
}

inline Bytes Ftyp(const std::string& brand) { return Box("ftyp", Cat(Text(brand), Be32(0), Text("isom"))); }

// Typical entries.
inline Bytes Avc1Entry(uint16_t width, uint16_t height, uint8_t profile = 100, uint8_t level = 30) {
    return VisualEntry("avc1", width, height, AvcC(profile, level, {}, {}));
}
inline Bytes Mp4aEntry(uint32_t rate = 44100) {
    return SoundEntry("mp4a", 2, 16, rate, Esds(0x40, 128000, 128000, {0x12, 0x10}));
}

}  // namespace zan::test
