// PuxID3Parser: the ID3v2 tag component. Reads the ID3v2.2, 2.3 or 2.4 tag
// at the start of a file with TagLib and answers eight text fields and one
// attached picture through the ID3TagReader object, and through the second
// version of its contract (ID3TagReader2) seven more texts: track and disc
// numbers, album artist, composer, the date as stored, the encoder and the
// compilation flag.
//
// Only the tag itself is read: the 10-byte header first, then the body it
// announces (bounded by the file size and by kMaxTagBytes). TagLib parses a
// copy of those bytes held in memory, so a damaged size can never make it
// scan the rest of a large file. A file named by path is read through
// FileReadStream, which shares it with programs that are still writing it;
// a source handed over as a reader (the library's own, beyond the original
// contract) through ReaderReadStream.
//
// OpenFile fails for a file it cannot open, one that does not start with an
// ID3v2 tag, a tag whose header is damaged, and a tag that holds none of the
// texts and no picture.
#include "ID3TagReader.h"

#include <atomic>
#include <cstring>
#include <initializer_list>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <taglib/attachedpictureframe.h>
#include <taglib/commentsframe.h>
#include <taglib/id3v1genres.h>
#include <taglib/id3v2frame.h>
#include <taglib/id3v2framefactory.h>
#include <taglib/id3v2tag.h>
#include <taglib/popularimeterframe.h>
#include <taglib/tbytevector.h>
#include <taglib/tbytevectorstream.h>
#include <taglib/tdebuglistener.h>
#include <taglib/tfile.h>
#include <taglib/tstring.h>
#include <taglib/tstringlist.h>
#include <taglib/textidentificationframe.h>

#include "FileReadStream.h"
#include "ReaderReadStream.h"
#include "formats/Id3v2Header.h"

namespace {

constexpr uint32_t kOk = 0;
constexpr uint32_t kFail = 0x80004005u;
constexpr uint32_t kNoInterface = 0x81000001u;
constexpr uint32_t kInvalidArg = 0x81000002u;

// Largest tag body read. Cover art of a few megabytes is common; a size
// field beyond this is cut here and the frames that no longer fit are lost.
constexpr uint32_t kMaxTagBytes = 16u << 20;
// Zero bytes appended after the body: they read as ID3 padding and keep
// TagLib's frame loop away from the end of a tiny body.
constexpr uint32_t kPaddingBytes = 16;
constexpr size_t kTextCount = ZAN_ID3_TEXT_COUNT_V2;
// Frames handed to TagLib at most; tags of real files hold a few dozen.
constexpr size_t kMaxFrames = 4096;

enum TextIndex : size_t {
    kTitle,
    kAlbum,
    kArtist,
    kGenre,
    kComment,
    kCopyright,
    kRating,
    kYear,
    kTrack = ZAN_ID3_TEXT_TRACK,
    kDisc = ZAN_ID3_TEXT_DISC,
    kAlbumArtist = ZAN_ID3_TEXT_ALBUM_ARTIST,
    kComposer = ZAN_ID3_TEXT_COMPOSER,
    kDate = ZAN_ID3_TEXT_DATE,
    kEncoder = ZAN_ID3_TEXT_ENCODER,
    kCompilation = ZAN_ID3_TEXT_COMPILATION,
};

bool SameGuid(const ZanGuid& a, const ZanGuid& b) {
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof(a.Data4)) == 0;
}

constexpr ZanGuid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// TagLib reports parse trouble through a process-wide listener that writes
// to stderr in some builds. The component gives no diagnostics, so it hands
// TagLib a silent one while it is loaded and gives the default back before
// its code goes away.
class SilentListener final : public TagLib::DebugListener {
public:
    void printMessage(const TagLib::String&) override {}
};

struct ListenerGuard {
    SilentListener listener;
    ListenerGuard() { TagLib::setDebugListener(&listener); }
    ~ListenerGuard() { TagLib::setDebugListener(nullptr); }
};

void InstallSilentListener() { static ListenerGuard guard; }

// A TagLib file over bytes in memory: ID3v2::Tag reads its header and body
// through it and nothing else.
class MemoryTagFile final : public TagLib::File {
public:
    explicit MemoryTagFile(TagLib::IOStream* stream) : TagLib::File(stream) {}
    TagLib::Tag* tag() const override { return nullptr; }
    TagLib::AudioProperties* audioProperties() const override { return nullptr; }
    bool save() override { return false; }
};

std::u16string ToUtf16(const TagLib::String& s) {
    // TagLib keeps text as UTF-16 code units in its wide string on every
    // platform.
    std::u16string out;
    out.reserve(s.size());
    for (auto it = s.begin(); it != s.end(); ++it) out.push_back(static_cast<char16_t>(*it & 0xFFFF));
    // Some writers leave NULs or spaces at the end of a field.
    while (!out.empty() && (out.back() == u'\0' || out.back() == u' ')) out.pop_back();
    return out;
}

std::u16string Join(const std::vector<std::u16string>& parts) {
    std::u16string out;
    for (const auto& p : parts) {
        if (p.empty()) continue;
        if (!out.empty()) out += u"/";
        out += p;
    }
    return out;
}

bool AllDigits(const std::u16string& s) {
    if (s.empty() || s.size() > 3) return false;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return false;
    }
    return true;
}

// A TCON field after TagLib split the "(n)" references of v2.3 into their
// own fields: a number names an ID3v1 genre, RX and CR are the two
// keywords, anything else is a genre name as written.
std::u16string ResolveGenre(const std::u16string& field) {
    if (AllDigits(field)) {
        int n = 0;
        for (char16_t c : field) n = n * 10 + (c - u'0');
        const TagLib::String name = TagLib::ID3v1::genre(n);
        if (!name.isEmpty()) return ToUtf16(name);
        return field;
    }
    if (field == u"RX") return u"Remix";
    if (field == u"CR") return u"Cover";
    // A v2.4 writer may still put the v2.3 form "(17)" into a field.
    if (field.size() >= 3 && field.front() == u'(' && field.back() == u')') {
        const std::u16string inner = field.substr(1, field.size() - 2);
        if (AllDigits(inner)) return ResolveGenre(inner);
    }
    return field;
}

std::u16string TextOf(const TagLib::ID3v2::Tag& tag, const char* id, bool genre = false) {
    const TagLib::ID3v2::FrameList& frames = tag.frameList(id);
    for (const TagLib::ID3v2::Frame* frame : frames) {
        const auto* text = dynamic_cast<const TagLib::ID3v2::TextIdentificationFrame*>(frame);
        if (text == nullptr) continue;
        std::vector<std::u16string> parts;
        const TagLib::StringList fields = text->fieldList();
        for (const TagLib::String& f : fields) {
            std::u16string value = ToUtf16(f);
            if (genre) value = ResolveGenre(value);
            bool seen = false;
            for (const auto& p : parts) seen = seen || p == value;
            if (!seen) parts.push_back(std::move(value));
        }
        std::u16string joined = Join(parts);
        if (!joined.empty()) return joined;
    }
    return {};
}

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }

bool SameNoCase(const std::u16string& a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

// The value of the first user text frame (TXXX) whose description is one
// of names (without regard to case). Writers put the fields ID3 has no
// frame for there, and some put the ones it has ("comment",
// "compilation").
std::u16string UserTextOf(const TagLib::ID3v2::Tag& tag, std::initializer_list<std::u16string_view> names) {
    for (const TagLib::ID3v2::Frame* frame : tag.frameList("TXXX")) {
        const auto* user = dynamic_cast<const TagLib::ID3v2::UserTextIdentificationFrame*>(frame);
        if (user == nullptr) continue;
        const std::u16string description = ToUtf16(user->description());
        bool wanted = false;
        for (std::u16string_view name : names) wanted = wanted || SameNoCase(description, name);
        if (!wanted) continue;
        // The first field is the description itself.
        const TagLib::StringList fields = user->fieldList();
        std::vector<std::u16string> parts;
        bool first = true;
        for (const TagLib::String& f : fields) {
            if (first) {
                first = false;
                continue;
            }
            parts.push_back(ToUtf16(f));
        }
        std::u16string joined = Join(parts);
        if (!joined.empty()) return joined;
    }
    return {};
}

// Comment: the one without a description first, as players show it; the
// player-private COMM frames ("iTunNORM" and the like) never. A tag
// without one may keep it in a user text frame named "comment".
std::u16string CommentOf(const TagLib::ID3v2::Tag& tag) {
    std::u16string fallback;
    for (const TagLib::ID3v2::Frame* frame : tag.frameList("COMM")) {
        const auto* comment = dynamic_cast<const TagLib::ID3v2::CommentsFrame*>(frame);
        if (comment == nullptr) continue;
        const std::u16string description = ToUtf16(comment->description());
        if (description.compare(0, 4, u"iTun") == 0) continue;
        std::u16string text = ToUtf16(comment->text());
        if (text.empty()) continue;
        if (description.empty()) return text;
        if (fallback.empty()) fallback = std::move(text);
    }
    if (fallback.empty()) fallback = UserTextOf(tag, {u"comment"});
    return fallback;
}

// Rating: the first POPM frame's rating byte, 1 (worst) to 255 (best), as
// decimal text; 0 means "unknown" and gives no rating.
std::u16string RatingOf(const TagLib::ID3v2::Tag& tag) {
    for (const TagLib::ID3v2::Frame* frame : tag.frameList("POPM")) {
        const auto* popm = dynamic_cast<const TagLib::ID3v2::PopularimeterFrame*>(frame);
        if (popm == nullptr) continue;
        const int rating = popm->rating();
        if (rating <= 0 || rating > 255) continue;
        std::u16string out;
        for (char c : std::to_string(rating)) out.push_back(static_cast<char16_t>(c));
        return out;
    }
    return {};
}

// Year: TDRC, which TagLib also fills from the TYER (v2.3) and TYE (v2.2)
// frames. A recording time "2019-04-01T10:00" gives its year.
std::u16string YearOf(const TagLib::ID3v2::Tag& tag) {
    std::u16string text = TextOf(tag, "TDRC");
    if (text.empty()) text = TextOf(tag, "TYER");
    if (text.size() > 4 && text[0] >= u'0' && text[0] <= u'9' && text[1] >= u'0' && text[1] <= u'9' &&
        text[2] >= u'0' && text[2] <= u'9' && text[3] >= u'0' && text[3] <= u'9' &&
        (text[4] == u'-' || text[4] == u'T' || text[4] == u' ' || text[4] == u'/')) {
        text.resize(4);
    }
    return text;
}

// Date as stored: TDRC, which TagLib builds for v2.3 tags from TYER, TDAT
// (day and month) and TIME; a TYER frame that TagLib left alone otherwise.
std::u16string DateOf(const TagLib::ID3v2::Tag& tag) {
    std::u16string text = TextOf(tag, "TDRC");
    return text.empty() ? TextOf(tag, "TYER") : text;
}

// Compilation: TCMP (or a user text frame named "COMPILATION", or "TCMP" as
// ffmpeg names it in v2.4 tags) holds a number, "1" for part of a
// compilation; answered as "1" or "0".
std::u16string CompilationOf(const TagLib::ID3v2::Tag& tag) {
    std::u16string text = TextOf(tag, "TCMP");
    if (text.empty()) text = UserTextOf(tag, {u"COMPILATION", u"TCMP"});
    if (text.empty()) return {};
    if (text == u"true" || text == u"TRUE") return u"1";
    bool digits = true, nonZero = false;
    for (char16_t c : text) {
        digits = digits && c >= u'0' && c <= u'9';
        nonZero = nonZero || (c >= u'1' && c <= u'9');
    }
    if (!digits) return {};
    return nonZero ? u"1" : u"0";
}

const uint8_t* Bytes(const TagLib::ByteVector& b) { return reinterpret_cast<const uint8_t*>(b.data()); }

// Undoes unsynchronisation: every FF 00 pair loses its 00.
TagLib::ByteVector Resynchronise(const TagLib::ByteVector& in) {
    const unsigned size = in.size();
    TagLib::ByteVector out(size, '\0');
    const auto* src = reinterpret_cast<const uint8_t*>(in.data());
    auto* dst = reinterpret_cast<uint8_t*>(out.data());
    unsigned n = 0;
    for (unsigned i = 0; i < size; ++i) {
        dst[n++] = src[i];
        if (src[i] == 0xFF && i + 1 < size && src[i + 1] == 0) ++i;
    }
    out.resize(n);
    return out;
}

bool IsReaderInterface(const ZanGuid& iid) {
    return SameGuid(iid, ZAN_IID_ID3TagReader) || SameGuid(iid, ZAN_IID_ID3TagReader2);
}

// The bytes the first maxFrames frames of a tag body take, by their
// headers (v2.2: 3-character identifier and 24-bit size; v2.3: 4
// characters, 32-bit size, 2 flag bytes; v2.4: the same with a syncsafe
// size). The whole body when it holds fewer, ends in padding, or has a
// frame header that cannot be followed: TagLib then reads it as it can.
size_t BytesOfFirstFrames(const uint8_t* body, size_t size, uint8_t major, size_t maxFrames) {
    const size_t header = major == 2 ? 6 : 10;
    size_t at = 0;
    for (size_t frames = 0; frames < maxFrames; ++frames) {
        if (at + header > size || body[at] == 0) return size;
        const uint8_t* h = body + at;
        uint64_t length = 0;
        if (major == 2) {
            length = (uint64_t{h[3]} << 16) | (uint64_t{h[4]} << 8) | h[5];
        } else if (major == 4) {
            if (((h[4] | h[5] | h[6] | h[7]) & 0x80) != 0) return size;
            length = zan::ReadSyncsafe28(h + 4);
        } else {
            length = (uint64_t{h[4]} << 24) | (uint64_t{h[5]} << 16) | (uint64_t{h[6]} << 8) | h[7];
        }
        if (length > size - at - header) return size;
        at += header + static_cast<size_t>(length);
    }
    return at;
}

class TagReader final : public ID3TagReader2, public ID3TagReaderInput {
public:
    uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) override {
        if (out == nullptr) return kInvalidArg;
        *out = nullptr;
        if (iid == nullptr) return kInvalidArg;
        if (SameGuid(*iid, ZAN_IID_ID3TagReaderInput)) {
            AddRef();
            *out = static_cast<ID3TagReaderInput*>(this);
            return kOk;
        }
        if (!IsReaderInterface(*iid) && !SameGuid(*iid, kIidUnknown)) return kNoInterface;
        AddRef();
        // One object, one table: the second version extends the first.
        *out = static_cast<ID3TagReader2*>(this);
        return kOk;
    }

    uint32_t ZAN_STDCALL AddRef() override { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    uint32_t ZAN_STDCALL Release() override {
        const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    uint32_t ZAN_STDCALL OpenFile(const zan_char* path) override {
        Clear();
        if (path == nullptr || path[0] == 0) return kFail;
        try {
            size_t n = 0;
            while (path[n] != 0) ++n;
            const auto stream = FileReadStream::Open(std::u16string(reinterpret_cast<const char16_t*>(path), n));
            return stream && ReadTag(*stream) ? kOk : kFail;
        } catch (...) {
            // Nothing may leave through the C boundary, not even bad_alloc.
            Clear();
            return kFail;
        }
    }

    uint32_t ZAN_STDCALL OpenReader(const ZanReader* reader) override {
        Clear();
        if (!zan::ReaderSource::Usable(reader)) return kFail;
        try {
            ReaderReadStream stream(*reader);
            return ReadTag(stream) ? kOk : kFail;
        } catch (...) {
            Clear();
            return kFail;
        }
    }

    uint32_t ZAN_STDCALL GetText(uint32_t index, zan_char* buffer, uint32_t bufferUnits) override {
        if (buffer == nullptr || bufferUnits == 0 || index >= kTextCount) return kInvalidArg;
        const std::u16string& text = texts_[index];
        if (text.empty()) {
            buffer[0] = 0;
            return kFail;
        }
        size_t n = text.size();
        if (n > bufferUnits - 1) {
            n = bufferUnits - 1;
            // Never leave half of a surrogate pair at the cut.
            if (n > 0 && text[n - 1] >= 0xD800 && text[n - 1] <= 0xDBFF) --n;
        }
        for (size_t i = 0; i < n; ++i) buffer[i] = static_cast<zan_char>(text[i]);
        buffer[n] = 0;
        return kOk;
    }

    uint32_t ZAN_STDCALL GetTextCount() override { return static_cast<uint32_t>(kTextCount); }

    uint32_t ZAN_STDCALL GetPicture(uint8_t* buffer, uint32_t bufferBytes, uint32_t* value) override {
        if (picture_.empty()) return 0;
        if (value != nullptr) *value = pictureType_;
        const auto size = static_cast<uint32_t>(picture_.size());
        if (buffer == nullptr) return size;
        const uint32_t n = bufferBytes < size ? bufferBytes : size;
        if (n > 0) std::memcpy(buffer, picture_.data(), n);
        return n;
    }

private:
    ~TagReader() = default;

    void Clear() {
        for (auto& t : texts_) t.clear();
        picture_.clear();
        picture_.shrink_to_fit();
        pictureType_ = 0;
    }

    // Reads the tag at the start of what file holds.
    bool ReadTag(TagLib::IOStream& file) {
        InstallSilentListener();

        TagLib::ByteVector header = file.readBlock(zan::Id3v2Header::kSize);
        if (header.size() != zan::Id3v2Header::kSize) return false;
        const std::optional<zan::Id3v2Header> parsed = zan::ParseId3v2Header(Bytes(header));
        if (!parsed || !parsed->WellFormed()) return false;
        const uint8_t major = parsed->major;
        uint32_t body = parsed->bodySize;
        if (body == 0) return false;
        // A length that does not fit TagLib's long (32 bits on Windows) is
        // given as its largest value, or by other streams as negative; then
        // only the fixed bound applies.
        const long length = file.length();
        if (length >= 0 && length <= 10) return false;
        if (length > 10 && static_cast<unsigned long>(length - 10) < body) body = static_cast<uint32_t>(length - 10);
        if (body > kMaxTagBytes) body = kMaxTagBytes;

        TagLib::ByteVector data = file.readBlock(body);
        if (data.isEmpty()) return false;
        uint8_t flags = parsed->flags;
        // v2.2 and v2.3 unsynchronise the whole body, extended header
        // included; undo it here so the extended header can be found.
        // v2.4 unsynchronises frame by frame, which TagLib undoes itself.
        if (major <= 3 && (flags & zan::Id3v2Header::kUnsynchronised)) {
            data = Resynchronise(data);
            flags &= static_cast<uint8_t>(~zan::Id3v2Header::kUnsynchronised);
        }
        if (flags & zan::Id3v2Header::kExtendedHeader) {
            // v2.2 used this bit for a compression scheme that was never
            // defined; such a tag cannot be read.
            if (major == 2 || data.size() < 4) return false;
            uint64_t skip;
            if (major == 3) {
                // Plain 32-bit size of the rest of the extended header (6 or 10).
                skip = 4 + ((static_cast<uint64_t>(static_cast<uint8_t>(data[0])) << 24) |
                            (static_cast<uint64_t>(static_cast<uint8_t>(data[1])) << 16) |
                            (static_cast<uint64_t>(static_cast<uint8_t>(data[2])) << 8) |
                            static_cast<uint64_t>(static_cast<uint8_t>(data[3])));
            } else {
                // Syncsafe size of the whole extended header; one whose
                // bytes are not syncsafe cannot be stepped over.
                const uint8_t* size = Bytes(data);
                if (((size[0] | size[1] | size[2] | size[3]) & 0x80) != 0) return false;
                skip = zan::ReadSyncsafe28(size);
                if (skip < 6) return false;
            }
            if (skip >= data.size()) return false;
            data = data.mid(static_cast<unsigned>(skip));
            flags &= static_cast<uint8_t>(~zan::Id3v2Header::kExtendedHeader);
        }
        // TagLib makes an object of every frame: a tag of millions of tiny
        // frames would cost hundreds of megabytes. The frames after the
        // first kMaxFrames are cut off.
        if (const size_t kept = BytesOfFirstFrames(Bytes(data), data.size(), major, kMaxFrames); kept < data.size()) {
            data.resize(static_cast<unsigned>(kept));
        }
        // The copy TagLib sees: the header with the flags left to it (the
        // v2.4 unsynchronisation bit) and the size of what was kept plus the
        // padding, no footer (it is not copied), then the frames.
        flags &= static_cast<uint8_t>(~zan::Id3v2Header::kFooter);
        header[5] = static_cast<char>(flags);
        zan::WriteSyncsafe28(reinterpret_cast<uint8_t*>(header.data()) + 6, data.size() + kPaddingBytes);
        TagLib::ByteVector copy = header;
        copy.append(data);
        copy.append(TagLib::ByteVector(kPaddingBytes, '\0'));
        data.clear();

        TagLib::ByteVectorStream stream(copy);
        MemoryTagFile memory(&stream);
        TagLib::ID3v2::Tag tag(&memory, 0, TagLib::ID3v2::FrameFactory::instance());

        texts_[kTitle] = TextOf(tag, "TIT2");
        texts_[kAlbum] = TextOf(tag, "TALB");
        texts_[kArtist] = TextOf(tag, "TPE1");
        if (texts_[kArtist].empty()) texts_[kArtist] = TextOf(tag, "TPE2");
        texts_[kGenre] = TextOf(tag, "TCON", true);
        texts_[kComment] = CommentOf(tag);
        texts_[kCopyright] = TextOf(tag, "TCOP");
        texts_[kRating] = RatingOf(tag);
        texts_[kYear] = YearOf(tag);
        texts_[kTrack] = TextOf(tag, "TRCK");
        texts_[kDisc] = TextOf(tag, "TPOS");
        texts_[kAlbumArtist] = TextOf(tag, "TPE2");
        if (texts_[kAlbumArtist].empty()) texts_[kAlbumArtist] = UserTextOf(tag, {u"ALBUM ARTIST", u"ALBUMARTIST"});
        texts_[kComposer] = TextOf(tag, "TCOM");
        texts_[kDate] = DateOf(tag);
        texts_[kEncoder] = TextOf(tag, "TSSE");
        if (texts_[kEncoder].empty()) texts_[kEncoder] = TextOf(tag, "TENC");
        texts_[kCompilation] = CompilationOf(tag);
        ReadPicture(tag);

        bool any = !picture_.empty();
        for (const auto& t : texts_) any = any || !t.empty();
        if (!any) Clear();
        return any;
    }

    // The front cover (type 3) when the tag has one, else the first picture
    // with data. TagLib turns the v2.2 PIC frame into APIC.
    void ReadPicture(const TagLib::ID3v2::Tag& tag) {
        const TagLib::ID3v2::AttachedPictureFrame* chosen = nullptr;
        for (const TagLib::ID3v2::Frame* frame : tag.frameList("APIC")) {
            const auto* pic = dynamic_cast<const TagLib::ID3v2::AttachedPictureFrame*>(frame);
            if (pic == nullptr || pic->picture().isEmpty()) continue;
            if (pic->type() == TagLib::ID3v2::AttachedPictureFrame::FrontCover) {
                chosen = pic;
                break;
            }
            if (chosen == nullptr) chosen = pic;
        }
        if (chosen == nullptr) return;
        const TagLib::ByteVector bytes = chosen->picture();
        picture_.assign(reinterpret_cast<const uint8_t*>(bytes.data()),
                        reinterpret_cast<const uint8_t*>(bytes.data()) + bytes.size());
        pictureType_ = static_cast<uint32_t>(chosen->type()) & 0xFF;
    }

    std::atomic<uint32_t> refs_{1};
    std::u16string texts_[kTextCount];
    std::vector<uint8_t> picture_;
    uint32_t pictureType_ = 0;
};

}  // namespace

extern "C" ZAN_ID3_EXPORT int32_t CreatePuxID3v2Parser(const ZanGuid* iid, void** out) {
    if (out == nullptr) return static_cast<int32_t>(kInvalidArg);
    *out = nullptr;
    if (iid == nullptr) return static_cast<int32_t>(kInvalidArg);
    if (!IsReaderInterface(*iid)) return static_cast<int32_t>(kNoInterface);
    ID3TagReader2* reader = new (std::nothrow) TagReader();
    if (reader == nullptr) return static_cast<int32_t>(kFail);
    *out = reader;
    return static_cast<int32_t>(kOk);
}
