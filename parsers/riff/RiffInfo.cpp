#include "parsers/riff/RiffInfo.h"

#include <cstring>
#include <string_view>
#include <vector>

#include "core/AttributeKeys.h"
#include "formats/RiffChunk.h"
#include "io/Readers.h"
#include "platform/Platform.h"

namespace zan {
namespace {

// Sub-chunks of one INFO list looked at; writers put a dozen.
constexpr uint32_t kMaxInfoTags = 256;

}  // namespace

uint32_t RiffInfoTextKey(uint32_t id) {
    switch (id) {
        case FourCC("INAM"): return KeyTitle;
        case FourCC("IART"): return KeyArtist;
        case FourCC("IGNR"): return KeyGenre;
        case FourCC("IPRD"): return KeyAlbum;
        case FourCC("ICOP"): return KeyRights;
        case FourCC("ICMT"): return KeyDescription;
        case FourCC("ICRD"): return KeyYear;
        default: return 0;
    }
}

bool ApplyRiffInfoText(uint32_t id, const uint8_t* data, size_t got, AttributeStore& attributes) {
    const uint32_t key = RiffInfoTextKey(id);
    if (key == 0) return false;
    if (got == 0) return true;
    // The text ends at its terminator or at the end of the chunk.
    const void* nul = std::memchr(data, 0, got);
    const size_t length = nul != nullptr ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - data) : got;
    attributes.SetString(key, platform::AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(data), length)));
    return true;
}

void ReadRiffInfoList(ByteView list, uint32_t maxTagSize, AttributeStore& attributes) {
    for (uint32_t tags = 0; tags < kMaxInfoTags && list.Left() >= 8; ++tags) {
        const uint32_t id = list.BE32();
        const uint32_t size = list.LE32();
        ByteView tag = list.Child(RiffPaddedSize(size));
        if (size > 0 && size <= maxTagSize && RiffInfoTextKey(id) != 0) {
            // As far as the file holds the tag.
            std::vector<uint8_t> text(static_cast<size_t>(tag.Size()));
            const size_t got = tag.ReadSome(text.data(), text.size());
            ApplyRiffInfoText(id, text.data(), got, attributes);
        }
        list.Seek(tag.End());
    }
}

}  // namespace zan
