// Builders for picture fixtures: JPEG segments, TIFF structures and
// compound files, written with the shared byte builder.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "common/TestSupport.h"

namespace zantest {

// FF, marker, length (counting itself), payload.
inline Bytes JpegSegment(uint8_t marker, const Bytes& payload) {
    return Bytes().U8(0xFF).U8(marker).BE16(static_cast<uint16_t>(payload.size() + 2)).Append(payload);
}

// A baseline frame header of three components.
inline Bytes JpegFrame(uint32_t width, uint32_t height, uint8_t marker = 0xC0) {
    Bytes p;
    p.U8(8).BE16(static_cast<uint16_t>(height)).BE16(static_cast<uint16_t>(width)).U8(3);
    for (uint8_t c = 1; c <= 3; ++c) p.U8(c).U8(0x11).U8(0);
    return JpegSegment(marker, p);
}

// SOI, the given segments, a frame header, a start of scan and EOI: a
// JPEG header without picture data.
inline Bytes JpegFile(const Bytes& segments, uint32_t width, uint32_t height) {
    return Bytes{0xFF, 0xD8}
        .Append(segments)
        .Append(JpegFrame(width, height))
        .Append(JpegSegment(0xDA, Bytes{1, 1, 0, 0, 0x3F, 0}))
        .U8(0x00)
        .U8(0xFF)
        .U8(0xD9);
}

inline Bytes JfifSegment() { return JpegSegment(0xE0, Bytes().Text("JFIF").U8(0).U8(1).U8(1).U8(0).BE16(1).BE16(1).U8(0).U8(0)); }

// A TIFF structure with one IFD of entries at offset 8; values that do not
// fit the entry are placed after the IFD. Offsets in the entries count
// from the header.
class TiffBuilder {
public:
    explicit TiffBuilder(bool little) : little_(little) {}

    // An entry whose value is inline (up to 4 bytes, given in file order).
    TiffBuilder& Inline(uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        entries_.push_back({tag, type, count, value, {}});
        return *this;
    }
    TiffBuilder& Short(uint16_t tag, uint16_t v) { return Inline(tag, 3, 1, little_ ? v : uint32_t{v} << 16); }
    TiffBuilder& Long(uint16_t tag, uint32_t v) { return Inline(tag, 4, 1, v); }
    // An entry whose value bytes are stored out of line.
    TiffBuilder& Data(uint16_t tag, uint16_t type, uint32_t count, const Bytes& bytes) {
        entries_.push_back({tag, type, count, 0, bytes});
        return *this;
    }
    TiffBuilder& Next(uint32_t offset) {
        next_ = offset;
        return *this;
    }
    // Offset at which the value data of the first out-of-line entry lands.
    uint32_t DataStart() const { return 8 + 2 + 12 * static_cast<uint32_t>(entries_.size()) + 4; }

    Bytes Build() const {
        Bytes b;
        if (little_) {
            b.Text("II").LE16(42).LE32(8).LE16(static_cast<uint16_t>(entries_.size()));
        } else {
            b.Text("MM").BE16(42).BE32(8).BE16(static_cast<uint16_t>(entries_.size()));
        }
        uint32_t data = DataStart();
        Bytes tail;
        for (const Entry& e : entries_) {
            U16(b, e.tag);
            U16(b, e.type);
            U32(b, e.count);
            if (e.bytes.size() == 0) {
                // Inline values are given as the 32-bit field's value.
                U32(b, e.value);
            } else {
                U32(b, data);
                tail.Append(e.bytes);
                data += static_cast<uint32_t>(e.bytes.size());
            }
        }
        U32(b, next_);
        return b.Append(tail);
    }

private:
    struct Entry {
        uint16_t tag, type;
        uint32_t count, value;
        Bytes bytes;
    };
    void U16(Bytes& b, uint16_t v) const { little_ ? b.LE16(v) : b.BE16(v); }
    void U32(Bytes& b, uint32_t v) const { little_ ? b.LE32(v) : b.BE32(v); }

    bool little_;
    std::vector<Entry> entries_;
    uint32_t next_ = 0;
};

// An Exif structure with IFD0 and, when they have entries, an Exif IFD
// and a GPS IFD, which IFD0 points at. Each entry's value is given as its
// bytes in file order; values of more than 4 bytes are placed after the
// directories. Offsets count from the header.
class ExifBuilder {
public:
    explicit ExifBuilder(bool little) : little_(little) {}

    struct Entry {
        uint16_t tag, type;
        uint32_t count;
        Bytes value;
    };
    ExifBuilder& Ifd0(uint16_t tag, uint16_t type, uint32_t count, const Bytes& value) {
        ifd0_.push_back({tag, type, count, value});
        return *this;
    }
    ExifBuilder& Exif(uint16_t tag, uint16_t type, uint32_t count, const Bytes& value) {
        exif_.push_back({tag, type, count, value});
        return *this;
    }
    ExifBuilder& Gps(uint16_t tag, uint16_t type, uint32_t count, const Bytes& value) {
        gps_.push_back({tag, type, count, value});
        return *this;
    }
    // Text entries (ASCII, with their NUL).
    ExifBuilder& Ifd0Text(uint16_t tag, std::string_view text) { return Ifd0(tag, 2, Count(text), Ascii(text)); }
    ExifBuilder& ExifText(uint16_t tag, std::string_view text) { return Exif(tag, 2, Count(text), Ascii(text)); }
    ExifBuilder& GpsText(uint16_t tag, std::string_view text) { return Gps(tag, 2, Count(text), Ascii(text)); }
    ExifBuilder& Orientation(uint16_t value) { return Ifd0(0x0112, 3, 1, Short(value)); }
    // Degrees, minutes and seconds as three RATIONALs of the given
    // numerators over the denominators.
    ExifBuilder& GpsDms(uint16_t tag, uint32_t d, uint32_t m, uint32_t s100) {
        return Gps(tag, 5, 3, Rational(d, 1).Append(Rational(m, 1)).Append(Rational(s100, 100)));
    }

    Bytes Short(uint16_t v) const { return little_ ? Bytes().LE16(v).LE16(0) : Bytes().BE16(v).BE16(0); }
    Bytes Long(uint32_t v) const { return little_ ? Bytes().LE32(v) : Bytes().BE32(v); }
    Bytes Rational(uint32_t n, uint32_t d) const { return Long(n).Append(Long(d)); }

    Bytes Build() const {
        std::vector<Entry> ifd0 = ifd0_;
        const uint32_t ifd0Size = DirectorySize(ifd0.size() + (exif_.empty() ? 0 : 1) + (gps_.empty() ? 0 : 1));
        const uint32_t exifAt = 8 + ifd0Size;
        const uint32_t gpsAt = exifAt + (exif_.empty() ? 0 : DirectorySize(exif_.size()));
        uint32_t dataAt = gpsAt + (gps_.empty() ? 0 : DirectorySize(gps_.size()));
        if (!exif_.empty()) ifd0.push_back({0x8769, 4, 1, Long(exifAt)});
        if (!gps_.empty()) ifd0.push_back({0x8825, 4, 1, Long(gpsAt)});
        Bytes b;
        if (little_) {
            b.Text("II").LE16(42).LE32(8);
        } else {
            b.Text("MM").BE16(42).BE32(8);
        }
        Bytes data;
        const std::vector<Entry>* directories[] = {&ifd0, &exif_, &gps_};
        for (const std::vector<Entry>* dir : directories) {
            if (dir->empty()) continue;
            U16(b, static_cast<uint16_t>(dir->size()));
            for (const Entry& e : *dir) {
                U16(b, e.tag);
                U16(b, e.type);
                U32(b, e.count);
                if (e.value.size() <= 4) {
                    Bytes field = e.value;
                    field.Zeros(4 - field.size());
                    b.Append(field);
                } else {
                    U32(b, dataAt);
                    data.Append(e.value);
                    dataAt += static_cast<uint32_t>(e.value.size());
                }
            }
            U32(b, 0);
        }
        return b.Append(data);
    }

private:
    static uint32_t Count(std::string_view text) { return static_cast<uint32_t>(text.size() + 1); }
    static Bytes Ascii(std::string_view text) { return Bytes().Text(text).U8(0); }
    static uint32_t DirectorySize(size_t entries) { return 2 + 12 * static_cast<uint32_t>(entries) + 4; }
    void U16(Bytes& b, uint16_t v) const { little_ ? b.LE16(v) : b.BE16(v); }
    void U32(Bytes& b, uint32_t v) const { little_ ? b.LE32(v) : b.BE32(v); }

    bool little_;
    std::vector<Entry> ifd0_, exif_, gps_;
};

// An APP1 segment holding an Exif structure.
inline Bytes ExifSegment(const Bytes& tiff) {
    return JpegSegment(0xE1, Bytes().Text("Exif").U8(0).U8(0).Append(tiff));
}

// A version 3 compound file (512-byte sectors) with streams under the root
// or under one storage. Streams below 4096 bytes go to the mini stream.
// Layout: header, FAT sector 0, the directory's sectors from 1, one mini
// FAT sector, then the mini stream's sectors, then the regular streams'.
class CompoundFileBuilder {
public:
    // storage empty: the stream sits in the root.
    CompoundFileBuilder& Stream(std::u16string storage, std::u16string name, const Bytes& bytes) {
        streams_.push_back({std::move(storage), std::move(name), bytes});
        return *this;
    }

    Bytes Build() const;

    static constexpr uint32_t kFree = 0xFFFFFFFFu, kEnd = 0xFFFFFFFEu, kFatSector = 0xFFFFFFFDu;

private:
    struct StreamSpec {
        std::u16string storage, name;
        Bytes bytes;
    };
    std::vector<StreamSpec> streams_;
};

inline Bytes CompoundEntry(std::u16string_view name, uint8_t type, uint32_t left, uint32_t right, uint32_t child,
                           uint32_t start, uint64_t size) {
    Bytes e;
    for (size_t i = 0; i < 32; ++i) e.LE16(i < name.size() ? name[i] : 0);
    e.LE16(static_cast<uint16_t>(name.empty() ? 0 : (name.size() + 1) * 2)).U8(type).U8(1);
    e.LE32(left).LE32(right).LE32(child).Zeros(16 + 4 + 16).LE32(start).LE64(size);
    return e;
}

inline Bytes CompoundFileBuilder::Build() const {
    constexpr uint32_t kNone = 0xFFFFFFFFu;
    // Directory: 0 root, then one entry per storage and per stream.
    std::vector<std::u16string> storages;
    for (const auto& s : streams_) {
        if (!s.storage.empty() && std::find(storages.begin(), storages.end(), s.storage) == storages.end()) {
            storages.push_back(s.storage);
        }
    }
    // Placement of stream bytes.
    Bytes mini, regular;
    std::vector<uint32_t> miniFat;
    std::vector<uint32_t> starts;
    std::vector<std::pair<uint32_t, uint32_t>> regularRuns;  // first relative sector, count
    for (const auto& s : streams_) {
        if (s.bytes.size() < 4096) {
            const uint32_t first = static_cast<uint32_t>(mini.size() / 64);
            const uint32_t count = static_cast<uint32_t>((s.bytes.size() + 63) / 64);
            for (uint32_t i = 0; i < count; ++i) miniFat.push_back(i + 1 < count ? first + i + 1 : kEnd);
            mini.Append(s.bytes).Zeros(count * 64 - s.bytes.size());
            starts.push_back(count ? first : kEnd);
        } else {
            const uint32_t first = static_cast<uint32_t>(regular.size() / 512);
            const uint32_t count = static_cast<uint32_t>((s.bytes.size() + 511) / 512);
            regular.Append(s.bytes).Zeros(count * 512 - s.bytes.size());
            regularRuns.push_back({first, count});
            starts.push_back(first);  // made absolute below
        }
    }
    const uint32_t miniSectors = static_cast<uint32_t>((mini.size() + 511) / 512);
    const uint32_t entryCount = 1 + static_cast<uint32_t>(storages.size() + streams_.size());
    const uint32_t directorySectors = (entryCount + 3) / 4;
    const uint32_t miniFatSector = 1 + directorySectors;
    const uint32_t firstMini = miniFatSector + 1, firstRegular = firstMini + miniSectors;
    std::vector<uint32_t> fat(128, kFree);
    fat[0] = kFatSector;
    for (uint32_t i = 0; i < directorySectors; ++i) fat[1 + i] = i + 1 < directorySectors ? 2 + i : kEnd;
    fat[miniFatSector] = kEnd;
    for (uint32_t i = 0; i < miniSectors; ++i) fat[firstMini + i] = i + 1 < miniSectors ? firstMini + i + 1 : kEnd;
    for (const auto& [first, count] : regularRuns) {
        for (uint32_t i = 0; i < count; ++i) {
            fat[firstRegular + first + i] = i + 1 < count ? firstRegular + first + i + 1 : kEnd;
        }
    }
    // Directory entries: each storage's children are chained through their
    // right siblings.
    const uint32_t storageBase = 1;
    const uint32_t streamBase = storageBase + static_cast<uint32_t>(storages.size());
    auto parentOf = [&](const StreamSpec& s) -> uint32_t {
        if (s.storage.empty()) return 0;
        return storageBase + static_cast<uint32_t>(std::find(storages.begin(), storages.end(), s.storage) - storages.begin());
    };
    const uint32_t total = streamBase + static_cast<uint32_t>(streams_.size());
    std::vector<uint32_t> childOf(total, kNone), rightOf(total, kNone);
    auto link = [&](uint32_t parent, uint32_t id) {
        if (childOf[parent] == kNone) {
            childOf[parent] = id;
            return;
        }
        uint32_t at = childOf[parent];
        while (rightOf[at] != kNone) at = rightOf[at];
        rightOf[at] = id;
    };
    for (uint32_t i = 0; i < storages.size(); ++i) link(0, storageBase + i);
    for (uint32_t i = 0; i < streams_.size(); ++i) link(parentOf(streams_[i]), streamBase + i);
    Bytes directory;
    directory.Append(CompoundEntry(u"Root Entry", 5, kNone, kNone, childOf[0], miniSectors ? firstMini : kEnd,
                                   mini.size()));
    for (uint32_t i = 0; i < storages.size(); ++i) {
        const uint32_t id = storageBase + i;
        directory.Append(CompoundEntry(storages[i], 1, kNone, rightOf[id], childOf[id], 0, 0));
    }
    for (uint32_t i = 0; i < streams_.size(); ++i) {
        const uint32_t id = streamBase + i;
        uint32_t start = starts[i];
        if (streams_[i].bytes.size() >= 4096) start += firstRegular;
        directory.Append(CompoundEntry(streams_[i].name, 2, kNone, rightOf[id], kNone, start, streams_[i].bytes.size()));
    }
    while (directory.size() < directorySectors * 512) directory.Append(CompoundEntry(u"", 0, kNone, kNone, kNone, 0, 0));

    Bytes file;
    file.U8(0xD0).U8(0xCF).U8(0x11).U8(0xE0).U8(0xA1).U8(0xB1).U8(0x1A).U8(0xE1).Zeros(16);
    file.LE16(0x3E).LE16(3).LE16(0xFFFE).LE16(9).LE16(6).Zeros(6);
    file.LE32(0).LE32(1).LE32(1).LE32(0).LE32(4096).LE32(miniFat.empty() ? kEnd : miniFatSector)
        .LE32(miniFat.empty() ? 0 : 1).LE32(kEnd).LE32(0);
    file.LE32(0);
    for (int i = 1; i < 109; ++i) file.LE32(kFree);
    for (uint32_t v : fat) file.LE32(v);
    file.Append(directory);
    Bytes miniFatBytes;
    for (uint32_t v : miniFat) miniFatBytes.LE32(v);
    miniFatBytes.Fill(512 - miniFatBytes.size(), 0xFF);
    file.Append(miniFatBytes);
    file.Append(mini).Zeros(miniSectors * 512 - mini.size());
    file.Append(regular);
    return file;
}

// An MPO file of two JPEG pictures: the first given an APP2 MPF index (big- or
// little-endian) stating `stated` pictures, whose second entry points at the second picture.
inline Bytes MpoFromJpegs(const std::vector<uint8_t>& left, const std::vector<uint8_t>& right, bool little,
                          uint32_t stated = 2, int32_t secondShift = 0) {
    // The index: TIFF header at offset 8 of the APP2 payload ("MPF\0" + header).
    auto build = [&](uint32_t secondOffset) {
        TiffBuilder t(little);
        Bytes entries;
        auto put32 = [&](uint32_t v) { little ? entries.LE32(v) : entries.BE32(v); };
        auto put16 = [&](uint16_t v) { little ? entries.LE16(v) : entries.BE16(v); };
        put32(0x20030000);
        put32(0);
        put32(0);
        put16(0);
        put16(0);
        put32(0x00020002);
        put32(static_cast<uint32_t>(right.size()));
        put32(secondOffset);
        put16(0);
        put16(0);
        t.Data(0xB000, 7, 4, Bytes().Text("0100")).Long(0xB001, stated).Data(0xB002, 7, 32, entries);
        return JpegSegment(0xE2, Bytes().Text("MPF").U8(0).Append(t.Build()));
    };
    // The segment's size does not depend on the offset's value.
    const size_t app2Size = build(0).size();
    // The MP header sits 2 (SOI) + 4 (marker, length) + 4 ("MPF\0") bytes in.
    const uint32_t secondOffset = static_cast<uint32_t>(left.size() + app2Size - 10 + secondShift);
    Bytes out{0xFF, 0xD8};
    out.Append(build(secondOffset));
    for (size_t i = 2; i < left.size(); ++i) out.U8(left[i]);
    for (uint8_t byte : right) out.U8(byte);
    return out;
}

}  // namespace zantest
