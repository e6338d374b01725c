// The FLAC PICTURE metadata block (also carried, base64-coded, in the
// METADATA_BLOCK_PICTURE comment of Ogg streams): every field big-endian.
//
//   u32 picture type (the ID3v2 APIC types: 3 front cover, 4 back ...)
//   u32 MIME type length, MIME type (ASCII)
//   u32 description length, description (UTF-8)
//   u32 width, u32 height, u32 colour depth, u32 palette colours
//   u32 data length, picture data
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace zan {

struct FlacPicture {
    uint32_t type = 0;
    std::string_view mime;
    std::string_view description;
    uint32_t width = 0;
    uint32_t height = 0;
    // Points into the block that was parsed.
    std::span<const uint8_t> data;
};

// Picture type of a front cover, in FLAC PICTURE blocks and ID3v2 APIC frames.
inline constexpr uint32_t kFrontCover = 3;

// nullopt when a length runs past the block or the picture is empty.
std::optional<FlacPicture> ParseFlacPicture(std::span<const uint8_t> block);

}  // namespace zan
