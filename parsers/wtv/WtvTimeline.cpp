#include "parsers/wtv/WtvTimeline.h"

#include "parsers/wtv/WtvGuids.h"
#include "parsers/wtv/WtvMediaType.h"

namespace zan::wtv {
namespace {

constexpr uint64_t kChunkHeader = 32;
constexpr uint32_t kStreamIdMask = 0x7FFF;
// Bytes of a description's body before its media type.
constexpr uint64_t kDescriptionSkip = 28;
constexpr uint64_t kFormatChangeSkip = 12;
constexpr uint64_t kLanguageSkip = 12;

constexpr uint64_t Padded(uint64_t length) { return (length + 7) & ~uint64_t{7}; }

bool IsLetters(const std::string& s) {
    for (char c : s) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return false;
    }
    return !s.empty();
}

}  // namespace

TimelineStream* WtvTimeline::Find(uint32_t id) {
    for (TimelineStream& stream : streams_) {
        if (stream.id == id) return &stream;
    }
    return nullptr;
}

void WtvTimeline::Read(ByteView& timeline) {
    uint64_t stopAt = timeline.End();
    for (uint32_t n = 0; n < kMaxChunks && timeline.Has(kChunkHeader) && timeline.Position() < stopAt; ++n) {
        const uint64_t start = timeline.Position();
        const Guid type = timeline.GuidLE();
        const uint32_t length = timeline.LE32();
        const uint32_t id = timeline.LE32() & kStreamIdMask;
        timeline.Skip(8);
        if (timeline.RanOut() || length < kChunkHeader) break;
        ByteView body = timeline.Child(length - kChunkHeader);
        TimelineStream* stream = Find(id);
        if (type == kStreamDescription && stream == nullptr) {
            ReadDescription(id, body, kDescriptionSkip, true);
        } else if (type == kStreamFormatChange && stream != nullptr && !stream->seenData) {
            ReadDescription(id, body, kFormatChangeSkip, false);
        } else if (type == kLanguageEvent && stream != nullptr) {
            ReadLanguage(id, body);
        } else if (type == kData && stream != nullptr && length > kChunkHeader) {
            if (stopAt == timeline.End()) stopAt = start + kScanPastData;
            stream->seenData = true;
        }
        if (!timeline.Seek(start + Padded(length))) break;
    }
}

void WtvTimeline::ReadDescription(uint32_t id, ByteView& body, uint64_t skip, bool isNew) {
    body.Skip(skip);
    MediaType type;
    type.major = body.GuidLE();
    type.subtype = body.GuidLE();
    body.Skip(12);
    type.formatType = body.GuidLE();
    const uint32_t formatSize = body.LE32();
    if (body.RanOut()) return;
    // A size past the chunk is cut to it.
    ByteView format = body.Child(formatSize);
    TimelineStream described;
    described.id = id;
    if (std::optional<StreamRecord> record = DecodeMediaType(type, format)) {
        described.record = *record;
    } else if (const auto codec = SubtitleCodec(type)) {
        described.subtitle = true;
        described.subtitleCodec = std::u16string(*codec);
    } else {
        return;
    }
    if (isNew) {
        if (streams_.size() < kMaxStreams) streams_.push_back(std::move(described));
    } else if (TimelineStream* stream = Find(id)) {
        described.language = std::move(stream->language);
        *stream = std::move(described);
    }
}

void WtvTimeline::ReadLanguage(uint32_t id, ByteView& body) {
    body.Skip(kLanguageSkip);
    std::string language = body.Text(3);
    if (body.RanOut() || !IsLetters(language)) return;
    if (TimelineStream* stream = Find(id)) stream->language = std::move(language);
}

}  // namespace zan::wtv
