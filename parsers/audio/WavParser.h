// RIFF WAVE audio: the RIFF header and the wave format chunk give one audio
// stream, its codec and bit rate; the duration comes from the RIFF size (for
// compressed formats from the sample count of a "fact" chunk when there is
// one). The text tags of a LIST/INFO chunk near the start are read too.
#pragma once

#include <cstdint>
#include <optional>

#include "core/MediaParser.h"
#include "io/ByteView.h"

namespace zan {

class WavParser final : public MediaParser {
public:
    explicit WavParser(SourceHandle* source);

    // The wave format chunk is looked for within this many bytes of the start.
    static constexpr uint64_t kFormatSearchLimit = 1u << 20;
    // Chunks passed over on the way to it.
    static constexpr uint32_t kMaxChunks = 4096;
    // "fact" and LIST/INFO chunks are read only when they start within this
    // many bytes; the walk after the format chunk stops there (or at "data").
    static constexpr uint64_t kHeaderReadLimit = 64u << 10;

protected:
    uint32_t LoadFile() override;

private:
    // What the chunk walk found.
    struct Chunks {
        std::optional<ByteView> format;
        uint32_t formatSize = 0;
        std::optional<uint32_t> factSamples;
    };

    bool WalkChunks(ByteView& file, Chunks* found);
    void ReadHeaderChunk(uint32_t id, ByteView& chunk, Chunks* found);
};

// Content detector (WavDetector.cpp): 1 for a RIFF WAVE file.
MediaTypeCode DetectWav(SourceHandle& src, const char16_t* path);

}  // namespace zan
