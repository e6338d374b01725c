#include "parsers/asf/AsfText.h"

#include "core/AttributeKeys.h"
#include "parsers/asf/AsfObjects.h"

namespace zan::asf {

// Content Description body: five u16 byte lengths (title, author,
// copyright, description, rating), then the five UTF-16LE strings.
void ReadContentDescription(ByteView& body, AttributeStore& attributes) {
    constexpr uint32_t kKeys[5] = {KeyTitle, KeyArtist, KeyRights, KeyDescription, KeyRating};
    uint16_t lengths[5];
    for (uint16_t& length : lengths) length = body.LE16();
    for (int i = 0; i < 5; ++i) attributes.SetString(kKeys[i], ReadUtf16(body, lengths[i]));
}

std::u16string ValueText(const NamedValue& value) { return ReadUtf16(value.value, value.value.Left()); }

}  // namespace zan::asf
