/*
 * Decodes Base64 in groups of four characters: each adds 6 bits to an accumulator, and a full
 * group of 24 bits goes out as three bytes. ValueOf gives a value or one of three negative
 * classes, which the loop tests before it shifts anything in.
 */
#include "formats/Base64.h"

#include <algorithm>

namespace zan {
namespace {

// 0 to 63 for the alphabet, -1 for blanks, -2 for padding, -3 otherwise.
int ValueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') return -1;
    if (c == '=') return -2;
    return -3;
}

}  // namespace

std::optional<std::vector<uint8_t>> DecodeBase64(std::string_view text, size_t maxBytes) {
    std::vector<uint8_t> out;
    out.reserve(std::min(text.size() / 4 * 3, maxBytes));
    uint32_t bits = 0;
    int count = 0;
    bool padded = false;
    for (char c : text) {
        const int v = ValueOf(c);
        if (v == -1) continue;
        if (v == -3) return std::nullopt;
        if (v == -2) {
            // Padding is noted but not counted, so text without it decodes as well.
            padded = true;
            continue;
        }
        if (padded) return std::nullopt;  // characters after the padding
        bits = (bits << 6) | static_cast<uint32_t>(v);
        if (++count < 4) continue;
        for (int shift = 16; shift >= 0 && out.size() < maxBytes; shift -= 8) out.push_back(static_cast<uint8_t>(bits >> shift));
        if (out.size() >= maxBytes) return out;
        bits = 0;
        count = 0;
    }
    // A last group of two or three characters holds one or two bytes.
    if (count == 1) return std::nullopt;
    // Two characters hold 12 bits, the byte being the top 8: "TQ" is 19 and 16, 19 * 64 + 16 =
    // 1232, and 1232 >> 4 = 77, 'M'.
    if (count >= 2) out.push_back(static_cast<uint8_t>(bits >> (count == 2 ? 4 : 10)));
    if (count == 3 && out.size() < maxBytes) out.push_back(static_cast<uint8_t>(bits >> 2));
    return out;
}

}  // namespace zan
