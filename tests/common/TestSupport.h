// Builders shared by the unit and ABI tests: a byte builder for fixtures
// (flat fields and nested sized structures), a bit builder for bit-packed
// headers, and a few fixtures several families use (wave format block,
// WAV header, attached-picture header). Paths and temporary folders are in
// common/Paths.h, included here. Uses only the standard library and
// GoogleTest, so the ABI tests stay on the public header.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "common/Paths.h"

namespace zantest {

namespace fs = std::filesystem;

// Little byte builder: fixtures are written field by field in file order.
// Nested structures whose size field counts what follows are opened and
// closed; the size is patched when the structure closes:
//     Bytes().OpenBox("moov").OpenBox("mvhd").Zeros(100).Close().Close();
//     Bytes().OpenChunk("RIFF").Text("WAVE").OpenChunk("fmt ")...Close().Close();
class Bytes {
public:
    Bytes() = default;
    Bytes(std::initializer_list<uint8_t> init) : bytes_(init) {}

    Bytes& U8(uint8_t v) { bytes_.push_back(v); return *this; }
    Bytes& LE16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
    Bytes& LE32(uint32_t v) { return LE16(v & 0xFFFF).LE16(v >> 16); }
    Bytes& LE64(uint64_t v) { return LE32(static_cast<uint32_t>(v)).LE32(static_cast<uint32_t>(v >> 32)); }
    Bytes& BE16(uint16_t v) { return U8(v >> 8).U8(v & 0xFF); }
    Bytes& BE24(uint32_t v) { return U8((v >> 16) & 0xFF).BE16(v & 0xFFFF); }
    Bytes& BE32(uint32_t v) { return BE16(v >> 16).BE16(v & 0xFFFF); }
    Bytes& BE64(uint64_t v) { return BE32(static_cast<uint32_t>(v >> 32)).BE32(static_cast<uint32_t>(v)); }
    Bytes& LE24(uint32_t v) { return LE16(v & 0xFFFF).U8((v >> 16) & 0xFF); }
    // Characters as they stand (a four-character code, a signature).
    Bytes& Text(std::string_view s) {
        bytes_.insert(bytes_.end(), s.begin(), s.end());
        return *this;
    }
    Bytes& Text(const char* s, size_t n) { return Text(std::string_view(s, n)); }
    Bytes& Zeros(size_t n) { return Fill(n, 0); }
    Bytes& Fill(size_t n, uint8_t v = 0) {
        bytes_.insert(bytes_.end(), n, v);
        return *this;
    }
    Bytes& Append(const std::vector<uint8_t>& other) {
        bytes_.insert(bytes_.end(), other.begin(), other.end());
        return *this;
    }
    Bytes& Repeat(const std::vector<uint8_t>& part, size_t times) {
        for (size_t i = 0; i < times; ++i) Append(part);
        return *this;
    }
    // A 28-bit ID3v2 size, seven bits per byte.
    Bytes& Syncsafe(uint32_t v) {
        return U8((v >> 21) & 0x7F).U8((v >> 14) & 0x7F).U8((v >> 7) & 0x7F).U8(v & 0x7F);
    }

    // Overwrites bytes already written.
    Bytes& PutBE32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<uint8_t>(v >> (24 - 8 * i));
        return *this;
    }
    Bytes& PutLE32(size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
        return *this;
    }
    Bytes& PutText(size_t at, std::string_view s) {
        for (size_t i = 0; i < s.size(); ++i) bytes_.at(at + i) = static_cast<uint8_t>(s[i]);
        return *this;
    }

    // An ISO/QuickTime box: BE32 size of the whole box, then the type.
    Bytes& OpenBox(std::string_view type) { return Mark(Sized::Box).BE32(0).Text(type); }
    // A RIFF chunk: id, then LE32 size of the payload; closing pads an odd
    // payload to an even length.
    Bytes& OpenChunk(std::string_view id) { return Text(id).Mark(Sized::Chunk).LE32(0); }
    // "LIST", size, list type.
    Bytes& OpenList(std::string_view type) { return OpenChunk("LIST").Text(type); }
    // A 32-bit size field that counts only the bytes after it.
    Bytes& OpenSizedBE32() { return Mark(Sized::FollowingBE32).BE32(0); }
    Bytes& OpenSizedLE32() { return Mark(Sized::FollowingLE32).LE32(0); }
    // Patches the size of the structure opened last.
    Bytes& Close() {
        const OpenStructure open = open_.back();
        open_.pop_back();
        const size_t sizeAt = open.sizeAt;
        switch (open.kind) {
            case Sized::Box: PutBE32(sizeAt, static_cast<uint32_t>(bytes_.size() - sizeAt)); break;
            case Sized::Chunk: {
                const size_t payload = bytes_.size() - sizeAt - 4;
                PutLE32(sizeAt, static_cast<uint32_t>(payload));
                if (payload & 1) U8(0);
                break;
            }
            case Sized::FollowingBE32: PutBE32(sizeAt, static_cast<uint32_t>(bytes_.size() - sizeAt - 4)); break;
            case Sized::FollowingLE32: PutLE32(sizeAt, static_cast<uint32_t>(bytes_.size() - sizeAt - 4)); break;
        }
        return *this;
    }
    // Structures still open (a test may check it is 0 when done).
    size_t OpenCount() const { return open_.size(); }
    Bytes& Append(const Bytes& other) {
        bytes_.insert(bytes_.end(), other.bytes_.begin(), other.bytes_.end());
        return *this;
    }
    // A RIFF chunk: id, size, payload, and the pad byte for an odd size.
    Bytes& Chunk(std::string_view id, const Bytes& payload) {
        Text(id).LE32(static_cast<uint32_t>(payload.size())).Append(payload);
        if (payload.size() & 1) U8(0);
        return *this;
    }

    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }
    const uint8_t* data() const { return bytes_.data(); }
    uint8_t& operator[](size_t i) { return bytes_[i]; }
    uint8_t operator[](size_t i) const { return bytes_[i]; }
    const std::vector<uint8_t>& vec() const { return bytes_; }
    operator const std::vector<uint8_t>&() const { return bytes_; }

private:
    enum class Sized { Box, Chunk, FollowingBE32, FollowingLE32 };
    struct OpenStructure {
        Sized kind;
        size_t sizeAt;
    };
    Bytes& Mark(Sized kind) {
        open_.push_back({kind, bytes_.size()});
        return *this;
    }

    std::vector<uint8_t> bytes_;
    std::vector<OpenStructure> open_;
};

// The six fields of a wave format chunk.
struct WaveFields {
    uint16_t formatTag = 1;
    uint16_t channels = 2;
    uint32_t samplesPerSec = 44100;
    uint32_t avgBytesPerSec = 176400;
    uint16_t blockAlign = 4;
    uint16_t bitsPerSample = 16;
};

inline Bytes WaveFormatPayload(const WaveFields& f) {
    return Bytes()
        .LE16(f.formatTag)
        .LE16(f.channels)
        .LE32(f.samplesPerSec)
        .LE32(f.avgBytesPerSec)
        .LE16(f.blockAlign)
        .LE16(f.bitsPerSample);
}

// "RIFF", size, "WAVE", then the given chunks.
inline Bytes RiffWave(uint32_t riffSize, const Bytes& chunks) {
    return Bytes().Text("RIFF").LE32(riffSize).Text("WAVE").Append(chunks);
}

// A canonical 44-byte header: fmt at offset 12, then an empty data chunk.
inline Bytes WavHeader(uint32_t riffSize, const WaveFields& f = {}) {
    return RiffWave(riffSize, Bytes().Chunk("fmt ", WaveFormatPayload(f)).Text("data").LE32(0));
}

// The attached-picture header: "CIPA", width, height, 8 unused bytes.
inline Bytes PictureTagHeader(uint32_t width, uint32_t height) {
    return Bytes().Text("CIPA").LE32(width).LE32(height).Zeros(8);
}

// MSB-first bit builder for bit-packed headers (sequence parameter sets,
// picture headers, SWF rectangles), with the Exp-Golomb codes of H.264.
// Put(width, value) writes the low `width` bits of value, most significant
// first: width before value, as the rows of a syntax table read.
//     Bits().Put(12, width).Put(12, height).Put(4, aspect).Done(false);
class Bits {
public:
    Bits& Put(int n, uint64_t v) {
        for (int i = n - 1; i >= 0; --i) PutBit((v >> i) & 1);
        return *this;
    }
    Bits& Flag(bool v) { return Put(1, v ? 1 : 0); }
    Bits& Ue(uint32_t v) {
        const uint64_t code = uint64_t{v} + 1;
        int bits = 0;
        while ((code >> bits) > 1) ++bits;
        return Put(bits, 0).Put(bits + 1, code);
    }
    Bits& Se(int32_t v) {
        const int64_t w = v;
        return Ue(static_cast<uint32_t>(w > 0 ? 2 * w - 1 : -2 * w));
    }
    // The bytes so far, the last one padded with a stop bit and zeros when
    // stopBit is set (RBSP trailing bits), else with zeros.
    Bytes Done(bool stopBit = true) const {
        Bits copy = *this;
        if (stopBit) copy.PutBit(1);
        while (copy.count_ % 8 != 0) copy.PutBit(0);
        Bytes out;
        for (uint8_t b : copy.bytes_) out.U8(b);
        return out;
    }

private:
    void PutBit(uint64_t bit) {
        if (count_ % 8 == 0) bytes_.push_back(0);
        if (bit) bytes_.back() |= static_cast<uint8_t>(0x80 >> (count_ % 8));
        ++count_;
    }
    std::vector<uint8_t> bytes_;
    size_t count_ = 0;
};

}  // namespace zantest
