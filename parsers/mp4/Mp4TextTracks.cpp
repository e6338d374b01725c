#include "parsers/mp4/Mp4TextTracks.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "core/FactRecorder.h"
#include "io/ByteCursor.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Box.h"
#include "platform/Text.h"

namespace zan {
namespace {

struct SubtitleEntry {
    uint32_t type;
    const char16_t* codec;
};

constexpr SubtitleEntry kSubtitleEntries[] = {
    {FourCC("tx3g"), u"mov_text"},  // 3GPP timed text
    {FourCC("text"), u"mov_text"},  // QuickTime text
    {FourCC("wvtt"), u"webvtt"},
    {FourCC("stpp"), u"ttml"},      // XML subtitles (TTML)
    {FourCC("c608"), u"eia_608"},   // CEA-608 closed captions
    {FourCC("mp4s"), u"dvd_subtitle"},  // MPEG-4 system stream of DVD subpictures
};

constexpr std::string_view kRoleScheme = "urn:mpeg:dash:role:2011";
constexpr std::string_view kForcedRole = "forced-subtitle";

// Text up to its first NUL (or all of it).
std::string_view UpToNul(std::string_view text) { return text.substr(0, std::min(text.find('\0'), text.size())); }

// The title of a text sample: UTF-16 big-endian after a byte order mark,
// else UTF-8.
std::u16string SampleTitle(std::string_view text) {
    if (text.size() >= 2 && static_cast<uint8_t>(text[0]) == 0xFE && static_cast<uint8_t>(text[1]) == 0xFF) {
        std::u16string wide;
        for (size_t i = 2; i + 1 < text.size(); i += 2) {
            wide.push_back(static_cast<char16_t>((static_cast<uint8_t>(text[i]) << 8) | static_cast<uint8_t>(text[i + 1])));
        }
        return wide;
    }
    return Utf8ToUtf16(text);
}

uint32_t TicksToMs(uint64_t ticks, uint32_t timeScale) {
    if (timeScale == 0) return 0;
    const uint64_t ms = ticks / timeScale * 1000 + ticks % timeScale * 1000 / timeScale;
    return ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms);
}

}  // namespace

bool Mp4TextTracks::IsTextHandler(uint32_t handler) {
    switch (handler) {
        case FourCC("sbtl"):
        case FourCC("subt"):
        case FourCC("text"):
        case FourCC("clcp"):
        case FourCC("subp"):
            return true;
        default:
            return false;
    }
}

const char16_t* Mp4TextTracks::SubtitleCodecName(uint32_t entryType) {
    for (const SubtitleEntry& e : kSubtitleEntries) {
        if (e.type == entryType) return e.codec;
    }
    return nullptr;
}

void Mp4TextTracks::SampleTable(ByteView stbl) {
    TextTrackFacts& text = ctx_.facts.text;
    if (text.tracks.size() >= kMaxTextTracks) return;
    TextTrack track;
    // Chapter tracks are QuickTime text tracks (handler "text"), or tracks
    // a "chap" reference read so far names; only their tables are kept,
    // as far as the first kMaxSamples samples need them, read in file
    // order as the walk meets them.
    const uint32_t id = ctx_.facts.track.trackId;
    const bool chapterCandidate = ctx_.facts.track.handler == FourCC("text") || IsChapterTrack(id);
    SampleTables tables;
    BoxWalk walk(&ctx_.walkDepth);
    walk.Children(stbl, [&](const BoxHeader& child, ByteView& payload) {
        const auto keep = [&](std::vector<uint8_t>* out, uint64_t header, uint64_t perEntry) {
            if (!chapterCandidate) return;
            *out = payload.Bytes(static_cast<size_t>(std::min<uint64_t>(payload.Left(), header + perEntry * kMaxSamples)));
        };
        switch (child.type) {
            case FourCC("stsd"):
                // Version and flags (4), entry count (4), then the first
                // entry's size (4) and type (4).
                payload.Skip(12);
                track.entryType = payload.BE32();
                if (payload.RanOut()) track.entryType = 0;
                break;
            case FourCC("stts"): keep(&tables.times, 8, 8); break;
            case FourCC("stsc"): keep(&tables.runs, 8, 12); break;
            case FourCC("stsz"): keep(&tables.sizes, 12, 4); break;
            case FourCC("stco"): keep(&tables.chunks, 8, 4); tables.wideChunks = false; break;
            case FourCC("co64"): keep(&tables.chunks, 8, 8); tables.wideChunks = true; break;
            default: break;
        }
        return true;
    });
    if (SubtitleCodecName(track.entryType) == nullptr) return;
    // Only text entries can be chapter tracks.
    if (chapterCandidate && (track.entryType == FourCC("text") || track.entryType == FourCC("tx3g"))) {
        LocateSamples(tables, &track);
    }
    text.tracks.push_back(std::move(track));
}

// The offsets, sizes and decoding times of the first kMaxSamples samples,
// from the sample sizes ("stsz": version and flags, a size for all samples
// or 0, the count, then one size each), the sample-to-chunk runs ("stsc":
// first chunk, samples per chunk, description index), the chunk offsets
// ("stco" 32-bit, "co64" 64-bit) and the decoding times ("stts": runs of
// sample count and delta). Walks of damaged tables stop where they stop
// making sense.
void Mp4TextTracks::LocateSamples(const SampleTables& tables, TextTrack* track) {
    ByteCursor stsz(tables.sizes.data(), tables.sizes.size());
    ByteCursor stsc(tables.runs.data(), tables.runs.size());
    ByteCursor chunks(tables.chunks.data(), tables.chunks.size());
    ByteCursor stts(tables.times.data(), tables.times.size());
    stsz.Skip(4);
    const uint32_t commonSize = stsz.BE32();
    const uint32_t sampleCount = stsz.BE32();
    stsc.Skip(4);
    uint32_t runsLeft = stsc.BE32();
    chunks.Skip(4);
    const uint32_t chunkCount = chunks.BE32();
    stts.Skip(4);
    uint32_t timeRunsLeft = stts.BE32();
    if (stsz.Failed() || stsc.Failed() || chunks.Failed()) return;

    const size_t wanted = std::min<size_t>(sampleCount, kMaxSamples);
    // The current sample-to-chunk run and the first chunk of the next.
    uint32_t perChunk = 0;
    uint32_t nextRunChunk = 0;
    auto nextRun = [&] {
        if (runsLeft == 0) return false;
        --runsLeft;
        const uint32_t first = stsc.BE32();
        perChunk = stsc.BE32();
        stsc.Skip(4);
        if (stsc.Failed()) return false;
        nextRunChunk = first;
        return true;
    };
    if (!nextRun() || nextRunChunk != 1) return;
    uint32_t runPerChunk = perChunk;
    bool haveNext = nextRun();

    uint64_t time = 0;
    uint32_t timeRunCount = 0;
    uint32_t delta = 0;
    for (uint32_t chunk = 1; chunk <= chunkCount && chunk <= kMaxChunks && track->samples.size() < wanted; ++chunk) {
        if (haveNext && chunk >= nextRunChunk) {
            runPerChunk = perChunk;
            haveNext = nextRun() && nextRunChunk > chunk;
        }
        uint64_t offset = tables.wideChunks ? chunks.BE64() : chunks.BE32();
        if (chunks.Failed()) return;
        for (uint32_t s = 0; s < runPerChunk && track->samples.size() < wanted; ++s) {
            const uint32_t size = commonSize != 0 ? commonSize : stsz.BE32();
            if (stsz.Failed()) return;
            while (timeRunCount == 0 && timeRunsLeft > 0) {
                --timeRunsLeft;
                timeRunCount = stts.BE32();
                delta = stts.BE32();
                if (stts.Failed()) {
                    timeRunCount = 0;
                    timeRunsLeft = 0;
                }
            }
            track->samples.push_back({offset, size, time});
            offset += size;
            if (timeRunCount > 0) {
                --timeRunCount;
                time += delta;
            }
        }
    }
}

void Mp4TextTracks::TrackReferences(ByteView tref) {
    BoxWalk walk(&ctx_.walkDepth);
    walk.Children(tref, [&](const BoxHeader& child, ByteView& payload) {
        if (child.type != FourCC("chap")) return true;
        std::vector<uint32_t>& ids = ctx_.facts.text.chapterTrackIds;
        while (payload.Left() >= 4 && ids.size() < kMaxChapterReferences) {
            const uint32_t id = payload.BE32();
            if (id != 0 && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
        }
        return true;
    });
}

void Mp4TextTracks::TrackUserData(ByteView udta) {
    BoxWalk walk(&ctx_.walkDepth);
    walk.Children(udta, [&](const BoxHeader& child, ByteView& payload) {
        if (child.type != FourCC("kind")) return true;
        // Version and flags (4), then the scheme URI and the value, each
        // NUL-terminated.
        payload.Skip(4);
        const std::string text = payload.Text(static_cast<size_t>(std::min<uint64_t>(payload.Left(), 128)));
        const std::string_view scheme = UpToNul(text);
        const std::string_view value =
            scheme.size() < text.size() ? UpToNul(std::string_view(text).substr(scheme.size() + 1)) : std::string_view();
        if (scheme == kRoleScheme && value == kForcedRole) ctx_.facts.track.forced = true;
        return true;
    });
}

void Mp4TextTracks::ChapterList(ByteView chpl) {
    std::vector<Mp4Chapter>& chapters = ctx_.facts.text.chapterList;
    chapters.clear();
    const uint8_t version = chpl.U8();
    chpl.Skip(version != 0 ? 7 : 3);
    const uint32_t count = chpl.U8();
    for (uint32_t i = 0; i < count && chapters.size() < kMaxSamples; ++i) {
        Mp4Chapter chapter;
        chapter.start100ns = chpl.BE64();
        const uint8_t length = chpl.U8();
        chapter.title = chpl.Text(length);
        if (chpl.RanOut()) break;
        chapters.push_back(std::move(chapter));
    }
}

bool Mp4TextTracks::IsChapterTrack(uint32_t trackId) const {
    const std::vector<uint32_t>& ids = ctx_.facts.text.chapterTrackIds;
    return std::find(ids.begin(), ids.end(), trackId) != ids.end();
}

void Mp4TextTracks::Finish(SourceHandle& file) {
    const TextTrackFacts& text = ctx_.facts.text;
    FactRecorder facts(ctx_.attributes);
    const TextTrack* chapterTrack = nullptr;
    for (const TextTrack& track : text.tracks) {
        if (IsChapterTrack(track.trackId) && !track.samples.empty()) {
            if (chapterTrack == nullptr) chapterTrack = &track;
            continue;
        }
        const char16_t* codec = SubtitleCodecName(track.entryType);
        if (codec == nullptr) continue;
        const std::u16string language(track.language.begin(), track.language.end());
        if (!facts.AddSubtitle(codec, language, track.forced)) break;
    }
    // The list of the user data costs no reading; the chapter track's
    // samples lie in the media data.
    if (!text.chapterList.empty()) {
        for (const Mp4Chapter& chapter : text.chapterList) {
            const uint64_t ms = chapter.start100ns / 10000;
            if (!facts.AddChapter(ms > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(ms), Utf8ToUtf16(chapter.title))) break;
        }
    } else if (chapterTrack != nullptr) {
        ReadChapterSamples(file, *chapterTrack);
    }
}

void Mp4TextTracks::ReadChapterSamples(SourceHandle& file, const TextTrack& track) {
    FactRecorder facts(ctx_.attributes);
    uint8_t bytes[kMaxSampleBytes];
    for (const TextSample& sample : track.samples) {
        const uint32_t want = std::min(sample.size, kMaxSampleBytes);
        if (want < 2 || sample.offset > UINT64_MAX - want) continue;
        ByteView media(file, sample.offset, sample.offset + want);
        const size_t got = media.ReadSome(bytes, want);
        if (got < 2) continue;
        const size_t length = std::min<size_t>(LoadBE16(bytes), got - 2);
        const std::string_view title(reinterpret_cast<const char*>(bytes + 2), length);
        if (!facts.AddChapter(TicksToMs(sample.start, track.timeScale), SampleTitle(title))) break;
    }
}

}  // namespace zan
