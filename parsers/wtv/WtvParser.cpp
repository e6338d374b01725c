#include "parsers/wtv/WtvParser.h"

#include <string_view>

#include "core/FactRecorder.h"
#include "core/StreamKeys.h"
#include "io/ByteView.h"
#include "io/Saturate.h"
#include "parsers/tags/TagWriter.h"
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

// Metadata names and the tag field each fills; of several names of one
// field the first in this list that the file has wins.
struct NamedField {
    std::u16string_view name;
    TagField field;
};

constexpr NamedField kFields[] = {
    {u"Title", TagField::Title},
    {u"Author", TagField::Artist},
    {u"WM/AlbumArtist", TagField::AlbumArtist},
    {u"WM/Genre", TagField::Genre},
    {u"WM/AlbumTitle", TagField::Album},
    {u"Copyright", TagField::Copyright},
    {u"Description", TagField::Comment},
    {u"WM/SubTitleDescription", TagField::Comment},
    {u"WM/Year", TagField::Date},
    {u"WM/MediaOriginalBroadcastDateTime", TagField::Date},
    {u"WM/Composer", TagField::Composer},
    {u"WM/TrackNumber", TagField::TrackNumber},
    {u"WM/EncodingSettings", TagField::Encoder},
    {u"WM/ToolName", TagField::Encoder},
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
    bool audioOrVideo = false;
    for (const wtv::TimelineStream& stream : timeline.Streams()) audioOrVideo = audioOrVideo || !stream.subtitle;
    if (!audioOrVideo) return ZAN_E_FAIL;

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

// Records in the order of the descriptions, subtitle streams in the list
// of subtitles; the stream attributes come from the first video and the
// first audio stream.
void WtvParser::AddStreams(const wtv::WtvTimeline& timeline) {
    FactRecorder facts(attributes);
    bool video = false;
    bool audio = false;
    for (const wtv::TimelineStream& stream : timeline.Streams()) {
        const std::u16string language(stream.language.begin(), stream.language.end());
        if (stream.subtitle) {
            facts.AddSubtitle(stream.subtitleCodec, language, false);
            continue;
        }
        const StreamRecord& r = stream.record;
        if (!language.empty()) facts.Language(static_cast<uint32_t>(streams.size()), language);
        AddStream(r);
        if (r.info.kind == StreamVideo && !video) {
            video = true;
            SetVideoStreamKeys(attributes, r);
        } else if (r.info.kind == StreamAudio && !audio) {
            audio = true;
            SetAudioStreamKeys(attributes, r);
        }
    }
}

void WtvParser::SetTags(const wtv::Metadata& metadata) {
    TagWriter tags(attributes);
    for (const NamedField& named : kFields) {
        if (const std::u16string* text = metadata.Text(named.name)) tags.Set(named.field, *text);
    }
    // The parental rating has a key of its own and no tag field.
    if (const std::u16string* rating = metadata.Text(u"WM/ParentalRating")) SetString(KeyRating, *rating);
}

}  // namespace zan
