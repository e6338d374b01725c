// RIFF WAVE audio: the RIFF header and the wave format chunk give one audio
// stream, its codec and bit rate; the duration comes from the RIFF size.
#pragma once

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

protected:
    uint32_t LoadFile() override;

private:
    std::optional<ByteView> FindFormatChunk(ByteView& file, uint32_t* declaredSize);
};

}  // namespace zan
