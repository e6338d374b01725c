/*
 * Parses the parameter line of a Y4M file and works out how many bytes each raw frame takes.
 * ReadY4mHeader splits the line into tokens, Y4mChromaOf turns its chroma tag into a sample
 * layout, and Y4mFrameBytes combines the two. An unknown tag leaves the header readable but gives
 * no layout, and so no frame size.
 */
#include "parsers/elementary/Y4mHeader.h"

#include <cstring>
#include <string_view>

namespace zan::elementary {
namespace {

// Digits of a decimal value up to 2^32 - 1; false for anything else.
bool ParseNumber(std::string_view text, uint32_t* out) {
    // Ten digits are enough for 4294967295 and keep the 64-bit sum from overflowing; 4294967296 is
    // refused by the range test at the end.
    if (text.empty() || text.size() > 10) return false;
    uint64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + static_cast<uint64_t>(c - '0');
    }
    if (v > UINT32_MAX) return false;
    *out = static_cast<uint32_t>(v);
    return true;
}

// The first number may already be stored when the second fails, so callers reset both.
bool ParseRatio(std::string_view text, uint32_t* num, uint32_t* den) {
    const size_t colon = text.find(':');
    return colon != std::string_view::npos && ParseNumber(text.substr(0, colon), num) &&
           ParseNumber(text.substr(colon + 1), den);
}

struct ChromaRow {
    const char* tag;
    Y4mChroma chroma;
};

// The numbers are the bit depth and the divisors of chroma width and height, then comes the alpha
// flag. Divisors of 0 mean there are no chroma planes.
constexpr ChromaRow kChromas[] = {
    {"420jpeg", {8, 2, 2, false, u"4:2:0"}},  {"420paldv", {8, 2, 2, false, u"4:2:0"}},
    {"420mpeg2", {8, 2, 2, false, u"4:2:0"}}, {"420", {8, 2, 2, false, u"4:2:0"}},
    {"411", {8, 4, 1, false, u"4:1:1"}},      {"422", {8, 2, 1, false, u"4:2:2"}},
    {"444", {8, 1, 1, false, u"4:4:4"}},      {"444alpha", {8, 1, 1, true, u"4:4:4"}},
    {"mono", {8, 0, 0, false, u"4:0:0"}},     {"420p9", {9, 2, 2, false, u"4:2:0"}},
    {"420p10", {10, 2, 2, false, u"4:2:0"}},  {"420p12", {12, 2, 2, false, u"4:2:0"}},
    {"420p14", {14, 2, 2, false, u"4:2:0"}},  {"420p16", {16, 2, 2, false, u"4:2:0"}},
    {"422p9", {9, 2, 1, false, u"4:2:2"}},    {"422p10", {10, 2, 1, false, u"4:2:2"}},
    {"422p12", {12, 2, 1, false, u"4:2:2"}},  {"422p14", {14, 2, 1, false, u"4:2:2"}},
    {"422p16", {16, 2, 1, false, u"4:2:2"}},  {"444p9", {9, 1, 1, false, u"4:4:4"}},
    {"444p10", {10, 1, 1, false, u"4:4:4"}},  {"444p12", {12, 1, 1, false, u"4:4:4"}},
    {"444p14", {14, 1, 1, false, u"4:4:4"}},  {"444p16", {16, 1, 1, false, u"4:4:4"}},
    {"mono9", {9, 0, 0, false, u"4:0:0"}},    {"mono10", {10, 0, 0, false, u"4:0:0"}},
    {"mono12", {12, 0, 0, false, u"4:0:0"}},  {"mono14", {14, 0, 0, false, u"4:0:0"}},
    {"mono16", {16, 0, 0, false, u"4:0:0"}},
};

}  // namespace

bool IsY4m(std::span<const uint8_t> head) {
    constexpr size_t n = sizeof kY4mSignature - 1;
    return head.size() >= n && std::memcmp(head.data(), kY4mSignature, n) == 0;
}

std::optional<Y4mHeader> ReadY4mHeader(std::span<const uint8_t> head) {
    if (!IsY4m(head)) return std::nullopt;
    // The search for the line's end is bounded, so a long file without a newline is refused early.
    const std::string_view text(reinterpret_cast<const char*>(head.data()), std::min(head.size(), kMaxY4mLine));
    const size_t end = text.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    Y4mHeader h;
    // The newline is included, which makes this the offset of the first frame line.
    h.lineLength = static_cast<uint32_t>(end + 1);
    std::string_view rest = text.substr(sizeof kY4mSignature - 1, end - (sizeof kY4mSignature - 1));
    while (!rest.empty()) {
        const size_t space = rest.find(' ');
        const std::string_view token = rest.substr(0, space);
        rest = space == std::string_view::npos ? std::string_view() : rest.substr(space + 1);
        // Two spaces in a row produce an empty token, which has no letter to switch on.
        if (token.empty()) continue;
        const std::string_view value = token.substr(1);
        switch (token[0]) {
            // A size that does not parse makes the header useless, whereas a bad frame rate or
            // aspect is merely set to unknown.
            case 'W': if (!ParseNumber(value, &h.width)) return std::nullopt; break;
            case 'H': if (!ParseNumber(value, &h.height)) return std::nullopt; break;
            case 'F': if (!ParseRatio(value, &h.rateNum, &h.rateDen)) h.rateNum = h.rateDen = 0; break;
            case 'A': if (!ParseRatio(value, &h.aspectNum, &h.aspectDen)) h.aspectNum = h.aspectDen = 0; break;
            case 'I': if (value.size() == 1) h.interlacing = value[0]; break;
            // The longest tag in the table has 8 characters, so cutting at 16 cannot make a wrong
            // value match.
            case 'C': h.chroma = std::string(value.substr(0, 16)); break;
            default: break;  // X extensions and unknown letters
        }
    }
    if (h.width == 0 || h.height == 0) return std::nullopt;
    return h;
}

std::optional<Y4mChroma> Y4mChromaOf(const std::string& chroma) {
    for (const ChromaRow& row : kChromas) {
        // The whole tag must match, case included, so the order of the rows does not matter.
        if (chroma == row.tag) return row.chroma;
    }
    return std::nullopt;
}

uint64_t Y4mFrameBytes(const Y4mHeader& header, const Y4mChroma& chroma) {
    const uint64_t w = header.width;
    const uint64_t h = header.height;
    // Above 8 bits each sample takes two bytes, so 10 bits cost as much as 16.
    const uint64_t sampleBytes = chroma.bitDepth > 8 ? 2 : 1;
    uint64_t samples = w * h;
    // Odd sizes round up: 5x3 in 4:2:0 has 15 luma samples and two chroma planes of 3x2, 27 in
    // all.
    if (chroma.subX != 0) samples += 2 * ((w + chroma.subX - 1) / chroma.subX) * ((h + chroma.subY - 1) / chroma.subY);
    // The alpha plane has the full picture size.
    if (chroma.alpha) samples += w * h;
    return samples * sampleBytes;
}

}  // namespace zan::elementary
