#include "formats/RiffInfo.h"

#include "io/Readers.h"
#include "zanMediaInfo.h"

namespace zan {
namespace {

constexpr RiffInfoTag kTags[] = {
    {FourCC("INAM"), ZAN_KeyTitle, RiffInfoValue::Text},
    {FourCC("IART"), ZAN_KeyArtist, RiffInfoValue::Text},
    {FourCC("IGNR"), ZAN_KeyGenre, RiffInfoValue::Text},
    {FourCC("IPRD"), ZAN_KeyAlbum, RiffInfoValue::Text},
    {FourCC("ICOP"), ZAN_KeyRights, RiffInfoValue::Text},
    {FourCC("ICMT"), ZAN_KeyDescription, RiffInfoValue::Text, TagField::Comment},
    {FourCC("ICRD"), ZAN_KeyYear, RiffInfoValue::Text, TagField::Date},
    {FourCC("DTIM"), ZAN_KeyInfoDtim, RiffInfoValue::Bytes},
    {FourCC("ISFT"), ZAN_KeyInfoIsft, RiffInfoValue::Bytes, TagField::Encoder},
    {FourCC("SRAT"), ZAN_KeyInfoSrat, RiffInfoValue::SignedPair},
    {FourCC("IKEY"), ZAN_KeyInfoIkey, RiffInfoValue::Bytes},
    {FourCC("IPRT"), 0, RiffInfoValue::Text, TagField::TrackNumber},
    {FourCC("ITRK"), 0, RiffInfoValue::Text, TagField::TrackNumber},
    {FourCC("IMUS"), 0, RiffInfoValue::Text, TagField::Composer},
};

}  // namespace

const RiffInfoTag* FindRiffInfoTag(uint32_t id) {
    for (const RiffInfoTag& tag : kTags) {
        if (tag.id == id) return &tag;
    }
    return nullptr;
}

uint16_t RiffInfoSignedPair(const uint8_t* data, size_t got) {
    const int first = static_cast<int8_t>(got > 0 ? data[0] : 0);
    const int second = static_cast<int8_t>(got > 1 ? data[1] : 0);
    return static_cast<uint16_t>(first + 256 * second);
}

}  // namespace zan
