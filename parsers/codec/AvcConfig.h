// H.264 codec configuration as the containers that carry it report it: the
// AVC decoder configuration record (formats/AvcDecoderConfig.h) of an MP4
// "avcC" box or an FLV sequence header, and the profile, level and picture
// size of the sequence parameter set it holds (formats/H264Sps.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/AttributeStore.h"
#include "io/ByteCursor.h"

namespace zan {

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// profile_idc and level_idc of a sequence parameter set NAL unit (header
// byte included): attribute 202, and for a named profile 203 and 204.
void SetSpsProfileLevel(std::span<const uint8_t> sps, AttributeStore& attributes);

// The configuration record itself, the cursor at its version byte: profile
// and level (attributes 202, 203, 204), the first sequence parameter set
// (208, and the profile and level from it) and the first picture parameter
// set (209). When size is given it receives the picture size of the first
// sequence parameter set (left as it is when there is none, or it is not
// valid). Returns the bytes consumed.
size_t ReadAvcConfigurationRecord(ByteCursor& c, AttributeStore& attributes, PictureSize* size = nullptr);

// The record inside an "avcC" box, the cursor at the box's size field.
size_t ReadAvcConfiguration(ByteCursor& c, AttributeStore& attributes);

}  // namespace zan
