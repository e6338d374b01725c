#include "parsers/mp4/Mp4Metadata.h"

#include <string>
#include <vector>

#include "core/AttributeKeys.h"
#include "core/FactRecorder.h"
#include "formats/Id3Genres.h"
#include "io/Readers.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan {
namespace {

// Box types of tags: "\xA9" followed by three letters.
constexpr uint32_t Tag(const char (&letters)[4]) {
    // Tag("nam") gives 0xA96E616D. The casts through uint8_t keep a negative char from spreading
    // its sign into the higher bytes.
    return 0xA9000000u | (static_cast<uint32_t>(static_cast<uint8_t>(letters[0])) << 16) |
           (static_cast<uint32_t>(static_cast<uint8_t>(letters[1])) << 8) | static_cast<uint8_t>(letters[2]);
}

constexpr uint32_t kDataTypeUtf8 = 1;
constexpr uint32_t kDataTypeUtf16 = 2;
constexpr uint32_t kDataTypeBinary = 0;
constexpr uint32_t kDataTypeInteger = 21;

// UTF-8 as it should be; bytes that are not UTF-8 (older QuickTime text)
// are read as Latin-1.
std::u16string DecodeText(const std::vector<uint8_t>& bytes) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    // Text ends at the first NUL, so padding after it is neither stored nor checked as UTF-8.
    const size_t nul = text.find('\0');
    if (nul != std::string_view::npos) text = text.substr(0, nul);
    bool valid = true;
    std::u16string out = Utf8ToUtf16(text, &valid);
    return valid ? out : Latin1ToUtf16(text);
}

std::u16string DecodeUtf16BE(const std::vector<uint8_t>& bytes) {
    std::u16string out;
    // Bytes 00 41 00 42 give "AB"; an odd last byte is ignored and a zero unit ends the text.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t c = static_cast<char16_t>((bytes[i] << 8) | bytes[i + 1]);
        if (c == 0) break;
        out.push_back(c);
    }
    return out;
}

}  // namespace

// Returns 0 for a type that is not a known tag, which callers take as "skip".
uint32_t Mp4Metadata::TextKey(uint32_t type) {
    switch (type) {
        case Tag("nam"): return KeyTitle;
        case Tag("ART"): return KeyArtist;
        case Tag("alb"): return KeyAlbum;
        case Tag("gen"):
        case FourCC("gnre"): return KeyGenre;
        case Tag("day"): return KeyYear;
        case Tag("cmt"): return KeyDescription;
        case Tag("cpy"):
        case FourCC("cprt"): return KeyRights;
        default: return 0;
    }
}

bool Mp4Metadata::IsFactTag(uint32_t type) {
    switch (type) {
        case FourCC("aART"):
        case Tag("wrt"):
        case Tag("day"):
        case Tag("cmt"):
        case Tag("too"):
        case Tag("swr"):
        case Tag("xyz"):
        case FourCC("trkn"):
        case FourCC("disk"):
        case FourCC("cpil"): return true;
        default: return false;
    }
}

// The fact a text tag gives; the original key is set apart (TextKey).
void Mp4Metadata::TextFact(uint32_t type, const std::u16string& text) {
    FactRecorder facts(ctx_.attributes);
    switch (type) {
        case FourCC("aART"): facts.Text(KeyAlbumArtist, text); break;
        case Tag("wrt"): facts.Text(KeyComposer, text); break;
        case Tag("day"): facts.Text(KeyDate, text); break;
        case Tag("cmt"): facts.Text(KeyComment, text); break;
        case Tag("too"):  // the encoding tool of the tag list
        case Tag("swr"):  // QuickTime user data: the software that wrote the file
            facts.Text(KeyEncoder, text);
            break;
        case Tag("xyz"):
            // The first position given wins (a loci box may give one too).
            if (ctx_.attributes.FindValue(KeyLocation) == nullptr) facts.LocationText(text);
            break;
        default: break;
    }
}

// "trkn" and "disk": reserved (2), number (2), total (2).
void Mp4Metadata::NumberPair(uint32_t type, ByteView data) {
    data.BE16();
    const uint16_t number = data.BE16();
    const uint16_t total = data.BE16();
    if (data.RanOut()) return;
    FactRecorder facts(ctx_.attributes);
    if (type == FourCC("trkn")) {
        facts.TrackNumber(number, total);
    } else {
        facts.DiscNumber(number, total);
    }
}

// ISO files make "meta" a full box (version and flags first); QuickTime
// files may not. A payload whose first four bytes are followed by a box
// type of the handler has no version field.
bool Mp4Metadata::Meta(ByteView body) {
    // Reads ahead on a copy so that the position of the payload itself stays put. In a full box
    // the second word is the size of the first child, not its type, and the version word is then
    // consumed.
    ByteView peek = body;
    peek.BE32();
    if (peek.BE32() != FourCC("hdlr")) body.BE32();
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body.Rest(), [&](const BoxHeader& child, ByteView& payload) {
        return child.type == FourCC("ilst") ? ItemList(payload) : true;
    });
}

bool Mp4Metadata::ItemList(ByteView body) {
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        // Item reports no failure, so an unusable item does not keep the later ones from being
        // read.
        Item(child.type, payload);
        return true;
    });
}

// One item: its first "data" box decides.
void Mp4Metadata::Item(uint32_t type, ByteView& body) {
    const uint32_t key = type == FourCC("covr") ? KeyPicture : TextKey(type);
    const bool fact = IsFactTag(type);
    if (key == 0 && !fact) return;
    while (body.Left() >= 16) {
        const uint32_t size = body.BE32();
        const uint32_t boxType = body.BE32();
        if (size < 8) return;
        ByteView data = body.Child(size - 8);
        body.Seek(data.End());
        if (boxType != FourCC("data")) continue;
        const uint32_t dataType = data.BE32() & 0xFFFFFF;
        data.BE32();  // locale
        if (data.RanOut()) return;
        if (key == KeyPicture) {
            if (data.Left() == 0 || data.Left() > kMaxPictureBytes) return;
            const std::vector<uint8_t> picture = data.Bytes(static_cast<size_t>(data.Left()));
            if (!picture.empty()) ctx_.attributes.SetBlob(KeyPicture, picture.data(), static_cast<uint32_t>(picture.size()));
            return;
        }
        if (type == FourCC("trkn") || type == FourCC("disk")) {
            if (dataType == kDataTypeBinary || dataType == kDataTypeInteger) NumberPair(type, data);
            return;
        }
        if (type == FourCC("cpil")) {
            const uint8_t flag = data.U8();
            if ((dataType == kDataTypeInteger || dataType == kDataTypeBinary) && !data.RanOut()) {
                FactRecorder(ctx_.attributes).Compilation(flag != 0);
            }
            return;
        }
        if (type == FourCC("gnre") || (dataType == kDataTypeBinary && key == KeyGenre)) {
            // An ID3v1 genre number plus one.
            const uint16_t number = data.BE16();
            if (number == 0 || data.RanOut()) return;
            if (const char16_t* name = GenreName(number - 1u)) ctx_.attributes.SetString(KeyGenre, name);
            return;
        }
        const size_t take = static_cast<size_t>(std::min<uint64_t>(data.Left(), kMaxTextBytes));
        const std::vector<uint8_t> bytes = data.Bytes(take);
        if (dataType != kDataTypeUtf8 && dataType != kDataTypeUtf16) return;
        const std::u16string text = dataType == kDataTypeUtf8 ? DecodeText(bytes) : DecodeUtf16BE(bytes);
        if (key != 0) ctx_.attributes.SetString(key, text);
        if (fact) TextFact(type, text);
        return;
    }
}

void Mp4Metadata::UserDataText(uint32_t type, ByteView& body) {
    const uint32_t key = TextKey(type);
    const bool fact = IsFactTag(type) && type != FourCC("trkn") && type != FourCC("disk") && type != FourCC("cpil");
    if (key == 0 && !fact) return;
    const uint16_t length = body.BE16();
    body.BE16();  // language
    if (length == 0 || body.RanOut()) return;
    const std::vector<uint8_t> text = body.Bytes(std::min<size_t>(length, static_cast<size_t>(body.Left())));
    if (key == KeyGenre && text.empty()) return;
    const std::u16string decoded = DecodeText(text);
    if (key != 0) ctx_.attributes.SetString(key, decoded);
    if (fact) TextFact(type, decoded);
}

void Mp4Metadata::LocationBox(ByteView body) {
    if (ctx_.attributes.FindValue(KeyLocation) != nullptr) return;
    body.BE32();  // version and flags
    body.BE16();  // pad bit and packed language
    // The name (UTF-8 up to its NUL, or UTF-16 after a byte-order mark up
    // to a NUL of two bytes), the role, then the three positions.
    constexpr size_t kMaxLocationBytes = 4096;
    const std::vector<uint8_t> rest = body.Bytes(static_cast<size_t>(std::min<uint64_t>(body.Left(), kMaxLocationBytes)));
    const bool utf16 = rest.size() >= 2 && rest[0] == 0xFE && rest[1] == 0xFF;
    size_t at = utf16 ? 2 : 0;
    while (at < rest.size()) {
        const bool end = utf16 ? at + 1 < rest.size() && rest[at] == 0 && rest[at + 1] == 0 : rest[at] == 0;
        at += utf16 ? 2 : 1;
        if (end) break;
    }
    at += 1;  // role
    if (at > rest.size() || rest.size() - at < 12) return;
    const auto longitude = static_cast<int32_t>(LoadBE32(rest.data() + at));
    const auto latitude = static_cast<int32_t>(LoadBE32(rest.data() + at + 4));
    const auto altitude = static_cast<int32_t>(LoadBE32(rest.data() + at + 8));
    const double metres = altitude / 65536.0;
    FactRecorder(ctx_.attributes).Location(latitude / 65536.0, longitude / 65536.0, &metres);
}

void Mp4Metadata::Copyright(ByteView body) {
    body.BE32();  // version and flags
    body.BE16();  // pad bit and packed language
    if (body.RanOut() || body.Left() == 0) return;
    const std::vector<uint8_t> text = body.Bytes(static_cast<size_t>(std::min<uint64_t>(body.Left(), kMaxTextBytes)));
    // UTF-16 text starts with its byte-order mark.
    if (text.size() >= 2 && text[0] == 0xFE && text[1] == 0xFF) {
        // The two bytes of the mark are left out of the text. Without the mark the bytes are
        // decoded as UTF-8 or Latin-1.
        ctx_.attributes.SetString(KeyRights, DecodeUtf16BE(std::vector<uint8_t>(text.begin() + 2, text.end())));
    } else {
        ctx_.attributes.SetString(KeyRights, DecodeText(text));
    }
}

}  // namespace zan
