// WavPack files: a sequence of blocks, each "wvpk", a u32 size of the rest
// of the block, the version (0x402 to 0x410), the total sample count of
// the file (bits 0-31, and bits 32-39 in a byte of their own from version
// 5 on; all ones in 32 bits when unknown), the block's first sample and
// sample count, flags and a checksum, then metadata sub-blocks and the
// coded audio. All little-endian. The first block tells the format: bytes
// per sample, mono, hybrid (lossy) coding, floating point, the rate index;
// sub-blocks give the channel count of multichannel files and rates that
// the index table does not hold. APEv2 and ID3v1 tags follow the blocks.
#pragma once

#include <cstdint>
#include <optional>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"

namespace zan {

class WavPackParser final : public AudioFileParser {
public:
    explicit WavPackParser(SourceHandle* source);

    static constexpr uint32_t kHeaderSize = 32;
    // Metadata sub-blocks of the first block looked at.
    static constexpr uint32_t kMaxSubBlocks = 64;

    struct BlockHeader {
        uint32_t blockSize = 0;  // the whole block
        uint16_t version = 0;
        uint64_t totalSamples = 0;
        bool totalKnown = false;
        uint32_t flags = 0;
    };
    // The 32 bytes at b; nullopt without "wvpk" or with a version outside
    // 0x402 to 0x410.
    static std::optional<BlockHeader> ParseBlockHeader(const uint8_t* b);

protected:
    uint32_t LoadFile() override;
};

// Content detector (WavPackDetector.cpp): MediaWavPack for a block header.
MediaTypeCode DetectWavPack(SourceHandle& src, const char16_t* path);

}  // namespace zan
