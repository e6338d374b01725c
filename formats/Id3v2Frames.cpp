#include "formats/Id3v2Frames.h"

#include <cstring>

#include "io/Readers.h"

namespace zan {
namespace {

constexpr uint8_t kTagUnsynchronised = 0x80;
constexpr uint8_t kTagExtendedHeader = 0x40;
// v2.3 frame format flags (second flag byte).
constexpr uint8_t kV23Compressed = 0x80;
constexpr uint8_t kV23Encrypted = 0x40;
constexpr uint8_t kV23Grouped = 0x20;
// v2.4 frame format flags.
constexpr uint8_t kV24Grouped = 0x40;
constexpr uint8_t kV24Compressed = 0x08;
constexpr uint8_t kV24Encrypted = 0x04;
constexpr uint8_t kV24Unsynchronised = 0x02;
constexpr uint8_t kV24DataLength = 0x01;

struct IdRow {
    const char* v22;
    const char* v23;
};

// The v2.2 frames that are read, under their later names.
constexpr IdRow kV22Ids[] = {
    {"TT2", "TIT2"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TAL", "TALB"}, {"TCO", "TCON"}, {"TYE", "TYER"},
    {"TRK", "TRCK"}, {"TPA", "TPOS"}, {"TCM", "TCOM"}, {"TCR", "TCOP"}, {"TEN", "TENC"}, {"TSS", "TSSE"},
    {"TCP", "TCMP"}, {"COM", "COMM"}, {"PIC", "APIC"},
};

uint32_t Syncsafe(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0] & 0x7F) << 21) | (static_cast<uint32_t>(p[1] & 0x7F) << 14) |
           (static_cast<uint32_t>(p[2] & 0x7F) << 7) | (p[3] & 0x7Fu);
}

// Drops the 00 after every FF in [data, data + size); returns the new size.
size_t Resynchronise(uint8_t* data, size_t size) {
    size_t out = 0;
    for (size_t i = 0; i < size; ++i) {
        data[out++] = data[i];
        if (data[i] == 0xFF && i + 1 < size && data[i + 1] == 0x00) ++i;
    }
    return out;
}

// Bytes of an extended header at the start of the body (0 when none or
// when its size cannot be right).
size_t ExtendedHeaderBytes(uint8_t major, const std::vector<uint8_t>& body) {
    if (body.size() < 4) return 0;
    // v2.3: the size excludes its own 4 bytes; v2.4: a syncsafe size of the
    // whole extended header.
    const uint64_t size = major == 3 ? uint64_t{LoadBE32(body.data())} + 4 : Syncsafe(body.data());
    return size <= body.size() ? static_cast<size_t>(size) : body.size();
}

// Sets id from a v2.2 identifier; false for frames that are not read.
bool MapV22Id(const uint8_t* id3, char (&id)[5]) {
    for (const IdRow& row : kV22Ids) {
        if (std::memcmp(row.v22, id3, 3) == 0) {
            std::memcpy(id, row.v23, 5);
            return true;
        }
    }
    return false;
}

}  // namespace

std::vector<Id3v2Frame> Id3v2FramesOf(uint8_t major, uint8_t flags, std::vector<uint8_t>& body) {
    std::vector<Id3v2Frame> frames;
    if (major < 2 || major > 4) return frames;
    if ((flags & kTagUnsynchronised) != 0 && major < 4) body.resize(Resynchronise(body.data(), body.size()));
    size_t pos = (flags & kTagExtendedHeader) != 0 && major >= 3 ? ExtendedHeaderBytes(major, body) : 0;
    const size_t headerSize = major == 2 ? 6 : 10;
    while (pos + headerSize <= body.size() && frames.size() < kMaxId3v2Frames) {
        const uint8_t* h = body.data() + pos;
        if (h[0] == 0) break;  // padding
        uint64_t size;
        uint8_t format = 0;
        if (major == 2) {
            size = LoadBE24(h + 3);
        } else {
            size = major == 4 ? Syncsafe(h + 4) : LoadBE32(h + 4);
            format = h[9];
        }
        pos += headerSize;
        if (size > body.size() - pos) break;
        Id3v2Frame frame;
        bool wanted = true;
        if (major == 2) {
            wanted = MapV22Id(h, frame.id);
        } else {
            std::memcpy(frame.id, h, 4);
        }
        uint8_t* data = body.data() + pos;
        size_t dataSize = static_cast<size_t>(size);
        pos += dataSize;
        if (!wanted) continue;
        if (major == 3) {
            if ((format & (kV23Compressed | kV23Encrypted)) != 0) continue;
            if ((format & kV23Grouped) != 0) {
                if (dataSize < 1) continue;
                ++data;
                --dataSize;
            }
        } else if (major == 4) {
            if ((format & (kV24Compressed | kV24Encrypted)) != 0) continue;
            const size_t extra = ((format & kV24Grouped) != 0 ? 1 : 0) + ((format & kV24DataLength) != 0 ? 4 : 0);
            if (dataSize < extra) continue;
            data += extra;
            dataSize -= extra;
            if ((format & kV24Unsynchronised) != 0 || (flags & kTagUnsynchronised) != 0) {
                dataSize = Resynchronise(data, dataSize);
            }
        }
        frame.body = std::span<const uint8_t>(data, dataSize);
        frames.push_back(frame);
    }
    return frames;
}

namespace {

// Offset just past the NUL that ends a text of the given encoding starting
// at from; the size of b when there is none.
size_t PastTerminator(std::span<const uint8_t> b, size_t from, uint8_t encoding) {
    if (encoding == 1 || encoding == 2) {
        for (size_t i = from; i + 1 < b.size(); i += 2) {
            if (b[i] == 0 && b[i + 1] == 0) return i + 2;
        }
        return b.size();
    }
    for (size_t i = from; i < b.size(); ++i) {
        if (b[i] == 0) return i + 1;
    }
    return b.size();
}

}  // namespace

std::optional<Id3Picture> ParseId3Picture(std::span<const uint8_t> body, uint8_t major) {
    if (body.size() < 4) return std::nullopt;
    const uint8_t encoding = body[0];
    size_t pos;
    if (major == 2) {
        pos = 4;  // encoding, 3-character image format
    } else {
        pos = PastTerminator(body, 1, 0);  // the MIME type is ASCII
    }
    if (pos >= body.size()) return std::nullopt;
    Id3Picture picture;
    picture.type = body[pos];
    pos = PastTerminator(body, pos + 1, encoding);
    if (pos >= body.size()) return std::nullopt;
    picture.data = body.subspan(pos);
    return picture;
}

std::vector<uint8_t> Id3CommentText(std::span<const uint8_t> body) {
    if (body.size() < 4) return {};
    const uint8_t encoding = body[0];
    const size_t text = PastTerminator(body, 4, encoding);
    std::vector<uint8_t> out;
    out.reserve(body.size() - text + 1);
    out.push_back(encoding);
    out.insert(out.end(), body.begin() + static_cast<ptrdiff_t>(text), body.end());
    return out;
}

}  // namespace zan
