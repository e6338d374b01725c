// H.264 codec configuration shared by the containers that carry it: the
// AVC decoder configuration record (ISO/IEC 14496-15), as found in an MP4
// "avcC" box or an FLV sequence header, and the sequence parameter set it
// holds (ITU-T H.264 clause 7.3.2.1), read for profile, level and picture
// size. All of them read bytes already in memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/AttributeStore.h"
#include "io/ByteCursor.h"

namespace zan {

// The RBSP of a NAL unit: the bytes after the one-byte NAL header without
// the emulation prevention bytes (a 0x03 after two zero bytes).
std::vector<uint8_t> NalPayload(const uint8_t* nal, size_t size);

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// Displayed picture size of a sequence parameter set NAL unit (header byte
// included): the macroblock counts less the frame cropping. False when the
// set is cut short or its values do not make a picture.
bool ReadSpsPictureSize(const uint8_t* nal, size_t size, PictureSize* out);

// profile_idc and level_idc from a sequence parameter set NAL unit (header
// byte included): attribute 202, and for a named profile 203 and 204.
void ReadSpsProfileLevel(const uint8_t* nal, size_t size, AttributeStore& attributes);

// The configuration record itself, the cursor at its version byte: profile
// and level (attributes 202, 203, 204), the first sequence parameter set
// (208, and the profile and level from it) and the first picture parameter
// set (209). When size is given it receives the picture size of the first
// sequence parameter set (left as it is when there is none). Returns the
// bytes consumed.
size_t ReadAvcConfigurationRecord(ByteCursor& c, AttributeStore& attributes, PictureSize* size = nullptr);

// The record inside an "avcC" box, the cursor at the box's size field.
size_t ReadAvcConfiguration(ByteCursor& c, AttributeStore& attributes);

}  // namespace zan
