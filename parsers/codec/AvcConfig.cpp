/*
 * Turns H.264 configuration bytes into profile, level and parameter set attributes. The box reader
 * steps over the box header and passes the cursor to the record reader, which reports the record's
 * own profile and level first and then those of its first sequence parameter set. Both use the
 * same attribute keys, so the order of the two steps matters.
 */
#include "parsers/codec/AvcConfig.h"

#include <string>

#include "core/AttributeKeys.h"
#include "formats/AvcDecoderConfig.h"
#include "formats/H264Profiles.h"
#include "formats/H264Sps.h"

namespace zan {

void SetSpsProfileLevel(std::span<const uint8_t> sps, AttributeStore& attributes) {
    H264Sps set;
    ReadH264Sps(sps, &set);
    if (set.headerBytes == 0) return;
    attributes.SetU32(KeyH264Profile, set.profile);
    // With fewer than three header bytes the level was not reached, so the profile is reported
    // alone, as it is when it has no name.
    if (!IsNamedH264Profile(set.profile) || set.headerBytes < 3) return;
    attributes.SetU32(KeyH264Level, set.level);
    const std::u16string name = H264ProfileLevelName(set.profile, set.level);
    if (!name.empty()) attributes.SetString(KeyProfileName, name);
}

size_t ReadAvcConfigurationRecord(ByteCursor& c, AttributeStore& attributes, PictureSize* size) {
    AvcDecoderConfig config;
    const size_t consumed = ReadAvcDecoderConfig(c, &config);
    if (config.profile) attributes.SetU32(KeyH264Profile, *config.profile);
    if (config.level) {
        attributes.SetU32(KeyH264Level, *config.level);
        // Relies on the record never giving a level without a profile.
        const std::u16string name = H264ProfileLevelName(*config.profile, *config.level);
        if (!name.empty()) attributes.SetString(KeyProfileName, name);
    }
    if (!config.sps.empty()) {
        attributes.SetBlob(KeySps, config.sps.data(), static_cast<uint32_t>(config.sps.size()));
        SetSpsProfileLevel(config.sps, attributes);
        H264Sps set;
        if (size != nullptr && ReadH264Sps(config.sps, &set)) *size = {set.width, set.height};
    }
    if (!config.pps.empty()) {
        attributes.SetBlob(KeyPps, config.pps.data(), static_cast<uint32_t>(config.pps.size()));
    }
    return consumed;
}

size_t ReadAvcConfiguration(ByteCursor& c, AttributeStore& attributes) {
    const size_t start = c.Position();
    c.Skip(8);  // size and type
    ReadAvcConfigurationRecord(c, attributes);
    // Counts the 8 header bytes too: a 40-byte record gives 48.
    return c.Position() - start;
}

}  // namespace zan
