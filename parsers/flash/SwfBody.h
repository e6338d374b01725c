// The body of a compressed SWF file as a byte source: what follows the
// first 8 bytes ("CWS"/"ZWS", version, file length), decompressed on
// demand. "CWS" bodies are a zlib stream from byte 8; "ZWS" bodies (LZMA)
// hold a 32-bit compressed length at byte 8, the 5 bytes of LZMA
// properties at byte 12 and raw LZMA data from byte 17.
//
// Decoding is streaming and bounded: only the bytes read so far are
// decoded, through a fixed window; a skip forward decodes and drops; a
// seek before the window starts the decoder again. The body never offers
// more than kMaxBodyBytes, however large the file length field claims it
// is, so a stream that inflates without end costs at most that much work.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "io/ByteSource.h"
#include "io/SourceHandle.h"

namespace zan::swf {

enum class Compression { Zlib, Lzma };

class CompressedBody final : public ByteSource {
public:
    static constexpr uint64_t kMaxBodyBytes = 16 * 1024 * 1024;
    // Memory the LZMA decoder may take; its dictionary is cut to the bytes
    // the body offers, so this is only a second guard.
    static constexpr uint64_t kLzmaMemoryLimit = 64 * 1024 * 1024;

    // file: the whole SWF file; claimedLength: the header's file length
    // (the uncompressed size, header included).
    CompressedBody(SourceHandle& file, Compression method, uint32_t claimedLength);
    ~CompressedBody() override;
    CompressedBody(const CompressedBody&) = delete;
    CompressedBody& operator=(const CompressedBody&) = delete;

    uint64_t GetSize() override { return size_; }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override;
    uint32_t Seek(int64_t offset, uint32_t origin) override;

    // Decoded bytes so far, dropped ones included (for tests).
    uint64_t Decoded() const { return windowStart_ + window_.size(); }

    class Decoder;

private:
    bool Restart();
    bool DecodeMore();

    SourceHandle& file_;
    Compression method_;
    uint64_t size_;
    uint64_t pos_ = 0;
    std::unique_ptr<Decoder> decoder_;
    std::vector<uint8_t> window_;
    uint64_t windowStart_ = 0;
};

}  // namespace zan::swf
