// SWF parser and detector over arbitrary bytes, read as a file and then as
// the body of an uncompressed, a zlib-compressed ("CWS") and an
// LZMA-compressed ("ZWS") movie, so that the movie header, the tag walk
// and both decoders see the same bytes.
#include <lzma.h>
#include <zlib.h>

#include <vector>

#include "FuzzSupport.h"
#include "parsers/flash/SwfParser.h"

namespace {

// Builds the eight bytes each wrapped movie starts with: signature, version 10 and a little-endian
// length that counts header plus uncompressed body. A 300-byte body gives 308, stored as 34 01 00
// 00.
std::vector<uint8_t> Header(char first, size_t bodySize) {
    const uint32_t length = static_cast<uint32_t>(8 + bodySize);
    return {static_cast<uint8_t>(first), 'W', 'S', 10, static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8),
            static_cast<uint8_t>(length >> 16), static_cast<uint8_t>(length >> 24)};
}

// The header's length is that of the unpacked movie, so Header gets size, not packedSize.
// compress2 lowers packedSize from the bound to the bytes written, and only those are copied. An
// empty result means failure.
std::vector<uint8_t> Cws(const uint8_t* data, size_t size) {
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, data, static_cast<uLong>(size), 1) != Z_OK) return {};
    std::vector<uint8_t> out = Header('C', size);
    out.insert(out.end(), packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(packedSize));
    return out;
}

std::vector<uint8_t> Zws(const uint8_t* data, size_t size) {
    lzma_options_lzma options;
    if (lzma_lzma_preset(&options, 0)) return {};
    // As large as the biggest input the caller packs, 64 KiB.
    options.dict_size = 1u << 16;
    lzma_stream s = LZMA_STREAM_INIT;
    if (lzma_alone_encoder(&s, &options) != LZMA_OK) return {};
    std::vector<uint8_t> packed(size + size / 2 + 256);
    s.next_in = data;
    s.avail_in = size;
    s.next_out = packed.data();
    s.avail_out = packed.size();
    // This one call must finish the stream: if packed is too small, rc is not LZMA_STREAM_END and
    // the result is empty.
    const lzma_ret rc = lzma_code(&s, LZMA_FINISH);
    const size_t written = packed.size() - s.avail_out;
    lzma_end(&s);
    if (rc != LZMA_STREAM_END || written < 13) return {};
    std::vector<uint8_t> out = Header('Z', size);
    // The encoder's 13-byte header is five property bytes and an eight-byte size. ZWS has the
    // compressed length first, then the properties and the data, so that size is dropped. 113
    // bytes written give a length of 100.
    const uint32_t compressed = static_cast<uint32_t>(written - 13);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(compressed >> (8 * i)));
    out.insert(out.end(), packed.begin(), packed.begin() + 5);
    out.insert(out.end(), packed.begin() + 13, packed.begin() + static_cast<std::ptrdiff_t>(written));
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const zan::ParserFactory make = &zan::MakeParser<zan::SwfParser>;
    zan::fuzz::RunParser(make, data, size);
    std::vector<uint8_t> fws = Header('F', size);
    fws.insert(fws.end(), data, data + size);
    zan::fuzz::RunParser(make, fws.data(), fws.size());
    // Larger inputs skip both compressors and run only as they are and as FWS.
    if (size <= (1u << 16)) {
        const std::vector<uint8_t> cws = Cws(data, size);
        if (!cws.empty()) zan::fuzz::RunParser(make, cws.data(), cws.size());
        const std::vector<uint8_t> zws = Zws(data, size);
        if (!zws.empty()) zan::fuzz::RunParser(make, zws.data(), zws.size());
    }
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectSwf(handle, u"/fuzz/input.swf");
    return 0;
}
