// Builders of the tags that the audio families beyond the original table
// share: APEv2 tags, Vorbis comment blocks, ID3v2.3 tags with text and
// picture frames, FLAC PICTURE payloads.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/TestSupport.h"

namespace zantest {

// APEv2 with header and footer; values are UTF-8 text unless binary.
struct ApeItemSpec {
    std::string key;
    std::vector<uint8_t> value;
    bool binary = false;
};

inline ApeItemSpec ApeText(std::string key, std::string_view text) {
    return {std::move(key), std::vector<uint8_t>(text.begin(), text.end()), false};
}

inline Bytes ApeTagBytes(const std::vector<ApeItemSpec>& items, bool withHeader = true) {
    Bytes body;
    for (const auto& item : items) {
        body.LE32(static_cast<uint32_t>(item.value.size())).LE32(item.binary ? 2 : 0).Text(item.key).U8(0).Append(item.value);
    }
    const uint32_t size = static_cast<uint32_t>(body.size() + 32);
    const uint32_t count = static_cast<uint32_t>(items.size());
    Bytes tag;
    if (withHeader) tag.Text("APETAGEX").LE32(2000).LE32(size).LE32(count).LE32(0xA0000000u).Zeros(8);
    tag.Append(body);
    tag.Text("APETAGEX").LE32(2000).LE32(size).LE32(count).LE32(withHeader ? 0x80000000u : 0).Zeros(8);
    return tag;
}

inline Bytes VorbisCommentBlock(std::string_view vendor, const std::vector<std::string>& fields) {
    Bytes b;
    b.LE32(static_cast<uint32_t>(vendor.size())).Text(vendor).LE32(static_cast<uint32_t>(fields.size()));
    for (const auto& f : fields) b.LE32(static_cast<uint32_t>(f.size())).Text(f);
    return b;
}

// ID3v2.3 frame with a plain big-endian size.
inline Bytes Id3v23Frame(std::string_view id, const Bytes& body) {
    return Bytes().Text(id).BE32(static_cast<uint32_t>(body.size())).BE16(0).Append(body);
}

inline Bytes Id3Latin1(std::string_view text) { return Bytes().U8(0).Text(text); }

// APIC: encoding 0, MIME, NUL, picture type, empty description, data.
inline Bytes Id3Apic(uint8_t type, const std::vector<uint8_t>& data) {
    return Bytes().U8(0).Text("image/png").U8(0).U8(type).U8(0).Append(data);
}

inline Bytes Id3v23Tag(const Bytes& frames, size_t padding = 0) {
    Bytes b;
    b.Text("ID3").U8(3).U8(0).U8(0).Syncsafe(static_cast<uint32_t>(frames.size() + padding)).Append(frames).Fill(padding);
    return b;
}

inline Bytes FlacPicturePayload(uint32_t type, const std::vector<uint8_t>& data) {
    return Bytes().BE32(type).BE32(9).Text("image/png").BE32(0).BE32(16).BE32(16).BE32(24).BE32(0)
        .BE32(static_cast<uint32_t>(data.size())).Append(data);
}

inline std::vector<uint8_t> PictureBytes(uint8_t seed, size_t n = 40) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(seed + i * 7);
    return v;
}

}  // namespace zantest
