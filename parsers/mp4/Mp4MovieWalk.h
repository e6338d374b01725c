// The movie box ("moov") and what it holds: the movie header, the tracks
// with their track, media and handler headers and media information, user
// data, and a zlib-compressed movie header ("cmov") that is inflated and
// walked like a file of its own.
#pragma once

#include <cstdint>

#include "parsers/mp4/Mp4Box.h"
#include "parsers/mp4/Mp4Context.h"

namespace zan {

class Mp4MovieWalk {
public:
    // Limits on a compressed movie header: the inflated size it declares,
    // and how much that may exceed the compressed bytes (deflate cannot
    // expand by more than about 1032 to 1).
    static constexpr uint32_t kMaxInflatedBytes = 64u << 20;
    static constexpr uint64_t kMaxInflateRatio = 1032;

    explicit Mp4MovieWalk(Mp4Context& ctx) : ctx_(ctx) {}

    // Walks a "moov" payload from the current position up to end.
    bool Movie(uint64_t end);

private:
    bool MovieHeaderBox(const BoxHeader& box);
    bool Track(uint64_t end);
    bool TrackHeaderBox();
    bool Media(uint64_t end);
    void MediaHeaderBox();
    void HandlerBox(const BoxHeader& box);
    bool MediaInformation(uint64_t end);
    bool CompressedMovie();
    void TakeDuration(uint64_t duration, uint32_t timeScale);

    Mp4Context& ctx_;
};

}  // namespace zan
