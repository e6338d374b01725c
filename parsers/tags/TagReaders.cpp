#include "parsers/tags/TagReaders.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "formats/ApeTag.h"
#include "formats/Base64.h"
#include "formats/FlacPicture.h"
#include "formats/Id3v2Frames.h"
#include "core/AttributeKeys.h"
#include "formats/VorbisComment.h"
#include "parsers/audio/Id3Tags.h"
#include "platform/Text.h"

namespace zan {
namespace {

constexpr uint32_t kId3HeaderSize = 10;
constexpr uint32_t kId3FooterFlag = 0x10;
constexpr int kMaxLeadingTags = 8;

struct FrameField {
    char id[5];
    TagField field;
};

// The ID3v2 text frames read, by their v2.3/v2.4 names (v2.2 names come
// mapped to these).
constexpr FrameField kTextFrames[] = {
    {"TIT2", TagField::Title},       {"TPE1", TagField::Artist},   {"TALB", TagField::Album},
    {"TCON", TagField::Genre},       {"TYER", TagField::Date},     {"TDRC", TagField::Date},
    {"TRCK", TagField::TrackNumber}, {"TPOS", TagField::DiscNumber}, {"TPE2", TagField::AlbumArtist},
    {"TCOM", TagField::Composer},    {"TCOP", TagField::Copyright}, {"TENC", TagField::Encoder},
    {"TSSE", TagField::Encoder},     {"TCMP", TagField::Compilation},
};

TagField TextFrameField(const char* id) {
    for (const FrameField& row : kTextFrames) {
        if (std::memcmp(row.id, id, 4) == 0) return row.field;
    }
    return TagField::None;
}

void WriteId3Text(TagField field, std::span<const uint8_t> body, TagWriter& tags) {
    // The genre key turns "(17)" into the genre's name.
    const uint32_t key = field == TagField::Genre ? KeyGenre : KeyTitle;
    if (auto text = DecodeId3TextValue(key, body)) tags.Set(field, *text);
}

void WriteId3Frames(uint8_t major, uint8_t flags, std::vector<uint8_t>& body, TagWriter& tags) {
    for (const Id3v2Frame& frame : Id3v2FramesOf(major, flags, body)) {
        if (std::memcmp(frame.id, "APIC", 4) == 0) {
            if (auto picture = ParseId3Picture(frame.body, major)) tags.Picture(picture->data, picture->type);
        } else if (std::memcmp(frame.id, "COMM", 4) == 0) {
            const std::vector<uint8_t> text = Id3CommentText(frame.body);
            if (!text.empty()) WriteId3Text(TagField::Comment, text, tags);
        } else if (const TagField field = TextFrameField(frame.id); field != TagField::None) {
            WriteId3Text(field, frame.body, tags);
        }
    }
}

}  // namespace

void WriteVorbisComments(std::span<const uint8_t> block, TagWriter& tags) {
    const auto comments = ParseVorbisComments(block);
    if (!comments) return;
    for (const VorbisCommentField& f : comments->fields) {
        if (IsVorbisPictureName(f.name)) {
            WriteVorbisCommentPicture(f.value, tags);
        } else {
            tags.SetNamedUtf8(f.name, f.value);
        }
    }
}

bool IsVorbisPictureName(std::string_view name) {
    constexpr std::string_view kName = "METADATA_BLOCK_PICTURE";
    if (name.size() != kName.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i] >= 'a' && name[i] <= 'z' ? static_cast<char>(name[i] - 'a' + 'A') : name[i];
        if (c != kName[i]) return false;
    }
    return true;
}

void WriteVorbisCommentPicture(std::string_view base64, TagWriter& tags) {
    // The picture type is the block's first field: decode those 4 bytes
    // (6 characters) first, and the whole block only when it is wanted.
    const auto head = DecodeBase64(base64.substr(0, 8), 4);
    if (!head || head->size() < 4) return;
    const uint32_t type = (uint32_t{(*head)[0]} << 24) | (uint32_t{(*head)[1]} << 16) | (uint32_t{(*head)[2]} << 8) | (*head)[3];
    if (!tags.WantsPicture(type)) return;
    const auto block = DecodeBase64(base64, kMaxTagRead);
    if (!block) return;
    if (const auto picture = ParseFlacPicture(*block)) tags.Picture(picture->data, picture->type);
}

uint64_t ReadId3v2Tag(ByteView tag, TagWriter& tags) {
    uint8_t head[kId3HeaderSize];
    if (!tag.Read(head, sizeof head)) return 0;
    const auto header = ParseId3v2Header(head);
    if (!header) return 0;
    const uint64_t total = uint64_t{kId3HeaderSize} + header->bodySize +
                           ((header->flags & kId3FooterFlag) != 0 && header->major == 4 ? kId3HeaderSize : 0);
    std::vector<uint8_t> body = tag.Bytes(std::min<uint64_t>({header->bodySize, tag.Left(), kMaxTagRead}));
    WriteId3Frames(header->major, header->flags, body, tags);
    return total;
}

uint64_t ReadLeadingId3v2Tags(ByteView& file, TagWriter& tags) {
    for (int i = 0; i < kMaxLeadingTags && file.Has(kId3HeaderSize); ++i) {
        const uint64_t size = ReadId3v2Tag(file.Rest(), tags);
        if (size == 0) break;
        if (!file.Skip(size)) return file.End();
    }
    return file.Position();
}

uint64_t SkipLeadingId3v2Tags(ByteView& file) {
    for (int i = 0; i < kMaxLeadingTags && file.Has(kId3HeaderSize); ++i) {
        uint8_t head[kId3HeaderSize];
        const uint64_t start = file.Position();
        if (!file.Read(head, sizeof head)) break;
        const auto header = ParseId3v2Header(head);
        if (!header) {
            file.Seek(start);
            break;
        }
        const uint64_t footer = (header->flags & kId3FooterFlag) != 0 && header->major == 4 ? kId3HeaderSize : 0;
        if (!file.Skip(uint64_t{header->bodySize} + footer)) return file.End();
    }
    return file.Position();
}

uint64_t ReadTrailingTags(ByteView file, TagWriter& tags) {
    constexpr uint64_t kTail = ApeTagFooter::kSize + kId3v1Size;
    const uint64_t tailSize = std::min<uint64_t>(kTail, file.Size());
    file.Seek(file.End() - tailSize);
    uint8_t tail[kTail] = {};
    if (!file.Read(tail + (kTail - tailSize), static_cast<size_t>(tailSize))) return file.End();

    uint64_t tagsStart = file.End();
    const uint8_t* id3v1 = tail + ApeTagFooter::kSize;
    const bool hasId3v1 = tailSize >= kId3v1Size && std::memcmp(id3v1, "TAG", 3) == 0;
    if (hasId3v1) tagsStart -= kId3v1Size;

    // The APE footer ends where the ID3v1 tag (or the file) begins.
    const uint8_t* footerBytes = hasId3v1 ? tail : tail + kId3v1Size;
    const bool footerInView = tagsStart - file.Begin() >= ApeTagFooter::kSize;
    if (const auto footer = footerInView ? ParseApeTagFooter(footerBytes) : std::nullopt) {
        const uint64_t footerStart = tagsStart - ApeTagFooter::kSize;
        const uint32_t itemBytes = footer->ItemBytes();
        if (itemBytes <= footerStart - file.Begin()) {
            const uint64_t itemsStart = footerStart - itemBytes;
            file.Seek(itemsStart);
            const std::vector<uint8_t> items = file.Bytes(std::min<uint32_t>(itemBytes, kMaxTagRead));
            for (const ApeItem& item : ParseApeItems(items, footer->itemCount)) {
                if (item.IsText()) {
                    tags.SetNamedUtf8(item.key, item.FirstText());
                } else if (item.IsBinary() && item.key.size() > 10 && item.key.substr(0, 10) == "Cover Art ") {
                    const bool front = item.key == "Cover Art (Front)" || item.key == "Cover Art (front)";
                    tags.Picture(item.CoverBytes(), front ? kFrontCover : 0);
                }
            }
            const uint64_t headerBytes = footer->TagBytes() - footer->size;
            tagsStart = itemsStart >= file.Begin() + headerBytes ? itemsStart - headerBytes : itemsStart;
        }
    }
    if (hasId3v1) {
        // Through a scratch store: ReadId3v1 sets every field it has.
        AttributeStore v1;
        ReadId3v1(std::span<const uint8_t, kId3v1Size>(id3v1, kId3v1Size), v1);
        auto copy = [&](uint32_t key, TagField field) {
            uint32_t type = 0, size = 0;
            void* data = nullptr;
            if (v1.GetItem(key, &type, &data, &size) == 0 && type == ZAN_ATTR_STRING) {
                tags.Set(field, std::u16string_view(static_cast<const char16_t*>(data), size));
            }
        };
        copy(KeyTitle, TagField::Title);
        copy(KeyArtist, TagField::Artist);
        copy(KeyAlbum, TagField::Album);
        copy(KeyYear, TagField::Date);
        copy(KeyDescription, TagField::Comment);
        copy(KeyGenre, TagField::Genre);
        if (const uint32_t track = Id3v1TrackNumber(std::span<const uint8_t, kId3v1Size>(id3v1, kId3v1Size))) {
            const std::string digits = std::to_string(track);
            tags.SetUtf8(TagField::TrackNumber, digits);
        }
    }
    return tagsStart;
}

uint64_t ReadFileTags(SourceHandle& src, uint64_t audioStart, TagWriter& tags) {
    if (audioStart > 0) {
        ByteView head(src, 0, audioStart);
        ReadLeadingId3v2Tags(head, tags);
    }
    return ReadTrailingTags(ByteView(src, audioStart, src.GetSize()), tags);
}

}  // namespace zan
