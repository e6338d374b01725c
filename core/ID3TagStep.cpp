#include "core/ID3TagStep.h"

#include <string>
#include <vector>

#include "core/AttributeKeys.h"

namespace zan {
namespace {

// Text index of the component to the attribute it fills.
constexpr uint32_t kTextKeys[8] = {KeyTitle,       KeyAlbum,  KeyArtist, KeyGenre,
                                   KeyDescription, KeyRights, KeyRating, KeyYear};

}  // namespace

void RunID3PlugInStep(platform::ID3TagComponent& component, std::u16string_view path, AttributeStore& store,
                      TextPolicy policy) {
    if (!component.Load() || !component.OpenFile(path)) return;
    std::u16string text;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!component.GetText(i, &text, 1024)) continue;
        if (text.empty() && policy == TextPolicy::NonEmptyOnly) continue;
        store.SetString(kTextKeys[i], text);
    }
    uint32_t value = 0;
    const std::vector<uint8_t> picture = component.GetPicture(&value);
    if (!picture.empty()) {
        store.SetBlob(KeyPicture, picture.data(), static_cast<uint32_t>(picture.size()));
        store.SetU32(KeyPictureValue, value);
    }
}

}  // namespace zan
