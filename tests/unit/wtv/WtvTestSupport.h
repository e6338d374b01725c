// Builders of WTV fixtures: the container with its sectors and root
// directory, timeline chunks, DirectShow media types, metadata entries and
// seek index entries, written with zantest::Bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TestSupport.h"
#include "io/Guid.h"
#include "parsers/wtv/WtvGuids.h"

namespace zan::wtvtest {

using zantest::Bytes;

inline Bytes& PutGuid(Bytes& b, const Guid& g) {
    b.LE32(g.Data1).LE16(g.Data2).LE16(g.Data3);
    for (uint8_t x : g.Data4) b.U8(x);
    return b;
}

inline Bytes Utf16(std::u16string_view text, bool terminated) {
    Bytes b;
    for (char16_t c : text) b.LE16(c);
    if (terminated) b.LE16(0);
    return b;
}

inline constexpr uint32_t kSector = 4096;
inline constexpr uint32_t kBigSector = 256 * 1024;

// How a file of the container is stored.
struct Placement {
    uint32_t depth = 1;
    bool small = true;  // 4 KiB sectors, else 256 KiB ones
};

// A WTV container: sector 0 holds the header; files are laid out from
// sector `firstSector` on (1 by default), each followed by its allocation
// tables; the root directory comes last.
class Container {
public:
    explicit Container(uint32_t firstSector = 1) : base_(firstSector) {}

    Container& File(std::u16string_view name, const std::vector<uint8_t>& data, Placement how = {}) {
        const uint32_t unit = how.small ? kSector : kBigSector;
        std::vector<uint32_t> sectors;
        for (size_t at = 0; at < data.size() || sectors.empty(); at += unit) {
            sectors.push_back(Place(data, at, unit));
            if (how.depth == 0) break;
        }
        uint32_t first = sectors[0];
        if (how.depth == 1) {
            first = Table(sectors);
        } else if (how.depth == 2) {
            std::vector<uint32_t> tables;
            for (size_t i = 0; i < sectors.size(); i += 1024) {
                tables.push_back(Table(std::vector<uint32_t>(sectors.begin() + i,
                                                             sectors.begin() + std::min(sectors.size(), i + 1024))));
            }
            first = Table(tables);
        }
        uint64_t lengthField = data.size() | (uint64_t{1} << 60);
        if (how.small) lengthField |= uint64_t{1} << 63;
        Entry(name, lengthField, first, how.depth);
        return *this;
    }
    // A directory entry as given, for damaged fixtures.
    Container& Entry(std::u16string_view name, uint64_t lengthField, uint32_t first, uint32_t depth,
                     int32_t sizeAdjust = 0) {
        Bytes e;
        PutGuid(e, wtv::kDirectoryEntry);
        const uint32_t size = 48 + 2 * static_cast<uint32_t>(name.size());
        e.LE16(static_cast<uint16_t>(size + sizeAdjust)).Zeros(6).LE64(lengthField);
        e.LE32(static_cast<uint32_t>(name.size())).Zeros(4).Append(Utf16(name, false)).LE32(first).LE32(depth);
        directory_.Append(e);
        return *this;
    }
    Container& RawDirectory(const Bytes& bytes) {
        directory_.Append(bytes);
        return *this;
    }

    // The header sector, with the root directory's place.
    Bytes Header() const {
        Bytes header;
        PutGuid(header, wtv::kFileSignature);
        header.Zeros(16).LE32(1).LE32(2).LE32(kSector).LE32(0x40000);
        header.LE32(static_cast<uint32_t>(directory_.size())).LE32(0).LE32(RootSector()).LE32(0);
        return header.Fill(kSector - header.size());
    }
    // The sectors from firstSector on, the root directory last.
    Bytes Sectors() const {
        Bytes out = body_;
        return out.Append(directory_).Fill(Padding(directory_.size()));
    }
    // The whole file (firstSector 1).
    Bytes Build() const { return Header().Append(Sectors()); }

private:
    uint32_t Next() const { return base_ + static_cast<uint32_t>(body_.size() / kSector); }
    uint32_t RootSector() const { return Next(); }
    static size_t Padding(size_t n) { return (kSector - n % kSector) % kSector; }
    uint32_t Place(const std::vector<uint8_t>& data, size_t at, uint32_t unit) {
        const uint32_t sector = Next();
        const size_t n = at < data.size() ? std::min<size_t>(unit, data.size() - at) : 0;
        body_.Append(std::vector<uint8_t>(data.begin() + at, data.begin() + at + n)).Fill(unit - n);
        return sector;
    }
    uint32_t Table(const std::vector<uint32_t>& sectors) {
        const uint32_t sector = Next();
        for (uint32_t s : sectors) body_.LE32(s);
        body_.Fill(kSector - 4 * sectors.size());
        return sector;
    }

    uint32_t base_;
    Bytes body_;
    Bytes directory_;
};

// A timeline chunk: GUID, length (header included), stream id, serial, body,
// padded to 8 bytes.
inline Bytes Chunk(const Guid& type, uint32_t streamId, const Bytes& body) {
    Bytes c;
    PutGuid(c, type).LE32(static_cast<uint32_t>(32 + body.size())).LE32(streamId).LE64(0).Append(body);
    c.Fill((8 - c.size() % 8) % 8);
    return c;
}

inline Bytes MediaTypeFields(const Guid& major, const Guid& subtype, const Guid& formatType, const Bytes& block) {
    Bytes b;
    PutGuid(b, major);
    PutGuid(b, subtype).Zeros(12);
    PutGuid(b, formatType).LE32(static_cast<uint32_t>(block.size())).Append(block);
    return b;
}

// A stream description (28 bytes before the media type) of stream id.
inline Bytes Description(uint32_t id, const Guid& major, const Guid& subtype, const Guid& formatType,
                         const Bytes& block) {
    return Chunk(wtv::kStreamDescription, 0x80000000u | id,
                 Bytes().Zeros(28).Append(MediaTypeFields(major, subtype, formatType, block)));
}

// The same media type behind the recorder's protection placeholders.
inline Bytes ProtectedDescription(uint32_t id, const Guid& major, const Guid& subtype, const Guid& formatType,
                                  const Bytes& block) {
    Bytes wrapped = block;
    PutGuid(wrapped, subtype);
    PutGuid(wrapped, formatType);
    return Description(id, major, wtv::kSubtypeProtected, wtv::kFormatProtected, wrapped);
}

inline Bytes DataChunk(uint32_t id, size_t bytes = 16) { return Chunk(wtv::kData, id, Bytes().Fill(bytes, 0xAB)); }

struct Video {
    int32_t width = 720;
    int32_t height = 576;
    uint32_t bitRate = 4000000;
    uint64_t timePerFrame = 400000;  // 25 frames per second
    uint32_t aspectX = 4;
    uint32_t aspectY = 3;
    std::string_view compression = "mpg2";
};

// VIDEOINFOHEADER2 (72 bytes and the bitmap header); MPEG2VIDEOINFO adds
// the start time code, the sequence header size, profile, level, flags and
// the sequence header.
inline Bytes VideoInfo2(const Video& v, bool mpeg2 = false, const Bytes& sequence = {}) {
    Bytes b;
    b.Zeros(32).LE32(v.bitRate).LE32(0).LE64(v.timePerFrame).LE32(0).LE32(0).LE32(v.aspectX).LE32(v.aspectY);
    b.LE32(0).LE32(0);
    b.LE32(40).LE32(static_cast<uint32_t>(v.width)).LE32(static_cast<uint32_t>(v.height)).LE16(1).LE16(24);
    b.Text(v.compression).Zeros(20);
    if (mpeg2) b.LE32(0).LE32(static_cast<uint32_t>(sequence.size())).LE32(4).LE32(8).LE32(0).Append(sequence);
    return b;
}

inline Bytes WaveFormatEx(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t bytesPerSecond,
                          uint16_t blockAlign, uint16_t bits, const Bytes& extra = {}) {
    return Bytes()
        .LE16(tag)
        .LE16(channels)
        .LE32(rate)
        .LE32(bytesPerSecond)
        .LE16(blockAlign)
        .LE16(bits)
        .LE16(static_cast<uint16_t>(extra.size()))
        .Append(extra);
}

// XXXXXXXX-0000-0010-8000-00AA00389B71.
inline Guid FourccSubtype(uint32_t code) {
    return Guid{code, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
}
inline constexpr Guid kMpeg2VideoSubtype = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
inline constexpr Guid kAc3Subtype = {0xE06D802C, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};

// A metadata entry: GUID, type, value length, name and its NUL, value.
inline Bytes MetadataEntry(uint32_t type, std::u16string_view name, const Bytes& value) {
    Bytes b;
    PutGuid(b, wtv::kMetadataEntry).LE32(type).LE32(static_cast<uint32_t>(value.size()));
    return b.Append(Utf16(name, true)).Append(value);
}
inline Bytes TextEntry(std::u16string_view name, std::u16string_view text) {
    return MetadataEntry(1, name, Utf16(text, true));
}

// Seek index entries: time in 100-ns units and a frame number each.
inline Bytes TimeIndex(std::initializer_list<uint64_t> times) {
    Bytes b;
    uint64_t frame = 0;
    for (uint64_t t : times) b.LE64(t).LE64(frame++);
    return b;
}

}  // namespace zan::wtvtest
