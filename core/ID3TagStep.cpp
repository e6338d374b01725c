/*
 * Copies what the tag component reads from one file into the attribute store, in three passes: the
 * eight basic texts under the caller's policy, the same component's further texts through
 * FactRecorder, then the picture. Load and Open must both succeed first; otherwise nothing is
 * written.
 */
#include "core/ID3TagStep.h"

#include <string>
#include <vector>

#include "core/AttributeKeys.h"
#include "core/FactRecorder.h"
#include "plugins/PuxID3Parser/ID3TagReader.h"

namespace zan {
namespace {

// Text index of the component to the attribute it fills.
constexpr uint32_t kTextKeys[8] = {KeyTitle,       KeyAlbum,  KeyArtist, KeyGenre,
                                   KeyDescription, KeyRights, KeyRating, KeyYear};
// Same index as KeyDescription in kTextKeys, so this text ends up under two keys.
constexpr uint32_t kCommentIndex = 4;

// The texts of the second version of the contract, as facts.
void RecordFacts(platform::ID3TagComponent& component, AttributeStore& store) {
    FactRecorder facts(store);
    std::u16string text;
    if (component.GetText(kCommentIndex, &text, 1024)) facts.Text(KeyComment, text);
    // Asked before the later indexes are used, since a component of the first version does not
    // have them. The comment above exists in both versions.
    if (component.TextCount() <= ZAN_ID3_TEXT_COUNT_V1) return;
    if (component.GetText(ZAN_ID3_TEXT_TRACK, &text)) facts.TrackNumberText(text);
    if (component.GetText(ZAN_ID3_TEXT_DISC, &text)) facts.DiscNumberText(text);
    if (component.GetText(ZAN_ID3_TEXT_ALBUM_ARTIST, &text)) facts.Text(KeyAlbumArtist, text);
    if (component.GetText(ZAN_ID3_TEXT_COMPOSER, &text)) facts.Text(KeyComposer, text);
    if (component.GetText(ZAN_ID3_TEXT_DATE, &text)) facts.Text(KeyDate, text);
    if (component.GetText(ZAN_ID3_TEXT_ENCODER, &text)) facts.Text(KeyEncoder, text);
    // Other text leaves the key unset rather than counting as false.
    if (component.GetText(ZAN_ID3_TEXT_COMPILATION, &text) && (text == u"1" || text == u"0")) {
        facts.Compilation(text == u"1");
    }
}

}  // namespace

void RunID3PlugInStep(platform::ID3TagComponent& component, std::u16string_view path, AttributeStore& store,
                      TextPolicy policy) {
    RunID3PlugInStep(component, nullptr, path, store, policy);
}

void RunID3PlugInStep(platform::ID3TagComponent& component, const ZanReader* reader, std::u16string_view filePath,
                      AttributeStore& store, TextPolicy policy) {
    if (!component.Load() || !component.Open(reader, filePath)) return;
    std::u16string text;
    for (uint32_t i = 0; i < 8; ++i) {
        if (!component.GetText(i, &text, 1024)) continue;
        // Under Every, an empty text goes on to replace the parser's own value.
        if (text.empty() && policy == TextPolicy::NonEmptyOnly) continue;
        store.SetString(kTextKeys[i], text);
    }
    RecordFacts(component, store);
    uint32_t value = 0;
    const std::vector<uint8_t> picture = component.GetPicture(&value);
    // The out-value is stored only along with bytes, so the two picture keys change together.
    if (!picture.empty()) {
        store.SetBlob(KeyPicture, picture.data(), static_cast<uint32_t>(picture.size()));
        store.SetU32(KeyPictureValue, value);
    }
}

}  // namespace zan
