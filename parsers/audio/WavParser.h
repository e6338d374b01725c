// RIFF WAVE audio: the RIFF header and the wave format chunk give one audio
// stream, its codec and bit rate; the duration comes from the RIFF size.
#pragma once

#include "core/MediaParser.h"

namespace zan {

class WavParser final : public MediaParser {
public:
    explicit WavParser(SourceHandle* source);

    // The wave format chunk is looked for within this many bytes of the start.
    static constexpr uint64_t kFormatSearchLimit = 1u << 20;

protected:
    uint32_t LoadFile() override;

private:
    bool FindFormatChunk();
};

}  // namespace zan
