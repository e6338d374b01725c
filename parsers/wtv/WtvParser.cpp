#include "parsers/wtv/WtvParser.h"

#include <string_view>

#include "io/ByteView.h"
#include "io/Saturate.h"
#include "parsers/wtv/WtvDirectory.h"

namespace zan {
namespace {

using wtv::WtvDirectory;
using wtv::WtvFile;

// An entry of the seek index: time (100-ns units) and frame number.
constexpr uint64_t kTimeIndexEntry = 16;
constexpr uint64_t kTicksPerMs = 10000;

// The time of the last seek index entry, 0 when there is none.
uint64_t LastIndexTime(WtvFile& index) {
    const uint64_t entries = index.GetSize() / kTimeIndexEntry;
    if (entries == 0) return 0;
    SourceHandle handle(&index);
    ByteView view(handle);
    view.Seek((entries - 1) * kTimeIndexEntry);
    const uint64_t time = view.LE64();
    return view.RanOut() ? 0 : time;
}

struct TagKey {
    std::u16string_view name;
    uint32_t key;
};

// In order of preference: a later row gives a key only when no earlier one
// did.
constexpr TagKey kTags[] = {
    {u"Title", KeyTitle},
    {u"Author", KeyArtist},
    {u"WM/AlbumArtist", KeyArtist},
    {u"WM/Genre", KeyGenre},
    {u"WM/AlbumTitle", KeyAlbum},
    {u"Copyright", KeyRights},
    {u"Description", KeyDescription},
    {u"WM/SubTitleDescription", KeyDescription},
    {u"WM/ParentalRating", KeyRating},
    {u"WM/Year", KeyYear},
};

}  // namespace

WtvParser::WtvParser(SourceHandle* src) : MediaParser(src) {
    SetU32(KeyMediaType, 0);
    SetBool(KeyHasAudio, 0);
    SetBool(KeyHasVideo, 0);
    SetBool(KeySeekable, 0);
}

uint32_t WtvParser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    const auto directory = WtvDirectory::Read(*source);
    if (!directory) return ZAN_E_FAIL;
    const auto timelineFile = directory->Open(*source, wtv::kTimeline);
    if (timelineFile == nullptr) return ZAN_E_FAIL;

    wtv::WtvTimeline timeline;
    {
        SourceHandle handle(timelineFile.get());
        ByteView view(handle);
        timeline.Read(view);
    }
    if (timeline.Streams().empty()) return ZAN_E_FAIL;

    wtv::Metadata metadata;
    if (const auto file = directory->Open(*source, wtv::kMetadata)) {
        SourceHandle handle(file.get());
        ByteView view(handle);
        metadata = wtv::ReadMetadata(view);
    }
    uint64_t ticks = 0;
    if (const auto index = directory->Open(*source, wtv::kTimeIndex)) {
        ticks = LastIndexTime(*index);
        if (ticks != 0) SetBool(KeySeekable, 1);
    }
    if (ticks == 0) ticks = metadata.duration;
    durationMs = SaturateToU32(ticks / kTicksPerMs);

    AddStreams(timeline);
    SetTags(metadata);
    SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaWtv);
    return ZAN_OK;
}

// Records in the order of the descriptions; the stream attributes come
// from the first video and the first audio stream.
void WtvParser::AddStreams(const wtv::WtvTimeline& timeline) {
    bool video = false;
    bool audio = false;
    for (const wtv::TimelineStream& stream : timeline.Streams()) {
        const StreamRecord& r = stream.record;
        AddStream(r);
        const std::u16string_view name(reinterpret_cast<const char16_t*>(r.info.codecName));
        if (r.info.kind == StreamVideo && !video) {
            video = true;
            const VideoFormat& v = r.info.format.video;
            SetBool(KeyHasVideo, 1);
            SetU16(KeyWidth, static_cast<uint16_t>(v.width));
            SetU16(KeyHeight, static_cast<uint16_t>(v.height));
            SetDouble(KeyFrameRate, v.frameRate);
            SetU32(KeyVideoBitRate, v.bitRate);
            SetString(KeyVideoCodecName, name);
        } else if (r.info.kind == StreamAudio && !audio) {
            audio = true;
            SetBool(KeyHasAudio, 1);
            SetU32(KeyAudioBitRate, r.format.format.audio.bitRate);
            SetString(KeyAudioCodecName, name);
            SetBlob(KeyAudioFormat, r.info.format.bytes, 20);
        }
    }
}

void WtvParser::SetTags(const wtv::Metadata& metadata) {
    uint32_t done[std::size(kTags)] = {};
    size_t count = 0;
    for (const TagKey& tag : kTags) {
        bool taken = false;
        for (size_t i = 0; i < count; ++i) taken = taken || done[i] == tag.key;
        if (taken) continue;
        if (const std::u16string* text = metadata.Text(tag.name)) {
            SetString(tag.key, *text);
            done[count++] = tag.key;
        }
    }
}

}  // namespace zan
