// Raw DTS elementary streams (.dts): core frames one after another from the
// start of the file, each possibly followed by a DTS-HD extension
// substream (sync 64582025, its size in its header). The first core header
// gives rate, channels and the samples of a frame; a walk over the frames
// of the first window confirms the chain and measures the average frame,
// from which the duration of the whole file follows.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/AudioFileParser.h"
#include "formats/DtsHeader.h"

namespace zan {

class DtsParser final : public AudioFileParser {
public:
    explicit DtsParser(SourceHandle* source);

    static constexpr uint32_t kWindow = 64u << 10;
    static constexpr uint32_t kMaxFrames = 256;
    static constexpr uint32_t kConfirmFrames = 3;

    struct Walk {
        DtsHeader first;
        uint32_t frames = 0;   // whole core frames (with their extensions)
        uint64_t bytes = 0;
        bool extension = false;  // a DTS-HD substream follows the core frames
        bool reachedEnd = false;
    };
    static std::optional<Walk> WalkFrames(std::span<const uint8_t> window);

protected:
    uint32_t LoadFile() override;
};

// Content detector (DtsDetector.cpp): MediaDts for core frames chained from offset 0.
MediaTypeCode DetectDts(SourceHandle& src, const char16_t* path);

}  // namespace zan
