// MP4 / QuickTime parser over arbitrary bytes, read as a file and, a second
// time, as the inflated contents of a compressed movie header.
#include <zlib.h>

#include <vector>

#include "FuzzSupport.h"
#include "parsers/mp4/Mp4Parser.h"

namespace {

void PutBE32(std::vector<uint8_t>& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// Writes only the header. payloadSize leaves out these 8 bytes, and the caller must append exactly
// that much, nested boxes included.
void PutBox(std::vector<uint8_t>& out, const char* type, uint32_t payloadSize) {
    PutBE32(out, 8 + payloadSize);
    out.insert(out.end(), type, type + 4);
}

// moov(cmov(dcom "zlib", cmvd(size, zlib(data)))).
std::vector<uint8_t> CompressedMovie(const uint8_t* data, size_t size) {
    // Starts as the worst-case size; compress2 replaces it with the real one, to which the buffer
    // is then cut.
    uLongf packedSize = compressBound(static_cast<uLong>(size));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, data, static_cast<uLong>(size), 1) != Z_OK) return {};
    packed.resize(packedSize);
    const uint32_t cmvd = 4 + static_cast<uint32_t>(packed.size());
    // The 12 is the whole dcom box and the 8 is the cmvd header. With 100 packed bytes, cmvd is
    // 104, cmov 124, and the moov size field 140.
    const uint32_t cmov = 12 + 8 + cmvd;
    std::vector<uint8_t> out;
    PutBox(out, "moov", 8 + cmov);
    PutBox(out, "cmov", cmov);
    PutBox(out, "dcom", 4);
    out.insert(out.end(), {'z', 'l', 'i', 'b'});
    PutBox(out, "cmvd", cmvd);
    PutBE32(out, static_cast<uint32_t>(size));
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::Mp4Parser>, data, size);
    // The cap of 65536 bytes bounds the compression work per input; empty input has nothing to
    // wrap.
    if (size > 0 && size <= (1u << 16)) {
        const std::vector<uint8_t> wrapped = CompressedMovie(data, size);
        if (!wrapped.empty()) zan::fuzz::RunParser(&zan::MakeParser<zan::Mp4Parser>, wrapped.data(), wrapped.size());
    }
    return 0;
}
