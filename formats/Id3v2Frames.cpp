#include "formats/Id3v2Frames.h"

#include <algorithm>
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

// Bytes of an extended header at the start of the body, from its first 4
// bytes (0 when none could be read; the whole body when its size cannot be
// right).
uint64_t ExtendedHeaderBytes(uint8_t major, const uint8_t* first4, uint64_t bodySize) {
    // v2.3: the size excludes its own 4 bytes; v2.4: a syncsafe size of the
    // whole extended header.
    const uint64_t size = major == 3 ? uint64_t{LoadBE32(first4)} + 4 : Syncsafe(first4);
    return std::min(size, bodySize);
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

// Compressed and encrypted frames are left out unread.
bool Readable(uint8_t major, uint8_t format) {
    if (major == 3) return (format & (kV23Compressed | kV23Encrypted)) == 0;
    if (major == 4) return (format & (kV24Compressed | kV24Encrypted)) == 0;
    return true;
}

// The content of a readable frame's data: the group byte and the v2.4 data
// length stepped over, v2.4 unsynchronisation undone in place. False when
// the frame is too short for what its flags announce.
bool FrameContent(uint8_t major, uint8_t tagFlags, uint8_t format, std::span<uint8_t>& data) {
    if (major == 3 && (format & kV23Grouped) != 0) {
        if (data.empty()) return false;
        data = data.subspan(1);
    } else if (major == 4) {
        const size_t extra = ((format & kV24Grouped) != 0 ? 1 : 0) + ((format & kV24DataLength) != 0 ? 4 : 0);
        if (data.size() < extra) return false;
        data = data.subspan(extra);
        if ((format & kV24Unsynchronised) != 0 || (tagFlags & kTagUnsynchronised) != 0) {
            data = data.first(Resynchronise(data.data(), data.size()));
        }
    }
    return true;
}

// Frames from a body held in memory: they point into it.
class MemoryFrames {
public:
    explicit MemoryFrames(std::vector<uint8_t>& body) : body_(body) {}
    const uint8_t* Head(size_t n) {
        if (n > Left()) return nullptr;
        const uint8_t* h = body_.data() + pos_;
        pos_ += n;
        return h;
    }
    uint64_t Left() const { return body_.size() - pos_; }
    void Skip(uint64_t n) { pos_ += static_cast<size_t>(n); }
    std::span<uint8_t> Data(size_t n) {
        const std::span<uint8_t> data(body_.data() + pos_, n);
        pos_ += n;
        return data;
    }

private:
    std::vector<uint8_t>& body_;
    size_t pos_ = 0;
};

// Frames read from a view: the headers one by one, the data of wanted
// frames only, each into a buffer that lasts until the next frame.
class ViewFrames {
public:
    explicit ViewFrames(ByteView& view) : view_(view) {}
    const uint8_t* Head(size_t n) { return view_.Read(head_, n) ? head_ : nullptr; }
    uint64_t Left() const { return view_.Left(); }
    void Skip(uint64_t n) { view_.Skip(n); }
    std::span<uint8_t> Data(size_t n) {
        data_ = view_.Bytes(n);
        return data_;
    }

private:
    ByteView& view_;
    uint8_t head_[10] = {};
    std::vector<uint8_t> data_;
};

// The one frame walk over either source, from its position: padding (a zero
// byte where an identifier should be), a frame that runs past the body or
// the frame cap ends it. Frames wanted refuses are stepped over unread.
template <class Frames>
void WalkFrames(uint8_t major, uint8_t tagFlags, Frames& in, const Id3v2FrameFilter& wanted,
                const std::function<void(const Id3v2Frame&)>& onFrame) {
    const size_t headerSize = major == 2 ? 6 : 10;
    for (size_t walked = 0; walked < kMaxId3v2Frames; ++walked) {
        const uint8_t* h = in.Head(headerSize);
        if (h == nullptr || h[0] == 0) break;
        uint64_t size;
        uint8_t format = 0;
        if (major == 2) {
            size = LoadBE24(h + 3);
        } else {
            size = major == 4 ? Syncsafe(h + 4) : LoadBE32(h + 4);
            format = h[9];
        }
        if (size > in.Left()) break;
        Id3v2Frame frame;
        bool known = true;
        if (major == 2) {
            known = MapV22Id(h, frame.id);
        } else {
            std::memcpy(frame.id, h, 4);
        }
        if (!known || !Readable(major, format) || (wanted && !wanted(frame.id))) {
            in.Skip(size);
            continue;
        }
        std::span<uint8_t> data = in.Data(static_cast<size_t>(size));
        if (data.size() != size) break;
        if (!FrameContent(major, tagFlags, format, data)) continue;
        frame.body = data;
        onFrame(frame);
    }
}

}  // namespace

std::vector<Id3v2Frame> Id3v2FramesOf(uint8_t major, uint8_t flags, std::vector<uint8_t>& body) {
    std::vector<Id3v2Frame> frames;
    if (major < 2 || major > 4) return frames;
    if ((flags & kTagUnsynchronised) != 0 && major < 4) body.resize(Resynchronise(body.data(), body.size()));
    MemoryFrames in(body);
    if ((flags & kTagExtendedHeader) != 0 && major >= 3 && body.size() >= 4) {
        in.Skip(ExtendedHeaderBytes(major, body.data(), body.size()));
    }
    WalkFrames(major, flags, in, nullptr, [&](const Id3v2Frame& frame) { frames.push_back(frame); });
    return frames;
}

void ForEachId3v2Frame(uint8_t major, uint8_t flags, ByteView body, uint64_t maxBody, const Id3v2FrameFilter& wanted,
                       const std::function<void(const Id3v2Frame&)>& onFrame) {
    if (major < 2 || major > 4) return;
    if ((flags & kTagUnsynchronised) != 0 && major < 4) {
        // The frame sizes count the bytes after resynchronisation: the body
        // is taken whole.
        std::vector<uint8_t> bytes = body.Bytes(static_cast<size_t>(std::min(body.Left(), maxBody)));
        for (const Id3v2Frame& frame : Id3v2FramesOf(major, flags, bytes)) {
            if (!wanted || wanted(frame.id)) onFrame(frame);
        }
        return;
    }
    if ((flags & kTagExtendedHeader) != 0 && major >= 3) {
        uint8_t first4[4];
        if (!body.Read(first4, sizeof first4)) return;
        body.Seek(body.Begin() + ExtendedHeaderBytes(major, first4, body.Size()));
    }
    ViewFrames in(body);
    WalkFrames(major, flags, in, wanted, onFrame);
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
