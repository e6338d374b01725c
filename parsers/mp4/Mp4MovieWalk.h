// The movie box ("moov") and what it holds: the movie header, the tracks
// with their track, media and handler headers and media information, user
// data, and a zlib-compressed movie header ("cmov") that is inflated and
// walked like a file of its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
    // Compressed bytes a stream may hold beyond the inflated size: deflate
    // stores data it cannot shrink in blocks of at most 65535 bytes with 5
    // bytes of framing each, and zlib adds 6 bytes of header and check.
    static uint64_t MaxCompressedSize(uint32_t inflatedSize) {
        return uint64_t{inflatedSize} + (uint64_t{inflatedSize} / 65535 + 1) * 5 + 6 + 64;
    }
    // The compressed bytes are read and inflated in steps of this size.
    static constexpr uint32_t kInflateStep = 64u << 10;
    // Tracks remembered for the fragments of a fragmented file.
    static constexpr size_t kMaxFragmentedTracks = 64;

    explicit Mp4MovieWalk(Mp4Context& ctx) : ctx_(ctx) {}

    // Walks a "moov" payload.
    bool Movie(ByteView body);

private:
    bool MovieHeaderBox(const BoxHeader& box, ByteView& body);
    bool Track(ByteView body);
    bool TrackHeaderBox(ByteView& body);
    void RecordTrackFacts(uint32_t stream);
    std::string TrackLanguage() const;
    bool Media(ByteView body);
    void MediaHeaderBox(ByteView& body);
    void ExtendedLanguageBox(ByteView& body);
    void HandlerBox(ByteView& body);
    bool MediaInformation(ByteView body);
    bool CompressedMovie(ByteView& body);
    static bool Inflate(ByteView compressed, uint32_t inflatedSize, std::vector<uint8_t>* out);
    void TakeDuration(uint64_t duration, uint32_t timeScale);

    Mp4Context& ctx_;
};

}  // namespace zan
