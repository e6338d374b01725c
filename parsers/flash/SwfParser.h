// SWF: an 8-byte header ("FWS", or "CWS"/"ZWS" when the rest is zlib or
// LZMA compressed; version; file length, little-endian), then the movie
// header (frame size as a bit-packed rectangle in twips, frame rate in 8.8
// fixed point, frame count) and the tags. Each tag starts with a 16-bit
// little-endian code-and-length (code in bits 15-6, length in bits 5-0;
// length 0x3F announces a 32-bit length).
//
// The movie is one video stream of the frame size and rate; the duration
// is frames over rate. The first sound stream head (tags 18 and 45) gives
// the audio stream. Compressed bodies are decoded only as far as the walk
// reads (see SwfBody.h).
#pragma once

#include <cstdint>

#include "core/MediaParser.h"
#include "io/ByteView.h"

namespace zan {

class SwfParser final : public MediaParser {
public:
    explicit SwfParser(SourceHandle* source);

    bool Compressed() const { return compressed; }

    // Tags walked at most in search of a sound stream head, which normally
    // stands in the first frame: a body of a million two-byte tags ends
    // the search instead of a walk through millions more.
    static constexpr uint32_t kMaxTags = 1024 * 1024;
    // Tags after an MP3 sound stream head looked through for its first
    // block, whose frame header gives the bit rate; writers put the block
    // into the same frame.
    static constexpr uint32_t kMaxTagsToFirstBlock = 64;

protected:
    uint32_t LoadFile() override;

private:
    void ReadMovieHeader(ByteView& body);
    void WalkTags(ByteView& body);
    void OnSoundStreamHead(uint32_t code, ByteView& tag);
    void OnFirstSoundBlock(ByteView& tag);
    void CountShownFrames(ByteView& body);

    double frameRate = 0;
    // The sound stream head's, for the blocks' sample counts.
    bool mp3Sound = false;
    uint32_t soundRate = 0;
    bool soundFound = false;
    size_t soundIndex = 0;
    bool compressed = false;
};

// Content detector (SwfDetector.cpp): 522 for the three SWF signatures.
MediaTypeCode DetectSwf(SourceHandle& src, const char16_t* path);

}  // namespace zan
