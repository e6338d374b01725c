// RIFF WAVE audio: the RIFF header and the wave format chunk give one audio
// stream, its codec and bit rate; the duration comes from the size of the
// data chunk (from the RIFF size when the walk finds no data chunk or its
// size is left 0 or unset; for compressed formats from the sample count of
// a "fact" chunk when there is one). RF64 and BW64 files (WAV beyond 4 GB)
// keep their sizes in a "ds64" chunk. Broadcast WAV files describe
// themselves in a "bext" chunk. Text tags of LIST/INFO chunks and ID3v2
// tags of "id3 " chunks are read before and after the data.
#pragma once

#include <cstdint>
#include <optional>

#include "core/MediaParser.h"
#include "io/ByteView.h"
#include "parsers/tags/TagWriter.h"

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
    // Chunks read after the data chunk (tags that writers append).
    static constexpr uint32_t kMaxTrailingChunks = 64;

protected:
    uint32_t LoadFile() override;

private:
    // What the chunk walk found.
    struct Chunks {
        std::optional<ByteView> format;
        uint32_t formatSize = 0;
        std::optional<uint32_t> factSamples;
        // ds64 of RF64 and BW64 files: the 64-bit RIFF and data sizes.
        std::optional<uint64_t> riffSize64;
        std::optional<uint64_t> dataSize64;
        std::optional<uint64_t> dataSize;  // as the data chunk (or ds64) gives it
    };

    bool WalkChunks(ByteView& file, Chunks* found, TagWriter& tags);
    void ReadTrailingChunks(ByteView& file, TagWriter& tags);
    void ReadHeaderChunk(uint32_t id, ByteView& chunk, Chunks* found, TagWriter& tags);
    // Chunks that may stand before or after the data: LIST/INFO, "id3 ",
    // "bext", "iXML"; false for other ids.
    bool ReadTagChunk(uint32_t id, ByteView& chunk, TagWriter& tags);
    void ReadBroadcastExtension(ByteView& chunk, TagWriter& tags);
};

// Content detector (WavDetector.cpp): 1 for a RIFF, RF64 or BW64 WAVE file.
MediaTypeCode DetectWav(SourceHandle& src, const char16_t* path);

}  // namespace zan
