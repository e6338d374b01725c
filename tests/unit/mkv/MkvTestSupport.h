// EBML fixtures for the Matroska tests, built with the shared byte builder:
// elements with their identifier and a size coded in as few bytes as it
// needs (or in a given number, for the hostile cases), and the usual
// Matroska elements on top.
#pragma once

#include <bit>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/MemorySource.h"
#include "parsers/mkv/MkvIds.h"
#include "parsers/mkv/MkvParser.h"
#include "platform/Text.h"

namespace zantest::mkv {

using zantest::Bytes;
namespace ids = zan::mkv;

// The identifier as written: its bytes from the first nonzero one.
inline Bytes Id(uint32_t id) {
    Bytes b;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if ((id >> shift) != 0) b.U8(static_cast<uint8_t>(id >> shift));
    }
    return b;
}

// A size in exactly `length` bytes (1 to 8), the marker bit set.
inline Bytes Size(uint64_t size, int length) {
    Bytes b;
    const uint64_t coded = size | (uint64_t{1} << (7 * length));
    for (int i = length - 1; i >= 0; --i) b.U8(static_cast<uint8_t>(coded >> (8 * i)));
    return b;
}

// A size in as few bytes as hold it (all ones of a length are "unknown",
// so they take one byte more).
inline Bytes Size(uint64_t size) {
    int length = 1;
    while (length < 8 && size >= (uint64_t{1} << (7 * length)) - 1) ++length;
    return Size(size, length);
}

// The all-ones size of 8 bytes: "unknown".
inline Bytes UnknownSize() { return Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}; }

inline Bytes Element(uint32_t id, const Bytes& data) { return Id(id).Append(Size(data.size())).Append(data); }
inline Bytes Element(uint32_t id, const Bytes& sizeField, const Bytes& data) {
    return Id(id).Append(sizeField).Append(data);
}
template <class... More>
Bytes Master(uint32_t id, const Bytes& first, const More&... more) {
    Bytes data = first;
    (data.Append(more), ...);
    return Element(id, data);
}

inline Bytes UInt(uint32_t id, uint64_t v) {
    Bytes data;
    int bytes = 1;
    while (bytes < 8 && (v >> (8 * bytes)) != 0) ++bytes;
    for (int i = bytes - 1; i >= 0; --i) data.U8(static_cast<uint8_t>(v >> (8 * i)));
    return Element(id, data);
}
inline Bytes Float4(uint32_t id, float v) { return Element(id, Bytes().BE32(std::bit_cast<uint32_t>(v))); }
inline Bytes Float8(uint32_t id, double v) { return Element(id, Bytes().BE64(std::bit_cast<uint64_t>(v))); }
inline Bytes Str(uint32_t id, std::string_view s) { return Element(id, Bytes().Text(s)); }

inline Bytes EbmlHead(std::string_view docType = "matroska") {
    return Master(ids::kEbmlHeader, UInt(0x4286, 1), UInt(0x42F7, 1), UInt(0x42F2, 4), UInt(0x42F3, 8),
                  Str(ids::kDocType, docType), UInt(0x4287, 4), UInt(0x4285, 2));
}

inline Bytes Info(const Bytes& duration, std::optional<uint64_t> scale = std::nullopt) {
    Bytes data;
    if (scale) data.Append(UInt(ids::kTimecodeScale, *scale));
    data.Append(Str(0x4D80, "test muxer")).Append(duration);
    return Element(ids::kInfo, data);
}
inline Bytes Info(double durationMs = 1000.0) { return Info(Float8(ids::kDuration, durationMs)); }

struct VideoTrack {
    std::string codec = "V_MPEG4/ISO/AVC";
    uint64_t width = 1920, height = 1080;
    std::optional<uint64_t> defaultDuration = 40000000;
    Bytes extraVideo;  // more children of Video (display size ...)
    Bytes extraEntry;  // more children of the entry (CodecPrivate ...)
};
inline Bytes VideoEntry(const VideoTrack& v = {}) {
    Bytes data = Bytes().Append(UInt(0xD7, 1)).Append(UInt(ids::kTrackType, ids::kTrackVideo));
    data.Append(Str(ids::kCodecId, v.codec));
    if (v.defaultDuration) data.Append(UInt(ids::kDefaultDuration, *v.defaultDuration));
    data.Append(v.extraEntry);
    data.Append(Master(ids::kVideo, UInt(ids::kPixelWidth, v.width), UInt(ids::kPixelHeight, v.height), v.extraVideo));
    return Element(ids::kTrackEntry, data);
}

// An audio entry whose Audio element holds exactly `audio`.
inline Bytes AudioEntry(std::string_view codec, const Bytes& audio, const Bytes& extraEntry = {}) {
    Bytes data = Bytes().Append(UInt(0xD7, 2)).Append(UInt(ids::kTrackType, ids::kTrackAudio));
    data.Append(Str(ids::kCodecId, codec)).Append(extraEntry).Append(Element(ids::kAudio, audio));
    return Element(ids::kTrackEntry, data);
}
inline Bytes StereoAudio48k(std::string_view codec = "A_AAC") {
    return AudioEntry(codec, Bytes().Append(Float4(ids::kSamplingFrequency, 48000.0f)).Append(UInt(ids::kChannels, 2)));
}

template <class... Entries>
Bytes Tracks(const Entries&... entries) {
    Bytes data;
    (data.Append(entries), ...);
    return Element(ids::kTracks, data);
}

// EBML header and a Segment of exactly these children.
inline Bytes File(const Bytes& segmentData, std::string_view docType = "matroska") {
    return EbmlHead(docType).Append(Element(ids::kSegment, Size(segmentData.size(), 8), segmentData));
}
inline Bytes SimpleFile(const Bytes& tracks) { return File(Info().Append(tracks)); }

// One Seek entry: the target's identifier and its offset in the Segment
// (always 8 bytes, so the SeekHead's size does not depend on the offsets).
inline Bytes Seek(uint32_t id, uint64_t offset) {
    return Master(ids::kSeek, Element(ids::kSeekId, Id(id)), Element(ids::kSeekPosition, Bytes().BE64(offset)));
}

// The parser loaded with the shared harness (tests/common/Harness.h).
using Loaded = zantest::Loaded<zan::MkvParser>;
inline Loaded Load(const Bytes& bytes) { return zantest::Load<zan::MkvParser>(bytes); }
inline Loaded LoadFrom(zan::ByteSource& source) { return zantest::LoadFrom<zan::MkvParser>(source); }

}  // namespace zantest::mkv
