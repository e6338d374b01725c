// Raw AC-3 and E-AC-3 elementary streams (.ac3, .eac3): sync frames one
// after another from the start of the file. The first frame gives rate,
// channels and bit rate; a walk over the frames of the first window
// confirms the stream (every frame must start where the last one ended)
// and measures the average frame, from which the duration of the whole
// file follows (or, when the window holds the whole file, from the frames
// themselves). E-AC-3 dependent substreams count with the frame they
// extend, and add their channels to the program of the independent
// substream before them (a 7.1 program is a 5.1 independent substream and
// a dependent one that carries the back pair). Only the first program
// (independent substream 0) is described.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "core/AudioFileParser.h"
#include "formats/Ac3Header.h"

namespace zan {

class Ac3Parser final : public AudioFileParser {
public:
    explicit Ac3Parser(SourceHandle* source);

    // Bytes read from the start of the file for the walk.
    static constexpr uint32_t kWindow = 64u << 10;
    // Frames walked at most.
    static constexpr uint32_t kMaxFrames = 256;
    // Frames that must follow one another for a stream to count as AC-3
    // (fewer when the file ends first).
    static constexpr uint32_t kConfirmFrames = 3;

    struct Walk {
        Ac3Header first;
        uint32_t independentFrames = 0;  // frames that start a new block of samples
        uint64_t bytes = 0;              // bytes the walked frames take
        bool reachedEnd = false;         // the walk ended exactly at the end of the window
        uint16_t locations = 0;          // channel locations of the first program
    };
    // The frames of window (the file's first bytes); nullopt when they do not
    // chain from offset 0.
    static std::optional<Walk> WalkFrames(std::span<const uint8_t> window);

protected:
    uint32_t LoadFile() override;
};

// Content detector (Ac3Detector.cpp): MediaAc3 for sync frames chained from offset 0.
MediaTypeCode DetectAc3(SourceHandle& src, const char16_t* path);

}  // namespace zan
