#include "formats/StartCodes.h"

namespace zan {

size_t FindStartCode(std::span<const uint8_t> data, size_t from) {
    for (size_t i = from; i + 2 < data.size(); ++i) {
        if (data[i + 2] > 1) {
            i += 2;  // neither of the next two can be the prefix's last byte
        } else if (data[i] == 0 && data[i + 1] == 0 && data[i + 2] == 1) {
            return i;
        }
    }
    return kNoStartCode;
}

std::vector<uint8_t> UnescapeNal(std::span<const uint8_t> nal, size_t maxBytes) {
    std::vector<uint8_t> out;
    out.reserve(nal.size() < maxBytes ? nal.size() : maxBytes);
    int zeros = 0;
    for (uint8_t b : nal) {
        if (out.size() >= maxBytes) break;
        if (zeros >= 2 && b == 3) {
            zeros = 0;
            continue;
        }
        zeros = b == 0 ? zeros + 1 : 0;
        out.push_back(b);
    }
    out.insert(out.end(), 4, 0);
    return out;
}

std::vector<uint8_t> PaddedCopy(std::span<const uint8_t> bytes, size_t maxBytes) {
    const size_t n = bytes.size() < maxBytes ? bytes.size() : maxBytes;
    std::vector<uint8_t> out(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), 4, 0);
    return out;
}

}  // namespace zan
