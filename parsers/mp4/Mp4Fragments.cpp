/*
 * Adds up the sample durations of a fragmented movie and derives its length and frame rate from
 * them. MovieExtends stores the defaults, MovieFragment adds each run to its track, and Finish
 * turns the totals into milliseconds and frames per second. They must run in that order, because a
 * run without durations of its own uses the stored default. The totals live in the context's track
 * entries, which are looked up here but not created, so boxes for an unlisted track ID have no
 * effect.
 */
#include "parsers/mp4/Mp4Fragments.h"

#include <algorithm>

#include "core/AttributeKeys.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Headers.h"

namespace zan {
namespace {

// "tfhd" flags: which optional fields follow the track ID.
constexpr uint32_t kTfhdBaseOffset = 0x01;
constexpr uint32_t kTfhdDescriptionIndex = 0x02;
constexpr uint32_t kTfhdDefaultDuration = 0x08;
// "trun" flags.
constexpr uint32_t kTrunDataOffset = 0x001;
constexpr uint32_t kTrunFirstSampleFlags = 0x004;
constexpr uint32_t kTrunDuration = 0x100;
constexpr uint32_t kTrunSize = 0x200;
constexpr uint32_t kTrunFlags = 0x400;
constexpr uint32_t kTrunCompositionOffset = 0x800;
// Distinct sample durations counted per track.
constexpr size_t kMaxDistinctDurations = 16;

// Adds samples to the tally of one duration. Zero durations are left out, so that 0 can mean "none
// counted" in CommonDuration.
void CountDuration(FragmentedTrack& t, uint32_t duration, uint64_t samples) {
    if (duration == 0 || samples == 0) return;
    for (auto& [value, count] : t.durationCounts) {
        if (value == duration) {
            count += samples;
            return;
        }
    }
    // With 16 values in the table a new one is dropped, while those already there keep counting;
    // this bounds both memory and the search above.
    if (t.durationCounts.size() < kMaxDistinctDurations) t.durationCounts.emplace_back(duration, samples);
}

// The duration most samples have; 0 when none was counted.
uint32_t CommonDuration(const FragmentedTrack& t) {
    uint32_t best = 0;
    uint64_t most = 0;
    for (const auto& [value, count] : t.durationCounts) {
        // On a tie the value counted first wins. With 1 sample of 2002 and 29 of 1001 the result
        // is 1001.
        if (count > most) {
            best = value;
            most = count;
        }
    }
    return best;
}

}  // namespace

FragmentedTrack* Mp4Fragments::Find(uint32_t trackId) {
    for (FragmentedTrack& t : ctx_.facts.fragments.tracks) {
        if (t.trackId == trackId) return &t;
    }
    return nullptr;
}

// "mehd": version and flags, then the duration (64-bit in version 1).
// "trex": version and flags, track ID, default description index, default
// sample duration, size and flags.
bool Mp4Fragments::MovieExtends(ByteView body) {
    FragmentFacts& f = ctx_.facts.fragments;
    // Set before the children are read, so even an empty "mvex" lets Finish do its work.
    f.movieExtends = true;
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        if (child.type == FourCC("mehd")) {
            const uint32_t versionFlags = payload.BE32();
            // The version is the top byte of the word; the low 24 bits are flags.
            const uint64_t duration = (versionFlags >> 24) == 1 ? payload.BE64() : payload.BE32();
            if (!payload.RanOut()) f.fragmentDuration = duration;
        } else if (child.type == FourCC("trex")) {
            payload.BE32();
            const uint32_t trackId = payload.BE32();
            payload.BE32();
            const uint32_t duration = payload.BE32();
            // The track must already be listed when "mvex" is read, otherwise its default is lost.
            // A truncated box leaves the old value.
            if (FragmentedTrack* t = Find(trackId); t != nullptr && !payload.RanOut()) t->defaultDuration = duration;
        }
        return true;
    });
}

bool Mp4Fragments::MovieFragment(ByteView body) {
    ctx_.facts.fragments.fragmentSeen = true;
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        return child.type == FourCC("traf") ? TrackFragment(payload) : true;
    });
}

// The track and its default are kept across the child boxes, so a "trun" counts only after a
// "tfhd" that named a known track.
bool Mp4Fragments::TrackFragment(ByteView body) {
    FragmentedTrack* track = nullptr;
    uint32_t defaultDuration = 0;
    BoxWalk walk(&ctx_.walkDepth);
    return walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        if (child.type == FourCC("tfhd")) {
            const uint32_t flags = payload.BE32() & 0xFFFFFF;
            track = Find(payload.BE32());
            if (track == nullptr) return true;
            // Start from the "trex" default; the fragment header may replace it below.
            defaultDuration = track->defaultDuration;
            // The optional fields are stored in flag order, so those before the duration must be
            // consumed to reach it.
            if (flags & kTfhdBaseOffset) payload.BE64();
            if (flags & kTfhdDescriptionIndex) payload.BE32();
            if (flags & kTfhdDefaultDuration) {
                const uint32_t d = payload.BE32();
                if (!payload.RanOut()) {
                    defaultDuration = d;
                    // Only the first nonzero value is kept, as a fallback for the frame rate in
                    // Finish.
                    if (track->firstFragmentDuration == 0) track->firstFragmentDuration = d;
                }
            }
        } else if (child.type == FourCC("trun") && track != nullptr) {
            const uint32_t flags = payload.BE32() & 0xFFFFFF;
            const uint32_t count = payload.BE32();
            if (payload.RanOut()) return true;
            // Neither the data offset nor the first sample's flags are used, but they stand before
            // the per-sample fields.
            if (flags & kTrunDataOffset) payload.BE32();
            if (flags & kTrunFirstSampleFlags) payload.BE32();
            // Without per-sample durations every sample has the default: 30 samples of 1001 add
            // 30030 units. The count is widened first so that the product does not overflow 32
            // bits.
            if ((flags & kTrunDuration) == 0) {
                track->fragmentTime += uint64_t{count} * defaultDuration;
                CountDuration(*track, defaultDuration, count);
                return true;
            }
            // Per-sample fields; the durations are summed as far as the
            // box holds them.
            const uint32_t fields = 1 + ((flags & kTrunSize) ? 1 : 0) + ((flags & kTrunFlags) ? 1 : 0) +
                                    ((flags & kTrunCompositionOffset) ? 1 : 0);
            // Each field takes 4 bytes, and the leading 1 stands for the duration itself. With
            // duration and size a sample takes 8 bytes, so 80 bytes left hold 10 samples even if
            // the count says 12.
            const uint64_t fit = payload.Left() / (4u * fields);
            const uint64_t samples = std::min<uint64_t>({uint64_t{count}, fit, uint64_t{kMaxRunSamples}});
            for (uint64_t i = 0; i < samples; ++i) {
                const uint32_t d = payload.BE32();
                track->fragmentTime += d;
                CountDuration(*track, d, 1);
                // The duration comes first in each sample; this steps over the others to the next
                // one.
                payload.Skip(4u * (fields - 1));
            }
        }
        return true;
    });
}

// Only ever raises the duration, so the longest track wins and a longer value found earlier stays.
void Mp4Fragments::TakeMs(uint32_t ms) {
    if (ms > ctx_.durationMs) ctx_.durationMs = ms;
    ctx_.attributes.SetU32(KeyDuration, ctx_.durationMs);
}

void Mp4Fragments::Finish() {
    FragmentFacts& f = ctx_.facts.fragments;
    if (!f.movieExtends) return;
    // The "mehd" duration is in movie time units, while the track sums below are in each track's
    // own scale. A zero scale must not reach DurationToMs, which divides by it. For example, 30030
    // units at scale 30000 give 1001 ms.
    if (f.fragmentDuration != 0 && f.movieTimeScale != 0) {
        TakeMs(DurationToMs(f.fragmentDuration, f.movieTimeScale));
    } else {
        for (const FragmentedTrack& t : f.tracks) {
            if (t.timeScale != 0 && t.fragmentTime != 0) TakeMs(DurationToMs(t.fragmentTime, t.timeScale));
        }
    }
    // Frame rate: the time scale over the sample duration most samples of
    // the fragments have (writers give the first frame of a fragment a
    // longer one, and put it in the fragment's default when that frame's
    // run lists durations), else over the "trex" default.
    for (const FragmentedTrack& t : f.tracks) {
        // The stream index is checked because it is used to index the stream list below.
        if (!t.video || t.timeScale == 0 || t.streamIndex >= ctx_.streams.size()) continue;
        uint32_t duration = CommonDuration(t);
        if (duration == 0) duration = t.firstFragmentDuration != 0 ? t.firstFragmentDuration : t.defaultDuration;
        if (duration == 0) continue;
        // A scale of 30000 and a duration of 1001 give about 29.97 frames per second.
        const double rate = static_cast<double>(t.timeScale) / duration;
        StreamRecord& record = ctx_.streams[t.streamIndex];
        // A rate that is already set takes precedence over the one derived here.
        if (record.info.format.video.frameRate != 0) continue;
        record.InfoVideo().frameRate = rate;
        record.FormatVideo().frameRate = rate;
        ctx_.attributes.SetDouble(KeyFrameRate, rate);
    }
}

}  // namespace zan
