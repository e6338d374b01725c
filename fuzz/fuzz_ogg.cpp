// The Ogg parser over fuzz input. libogg drops every page whose checksum is
// wrong, which would hide nearly every mutation from the parser, so the
// checksums of the pages found in the input are set right first, unless the
// input's last byte is odd (bad checksums stay covered that way).
#include <cstring>
#include <vector>

#include "FuzzSupport.h"
#include "parsers/ogg/OggParser.h"

namespace {

uint32_t PageCrc(const uint8_t* data, size_t size) {
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t r = i << 24;
            for (int b = 0; b < 8; ++b) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
            table[i] = r;
        }
        ready = true;
    }
    uint32_t crc = 0;
    for (size_t i = 0; i < size; ++i) crc = (crc << 8) ^ table[((crc >> 24) ^ data[i]) & 0xFF];
    return crc;
}

void FixPageChecksums(std::vector<uint8_t>& b) {
    for (size_t at = 0; at + 27 <= b.size(); ++at) {
        if (std::memcmp(&b[at], "OggS", 4) != 0) continue;
        const size_t segments = b[at + 26];
        if (at + 27 + segments > b.size()) break;
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) body += b[at + 27 + i];
        const size_t size = 27 + segments + body;
        if (at + size > b.size()) break;
        std::memset(&b[at + 22], 0, 4);
        const uint32_t crc = PageCrc(&b[at], size);
        for (int i = 0; i < 4; ++i) b[at + 22 + i] = static_cast<uint8_t>(crc >> (8 * i));
        at += size - 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size);
    if (size == 0 || (data[size - 1] & 1) == 0) FixPageChecksums(bytes);
    zan::fuzz::RunParser(&zan::MakeParser<zan::OggParser>, bytes.data(), bytes.size());
    return 0;
}
