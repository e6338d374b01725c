#include "parsers/audio/Id3Tags.h"

#include <cstring>
#include <vector>

#include "core/AttributeKeys.h"
#include "formats/Id3v2Frames.h"
#include "io/Readers.h"
#include "parsers/tags/TagReaders.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan {
namespace {

// The text frames read from ID3v2 tags and the keys they fill. Every other
// frame is stepped over.
struct FrameKey {
    // Four characters and the NUL of the string literal; only the four are compared.
    char id[5];
    uint32_t key;
};
// A frame added here must have an id starting with "T", which ReadId3v2Frames also checks, and a
// body made of an encoding byte and text.
constexpr FrameKey kTextFrames[] = {
    {"TIT2", KeyTitle},
    {"TPE1", KeyArtist},
    {"TCON", KeyGenre},
    {"TALB", KeyAlbum},
};

uint32_t FrameKeyOf(const char* id) {
    for (const FrameKey& row : kTextFrames) {
        if (std::memcmp(row.id, id, 4) == 0) return row.key;
    }
    return 0;
}

// Bytes up to the first NUL (or all of them).
std::string_view UpToNul(std::span<const uint8_t> bytes) {
    // A fixed-width field that is filled completely has no NUL, so the search is bounded by the
    // span. The view returned points into the caller's bytes and must not outlive them.
    const void* nul = std::memchr(bytes.data(), 0, bytes.size());
    const size_t n = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - bytes.data()) : bytes.size();
    return {reinterpret_cast<const char*>(bytes.data()), n};
}

// UTF-16 units up to a NUL unit or the end, in the byte order that the
// byte-order mark gave.
std::u16string Utf16UpToNul(std::span<const uint8_t> bytes, bool bigEndian) {
    std::u16string text;
    // An odd byte left at the end is dropped, since a unit needs two.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const char16_t unit = bigEndian ? LoadBE16(bytes.data() + i) : LoadLE16(bytes.data() + i);
        if (unit == 0) break;
        text.push_back(unit);
    }
    return text;
}

// The decimal number right after the first "(" of a genre text such as
// "(17)" or "(17)Rock"; 0 when no digit follows. Only called when a ")"
// follows the "(".
uint32_t NumberAfterParen(std::u16string_view text, size_t paren) {
    uint32_t n = 0;
    // For "(17)Rock" n becomes 1, then 17, and the ")" stops the loop. The early break keeps n at
    // 9,999,999 or less, so a long run of digits cannot wrap round to a valid genre number.
    for (size_t i = paren + 1; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i) {
        n = n * 10 + static_cast<uint32_t>(text[i] - u'0');
        if (n >= 1000000) break;  // far past the table already
    }
    return n;
}

}  // namespace

std::optional<std::u16string> DecodeId3TextValue(uint32_t key, std::span<const uint8_t> body) {
    if (body.empty()) return std::nullopt;
    const uint8_t encoding = body[0];
    const std::span<const uint8_t> rest = body.subspan(1);
    std::u16string text;
    if (encoding == 0) {
        text = platform::AnsiToUtf16(UpToNul(rest));
    } else if (encoding == 3) {
        // ID3v2.4 UTF-8.
        text = Utf8ToUtf16(UpToNul(rest));
    } else {
        // UTF-16 with a byte-order mark; writers sometimes put stray bytes
        // before it, so the mark is searched for.
        size_t i = 0;
        // The search moves one byte at a time, so a mark at an odd offset is found too: in 00 FF
        // FE 41 00 it is at offset 1, and the text after it is "A".
        while (i + 1 < rest.size() && !((rest[i] == 0xFF && rest[i + 1] == 0xFE) || (rest[i] == 0xFE && rest[i + 1] == 0xFF))) {
            ++i;
        }
        // No mark was found, or fewer than two bytes follow the encoding byte. Without a mark the
        // byte order is unknown.
        if (i + 1 >= rest.size()) return std::nullopt;
        const bool bigEndian = rest[i] == 0xFE;
        text = Utf16UpToNul(rest.subspan(i + 2), bigEndian);
    }
    if (key == KeyGenre) {
        const size_t open = text.find(u'(');
        if (open != std::u16string::npos && text.find(u')', open + 1) != std::u16string::npos) {
            // A number outside the table leaves the text as it was, so "(200)" is kept literally,
            // while "(17)" becomes "Rock".
            if (const char16_t* name = GenreName(NumberAfterParen(text, open))) text = name;
        }
    }
    return text;
}

void DecodeId3Text(AttributeStore& attributes, uint32_t key, std::span<const uint8_t> body) {
    if (auto text = DecodeId3TextValue(key, body)) attributes.SetString(key, *text);
}

void ReadId3v2Frames(ByteView body, const Id3v2Header& header, AttributeStore& attributes) {
    const uint32_t version = static_cast<uint32_t>(header.major) | (static_cast<uint32_t>(header.revision) << 8);
    if (version < 3 || header.bodySize <= 10) return;
    // Frame sizes are syncsafe in v2.4; every other version that passes
    // (2.2 with a revision, 5 and later) is walked with the v2.3 layout.
    const uint8_t layout = header.major == 4 ? 4 : 3;
    ForEachId3v2Frame(
        layout, header.flags, body, kMaxTagRead, [](const char* id) { return FrameKeyOf(id) != 0; },
        [&](const Id3v2Frame& frame) { DecodeId3Text(attributes, FrameKeyOf(frame.id), frame.body); });
}

bool ReadId3v1(std::span<const uint8_t, kId3v1Size> tag, AttributeStore& attributes) {
    if (tag[0] != 'T' || tag[1] != 'A' || tag[2] != 'G') return false;
    // The fields have fixed offsets and widths and lie back to back after "TAG": 3 + 30 = 33, 33 +
    // 30 = 63, and so on up to the genre byte at 127.
    auto field = [&](size_t offset, size_t width) {
        return platform::AnsiToUtf16(UpToNul(std::span<const uint8_t>(tag.data() + offset, width)));
    };
    attributes.SetString(KeyTitle, field(3, 30));
    attributes.SetString(KeyArtist, field(33, 30));
    attributes.SetString(KeyAlbum, field(63, 30));
    attributes.SetString(KeyYear, field(93, 4));
    // The whole comment field: an ID3v1.1 track number in its last two
    // bytes is not read apart.
    attributes.SetString(KeyDescription, field(97, 30));
    // A byte outside the table, such as 255, sets no genre.
    if (const char16_t* genre = GenreName(tag[127])) attributes.SetString(KeyGenre, genre);
    return true;
}

uint32_t Id3v1TrackNumber(std::span<const uint8_t, kId3v1Size> tag) {
    constexpr size_t kZeroByte = 125, kTrackByte = 126;
    return tag[kZeroByte] == 0 ? tag[kTrackByte] : 0;
}


Id3v2Run WalkId3v2Tags(ByteView file, const std::function<void(ByteView body, const Id3v2Header&)>& onTag) {
    Id3v2Run run{file.Position(), true};
    // Every tag moves on by its 10-byte header at least.
    while (file.Left() >= Id3v2Header::kSize) {
        uint8_t head[Id3v2Header::kSize];
        if (!file.Read(head, sizeof head)) break;
        const auto tag = ParseId3v2Header(head);
        if (!tag) break;
        ByteView body = file.Take(tag->bodySize);
        if (file.RanOut()) {
            // The body cannot be read whole: the file is cut or the size is wrong.
            run = {file.End(), false};
            break;
        }
        if (onTag) onTag(body, *tag);
        run.end = body.End();
    }
    return run;
}

}  // namespace zan
