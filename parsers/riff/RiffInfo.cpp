#include "parsers/riff/RiffInfo.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/AttributeKeys.h"
#include "core/FactRecorder.h"
#include "formats/RiffChunk.h"
#include "platform/Platform.h"

namespace zan {
namespace {

// Sub-chunks of one INFO list looked at; writers put a dozen.
constexpr uint32_t kMaxInfoTags = 256;

// Single-byte text up to its terminator (or the end of the chunk), from
// the ANSI code page.
std::u16string TextOf(const uint8_t* data, size_t got) {
    if (got == 0) return {};  // data may be null then
    const void* nul = std::memchr(data, 0, got);
    const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : got;
    return platform::AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(data), length));
}

void RecordFact(TagField fact, std::u16string_view text, AttributeStore& attributes) {
    FactRecorder facts(attributes);
    switch (fact) {
        case TagField::Comment: facts.Text(KeyComment, text); break;
        case TagField::Date: facts.Text(KeyDate, text); break;
        case TagField::Encoder: facts.Text(KeyEncoder, text); break;
        case TagField::Composer: facts.Text(KeyComposer, text); break;
        case TagField::TrackNumber: facts.TrackNumberText(text); break;
        default: break;
    }
}

}  // namespace

void ApplyRiffInfoTag(const RiffInfoTag& tag, const uint8_t* data, size_t got, AttributeStore& attributes,
                      bool raw) {
    switch (tag.value) {
        case RiffInfoValue::Text: {
            if (got == 0) return;
            const std::u16string text = TextOf(data, got);
            if (tag.key != 0) attributes.SetString(tag.key, text);
            RecordFact(tag.fact, text, attributes);
            break;
        }
        case RiffInfoValue::Bytes:
            if (raw) attributes.SetBlob(tag.key, data, static_cast<uint32_t>(got));
            if (tag.fact != TagField::None && got > 0) RecordFact(tag.fact, TextOf(data, got), attributes);
            break;
        case RiffInfoValue::SignedPair:
            attributes.SetU16(tag.key, RiffInfoSignedPair(data, got));
            break;
    }
}

void ReadRiffInfoTexts(ByteView list, uint32_t maxTagSize, AttributeStore& attributes) {
    for (uint32_t tags = 0; tags < kMaxInfoTags && list.Left() >= 8; ++tags) {
        const uint32_t id = list.BE32();
        const uint32_t size = list.LE32();
        ByteView chunk = list.Child(RiffPaddedSize(size));
        const RiffInfoTag* tag = FindRiffInfoTag(id);
        const bool wanted = tag != nullptr && (tag->value == RiffInfoValue::Text || tag->fact != TagField::None);
        if (size > 0 && size <= maxTagSize && wanted) {
            // As far as the file holds the tag.
            std::vector<uint8_t> text(static_cast<size_t>(chunk.Size()));
            const size_t got = chunk.ReadSome(text.data(), text.size());
            ApplyRiffInfoTag(*tag, text.data(), got, attributes, /*raw=*/false);
        }
        list.Seek(chunk.End());
    }
}

}  // namespace zan
