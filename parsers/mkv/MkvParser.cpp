#include "parsers/mkv/MkvParser.h"

#include "core/FactRecorder.h"
#include "core/ReportedTime.h"
#include "parsers/mkv/MkvChapters.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "formats/Ac3Header.h"
#include "formats/MpegAudioHeader.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/mkv/Ebml.h"
#include "parsers/mkv/MkvBlocks.h"
#include "parsers/mkv/MkvIds.h"
#include "parsers/mkv/MkvSegment.h"
#include "parsers/mkv/MkvTags.h"
#include "parsers/mkv/MkvTrackEntry.h"
#include "platform/Platform.h"
#include "platform/Text.h"

namespace zan {
namespace {

// Nanoseconds per timestamp unit when Info gives none: timestamps and the
// duration are then in milliseconds.
constexpr uint64_t kDefaultTimecodeScale = 1000000;

// Seconds from 1970-01-01 to 2001-01-01, the origin of EBML dates.
constexpr int64_t kEbmlEpochSince1970 = 978307200;

// An EBML date (nanoseconds since 2001) as seconds since 1970, the
// fraction of a second dropped (towards the past).
int64_t EbmlDateToUnixTime(int64_t nanoseconds) {
    constexpr int64_t kPerSecond = 1000000000;
    int64_t seconds = nanoseconds / kPerSecond;
    if (nanoseconds % kPerSecond < 0) --seconds;
    return seconds + kEbmlEpochSince1970;
}

// UTF-8 text cut to at most kMaxText bytes without splitting a character.
std::u16string Utf8Text(std::string text) {
    // text[n] is the first byte dropped; while it is a continuation byte (10xxxxxx) the cut moves
    // back. If a three-byte character starts at 4095, text[4096] is a continuation byte, so the
    // cut falls at 4095 and the whole character goes. Callers read kMaxText + 4 bytes so that this
    // byte is there to test.
    if (text.size() >= MkvParser::kMaxText) {
        size_t n = MkvParser::kMaxText;
        while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
        text.resize(n);
    }
    return Utf8ToUtf16(text);
}

// A Tag applies to the whole file when its Targets name no track, edition,
// chapter or attachment; to one track when they name that track only.
struct TagTargets {
    bool wholeFile = true;
    uint64_t trackUid = 0;  // the first track named
    bool onlyTracks = true;
    uint64_t typeValue = 0;  // TargetTypeValue, 0 when not given
    std::string type;        // TargetType
};

void ReadTargets(ByteView targets, TagTargets* out) {
    EbmlWalk walk(targets);
    EbmlHeader child;
    ByteView value = targets;
    while (walk.Next(&child, &value)) {
        switch (child.id) {
            case mkv::kTagTrackUid: {
                const uint64_t uid = ReadEbmlUInt(value).value_or(0);
                if (uid == 0) break;
                out->wholeFile = false;
                if (out->trackUid == 0) out->trackUid = uid;
                break;
            }
            case mkv::kTagEditionUid:
            case mkv::kTagChapterUid:
            case mkv::kTagAttachmentUid:
                if (ReadEbmlUInt(value).value_or(0) != 0) out->wholeFile = out->onlyTracks = false;
                break;
            case mkv::kTargetTypeValue:
                if (out->typeValue == 0) out->typeValue = ReadEbmlUInt(value).value_or(0);
                break;
            case mkv::kTargetType:
                if (out->type.empty()) out->type = ReadEbmlString(value, 32);
                break;
            default: break;
        }
    }
}

// text is optional to tell a tag without a string from one whose string is empty.
struct SimpleTag {
    std::string name;
    std::optional<std::string> text;
};

SimpleTag ReadSimpleTag(ByteView data) {
    SimpleTag tag;
    EbmlWalk walk(data);
    EbmlHeader child;
    ByteView value = data;
    while (walk.Next(&child, &value)) {
        // An empty name can be replaced by a later one, whereas the first string stays even if
        // empty. Simple tags nested inside this one are not looked at.
        if (child.id == mkv::kTagName && tag.name.empty()) tag.name = ReadEbmlString(value, 64);
        if (child.id == mkv::kTagString && !tag.text) tag.text = ReadEbmlString(value, MkvParser::kMaxText + 4);
    }
    return tag;
}

// Other formats are built on EBML too; a header without a doc type is
// Matroska by the EBML default.
bool HasMatroskaDocType(ByteView ebmlHeader) {
    EbmlHeader child;
    ByteView value = ebmlHeader;
    if (!FindEbmlElement(ebmlHeader, mkv::kDocType, ebmlHeader.Size(), &child, &value)) return true;
    // 16 bytes is more than either accepted name needs, so a longer doc type is not cut down to a
    // match.
    const std::string docType = ReadEbmlString(value, 16);
    return docType == "matroska" || docType == "webm";
}

bool NameIs(const std::string& name, std::u16string_view wanted) {
    return EqualsNoCase(Utf8ToUtf16(name), wanted);
}

// A decimal number of bits per second, as the statistics tags write it.
std::optional<uint32_t> ParseBitsPerSecond(const std::string& text) {
    uint64_t v = 0;
    if (text.empty() || text.size() > 12) return std::nullopt;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    return SaturateToU32(v);
}

}  // namespace

MkvParser::MkvParser(SourceHandle* src) : MediaParser(src) {
    SetU32(KeyMediaType, 0);
    SetBool(KeySeekable, 1);
}

uint32_t MkvParser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    ByteView file(*source);
    EbmlHeader header;
    if (!ReadEbmlHeader(file, &header) || header.id != mkv::kEbmlHeader) {
        SetU32(KeyMediaType, 0);
        return ZAN_E_FAIL;
    }
    if (!HasMatroskaDocType(file.Child(header.size))) {
        SetU32(KeyMediaType, 0);
        return ZAN_E_FAIL;
    }
    SetU32(KeyMediaType, MediaMatroska);

    const std::optional<ByteView> segment = MkvSegment::Find(ByteView(*source));
    if (!segment) return ZAN_E_FAIL;
    MkvLayout layout = MkvSegment::Locate(*segment);
    if (!layout.info || !layout.tracks) return ZAN_E_FAIL;
    ReadInfo(*layout.info);
    ReadTracks(*layout.tracks);
    if (!layout.tags) layout.tags = MkvSegment::ElementAt(*segment, layout.tagsOffset, mkv::kTags);
    if (layout.tags) {
        ReadTags(*layout.tags);
    } else {
        MkvTags().Apply(attributes, /*haveTitle=*/true, writingApp);  // no tags: the writing application only
    }
    if (!layout.chapters) layout.chapters = MkvSegment::ElementAt(*segment, layout.chaptersOffset, mkv::kChapters);
    if (layout.chapters) MkvChapters::Read(*layout.chapters, attributes);
    if (!bitRateWanted.empty()) ReadFrameBitRates(*segment, layout.tracks->End());
    return ZAN_OK;
}

// Duration counts timestamp units of TimecodeScale nanoseconds each;
// DateUTC, when the Segment was made, is the creation time (key 206).
void MkvParser::ReadInfo(ByteView info) {
    std::optional<uint64_t> scale;
    std::optional<double> duration;
    std::optional<std::string> title;
    std::optional<int64_t> date;
    EbmlWalk walk(info);
    EbmlHeader child;
    ByteView value = info;
    while (walk.Next(&child, &value)) {
        switch (child.id) {
            case mkv::kTimecodeScale:
                if (!scale) scale = ReadEbmlUInt(value);
                break;
            case mkv::kDuration:
                if (!duration) duration = ReadEbmlFloat(value);
                break;
            case mkv::kTitle:
                if (!title) title = ReadEbmlString(value, kMaxText + 4);
                break;
            case mkv::kWritingApp:
                if (writingApp.empty()) writingApp = Utf8Text(ReadEbmlString(value, kMaxText + 4));
                break;
            case mkv::kDateUtc:
                if (!date) date = ReadEbmlDate(value);
                break;
            default: break;
        }
    }
    const uint64_t ns = scale.value_or(0) != 0 ? *scale : kDefaultTimecodeScale;
    // SaturateToU32 takes NaN and negative values to 0 and huge ones to the
    // largest duration.
    durationMs = SaturateToU32(duration.value_or(0.0) * static_cast<double>(ns) / 1e6);
    if (title && !title->empty()) SetString(KeyTitle, Utf8Text(*title));
    if (date) SetCreationTime(EbmlDateToUnixTime(*date));
}

// Times before 1970 or past what 32 bits of seconds hold are not reported.
void MkvParser::SetCreationTime(int64_t secondsSince1970) {
    if (!IsReportableUnixTime(secondsSince1970)) return;
    SetU32(KeyCreationTime, UnixTimeToReported(secondsSince1970, platform::MinutesWestOfUtc()));
}

void MkvParser::ReadTracks(ByteView tracks) {
    EbmlWalk walk(tracks);
    EbmlHeader child;
    ByteView entry = tracks;
    while (streams.size() < kMaxTracks && walk.Next(&child, &entry)) {
        if (child.id != mkv::kTrackEntry) continue;
        std::optional<MkvTrackEntry::Track> track = MkvTrackEntry::Read(entry);
        if (!track) continue;
        FactRecorder facts(attributes);
        if (track->subtitle) {
            const std::u16string language(track->facts.language.begin(), track->facts.language.end());
            facts.AddSubtitle(track->subtitleCodec, language, track->facts.forced);
            continue;
        }
        RecordTrackFacts(static_cast<uint32_t>(streams.size()), *track);
        StreamRecord& record = track->record;
        if (record.info.kind == StreamVideo) {
            SetU16(KeyWidth, static_cast<uint16_t>(std::min<uint32_t>(record.InfoVideo().width, UINT16_MAX)));
            SetU16(KeyHeight, static_cast<uint16_t>(std::min<uint32_t>(record.InfoVideo().height, UINT16_MAX)));
        } else {
            SetU32(KeyAudioBitRate, record.FormatAudio().bitRate);
            if (track->bitRateUnknown) {
                bitRateWanted.push_back({track->uid, track->number, streams.size(), track->frameHeader});
            }
        }
        AddStream(record);
    }
}

// The language, flags, and for video bit depth, colour, turn and display
// size of the track whose record will be stream `stream`.
void MkvParser::RecordTrackFacts(uint32_t stream, const MkvTrackEntry::Track& track) {
    FactRecorder facts(attributes);
    const MkvTrackEntry::Facts& f = track.facts;
    if (!f.language.empty()) facts.Language(stream, std::string_view(f.language));
    facts.Default(stream, f.isDefault);
    facts.Forced(stream, f.forced);
    if (track.record.info.kind != StreamVideo) return;
    facts.BitDepth(stream, f.bitDepth);
    facts.Colour(stream, f.colour);
    if (f.rotation) facts.Rotation(stream, *f.rotation);
    facts.DisplaySize(stream, f.displayWidth, f.displayHeight);
}

// The statistics of a track ("BPS", bits per second), for a compressed
// audio track whose entry gave no bit rate.
void MkvParser::ApplyTrackBitRate(uint64_t trackUid, const std::string& bps) {
    const std::optional<uint32_t> bitRate = ParseBitsPerSecond(bps);
    if (!bitRate) return;
    for (auto it = bitRateWanted.begin(); it != bitRateWanted.end(); ++it) {
        if (it->uid != trackUid || trackUid == 0) continue;
        StreamRecord& record = streams[it->stream];
        record.InfoAudio().bitRate = record.FormatAudio().bitRate = *bitRate;
        bitRateWanted.erase(it);
        return;
    }
}

// MP3 and AC-3 tracks whose bit rate nothing else gave: the header of
// their first frame in the first Cluster.
void MkvParser::ReadFrameBitRates(ByteView segment, uint64_t afterTracks) {
    std::set<uint64_t> numbers;
    for (const WantedBitRate& w : bitRateWanted) {
        if (w.frameHeader != MkvFrameHeader::None && w.number != 0) numbers.insert(w.number);
    }
    if (numbers.empty()) return;
    const auto frames = MkvBlocks::FirstFrames(segment, afterTracks, numbers);
    for (const WantedBitRate& w : bitRateWanted) {
        const auto frame = frames.find(w.number);
        if (frame == frames.end() || w.frameHeader == MkvFrameHeader::None) continue;
        uint8_t head[MkvBlocks::kFrameHeadBytes] = {};
        std::copy(frame->second.begin(), frame->second.end(), head);
        uint32_t bitRate = 0;
        if (w.frameHeader == MkvFrameHeader::MpegAudio) {
            if (frame->second.size() >= 4 && IsMpegAudioCandidate(head)) {
                bitRate = MpegAudioHeader(LoadBE32(head)).BitRateKbps() * 1000;
            }
        } else if (frame->second.size() >= Ac3Header::kHeaderBytes) {
            if (const auto ac3 = ParseAc3Header(head)) bitRate = ac3->bitRate;
        }
        if (bitRate == 0) continue;
        StreamRecord& record = streams[w.stream];
        record.InfoAudio().bitRate = record.FormatAudio().bitRate = bitRate;
    }
    SetLastAudioBitRate();
}

// Attribute 18 is the bit rate of the last audio track.
void MkvParser::SetLastAudioBitRate() {
    for (auto it = streams.rbegin(); it != streams.rend(); ++it) {
        if (it->info.kind != StreamAudio) continue;
        SetU32(KeyAudioBitRate, it->FormatAudio().bitRate);
        return;
    }
}

// The Tags that apply to the whole file (MkvTags), and BPS of the Tags of
// one track.
void MkvParser::ReadTags(ByteView tags) {
    const bool haveTitle = attributes.FindValue(KeyTitle) != nullptr;
    const bool wantBitRates = !bitRateWanted.empty();
    MkvTags wholeFile;
    EbmlWalk walk(tags);
    EbmlHeader tagHeader;
    ByteView tag = tags;
    while (walk.Next(&tagHeader, &tag) && !(wholeFile.Full() && bitRateWanted.empty())) {
        if (tagHeader.id != mkv::kTag) continue;
        TagTargets targets;
        std::vector<SimpleTag> simple;
        EbmlWalk parts(tag);
        EbmlHeader part;
        ByteView data = tag;
        while (parts.Next(&part, &data)) {
            if (part.id == mkv::kTargets) ReadTargets(data, &targets);
            if (part.id == mkv::kSimpleTag && simple.size() < 256) simple.push_back(ReadSimpleTag(data));
        }
        if (!targets.wholeFile) {
            if (!targets.onlyTracks || targets.trackUid == 0) continue;
            for (const SimpleTag& s : simple) {
                if (s.text && NameIs(s.name, u"BPS")) ApplyTrackBitRate(targets.trackUid, *s.text);
            }
            continue;
        }
        const MkvTags::Level level = MkvTags::LevelOf(targets.typeValue, targets.type);
        for (const SimpleTag& s : simple) {
            if (s.text) wholeFile.Add(level, Utf8ToUtf16(s.name), Utf8Text(*s.text));
        }
    }
    wholeFile.Apply(attributes, haveTitle, writingApp);
    if (wantBitRates) SetLastAudioBitRate();
}

}  // namespace zan
