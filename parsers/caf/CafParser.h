// Core Audio Format files: "caff", u16 version (1), u16 flags, then chunks
// of a four-character type and a big-endian signed 64-bit size (-1 for a
// last "data" chunk that runs to the end of the file). "desc" describes
// the audio (rate, format id and flags, bytes and frames per packet,
// channels, bits), "pakt" counts the packets and the valid frames of a
// variable-rate stream, "data" holds an edit count and the audio, "info"
// text pairs (title, artist, ...).
#pragma once

#include <cstdint>
#include <optional>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"
#include "parsers/tags/TagWriter.h"

namespace zan {

class CafParser final : public AudioFileParser {
public:
    explicit CafParser(SourceHandle* source);

    static constexpr uint32_t kMaxChunks = 4096;
    // Strings of one "info" chunk read at most.
    static constexpr uint32_t kMaxInfoEntries = 256;

protected:
    uint32_t LoadFile() override;

private:
    struct Description {
        uint32_t sampleRate = 0;
        uint32_t formatId = 0;
        uint32_t formatFlags = 0;
        uint32_t bytesPerPacket = 0;
        uint32_t framesPerPacket = 0;
        uint32_t channels = 0;
        uint32_t bits = 0;
    };

    static std::optional<Description> ReadDescription(ByteView& chunk);
    static void ReadInfo(ByteView& chunk, TagWriter& tags);
    void Describe(const Description& d, std::optional<uint64_t> validFrames, uint64_t dataBytes);
};

// Content detector (CafDetector.cpp): MediaCaf for "caff", version 1, and the desc chunk.
MediaTypeCode DetectCaf(SourceHandle& src, const char16_t* path);

}  // namespace zan
