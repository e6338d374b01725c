// The MPEG stream engine: reads the head and the tail of a file, demuxes
// them as a transport stream, a program stream or an elementary stream,
// and answers the queries of the C interface.
#pragma once

#include <cstdint>
#include <memory>

#include "Demuxed.h"
#include "EngineInput.h"

namespace zan::mxpar {

class MpegEngine {
public:
    // Bytes read at the head and the tail of a file; a file up to both
    // together is read whole, in one read.
    static constexpr uint32_t kHeadBytes = 2u << 20;
    static constexpr uint32_t kTailBytes = 1u << 20;

    // Null when the input holds no stream the engine can read.
    static std::unique_ptr<MpegEngine> Open(EngineInput& input);

    uint64_t Duration100ns() const { return duration_; }
    size_t ProgramCount() const { return demuxed_.programs.size(); }
    // Stream counts of one program; 0 for an index out of range.
    size_t VideoCount(int32_t program) const;
    size_t AudioCount(int32_t program) const;
    // Null for indices out of range.
    const ElementaryStream* Video(int32_t program, int32_t stream) const;
    const ElementaryStream* Audio(int32_t program, int32_t stream) const;
    size_t SubtitleCount(int32_t program) const;
    const SubtitleStream* Subtitle(int32_t program, int32_t stream) const;

private:
    const Program* ProgramAt(int32_t index) const;

    Demuxed demuxed_;
    uint64_t duration_ = 0;
};

}  // namespace zan::mxpar
