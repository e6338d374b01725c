#include "parsers/riff/RiffInfo.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "formats/RiffChunk.h"
#include "platform/Platform.h"

namespace zan {
namespace {

// Sub-chunks of one INFO list looked at; writers put a dozen.
constexpr uint32_t kMaxInfoTags = 256;

}  // namespace

void ApplyRiffInfoTag(const RiffInfoTag& tag, const uint8_t* data, size_t got, AttributeStore& attributes) {
    switch (tag.value) {
        case RiffInfoValue::Text: {
            if (got == 0) return;
            // The text ends at its terminator or at the end of the chunk.
            const void* nul = std::memchr(data, 0, got);
            const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : got;
            attributes.SetString(tag.key,
                                 platform::AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(data), length)));
            break;
        }
        case RiffInfoValue::Bytes:
            attributes.SetBlob(tag.key, data, static_cast<uint32_t>(got));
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
        if (size > 0 && size <= maxTagSize && tag != nullptr && tag->value == RiffInfoValue::Text) {
            // As far as the file holds the tag.
            std::vector<uint8_t> text(static_cast<size_t>(chunk.Size()));
            const size_t got = chunk.ReadSome(text.data(), text.size());
            ApplyRiffInfoTag(*tag, text.data(), got, attributes);
        }
        list.Seek(chunk.End());
    }
}

}  // namespace zan
