// Fragmented MP4: a movie whose "moov" holds "mvex" (with "mehd", the whole
// duration, and one "trex" of defaults per track) and whose samples are
// described by "moof" boxes, each "traf" holding "tfhd" (the track ID and
// defaults) and "trun" runs (sample count, and per sample the fields its
// flags select). Only the fragment headers are read, never the media data.
#pragma once

#include <cstdint>

#include "io/ByteView.h"
#include "parsers/mp4/Mp4Box.h"
#include "parsers/mp4/Mp4Context.h"

namespace zan {

class Mp4Fragments {
public:
    // Samples of one run whose durations are summed at most.
    static constexpr uint32_t kMaxRunSamples = 1u << 20;

    explicit Mp4Fragments(Mp4Context& ctx) : ctx_(ctx) {}

    // An "mvex" payload.
    bool MovieExtends(ByteView body);
    // A top-level "moof" payload.
    bool MovieFragment(ByteView body);
    // After the walk: the duration from "mehd", else from the fragments,
    // and the frame rate of video tracks from their default duration.
    void Finish();

private:
    bool TrackFragment(ByteView body);
    FragmentedTrack* Find(uint32_t trackId);
    void TakeMs(uint32_t ms);

    Mp4Context& ctx_;
};

}  // namespace zan
