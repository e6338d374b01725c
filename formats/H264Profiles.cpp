/*
 * Turns profile and level codes into display text through two constant tables that share one
 * linear search; a code without a row yields null there, which becomes a left-out part or false.
 */
#include "formats/H264Profiles.h"

#include <cstddef>

namespace zan {
namespace {

struct ByteName {
    uint8_t code;
    const char16_t* text;
};

constexpr ByteName kH264Profiles[] = {
    {66, u"H.264 Baseline"}, {77, u"H.264 Main"},         {88, u"H.264 Extended"},
    {100, u"H.264 High"},    {110, u"H.264 High 10"},     {122, u"H.264 High 4:2:2"},
    {144, u"H.264 High 4:4:4"},
    // What libx264 writes for 4:4:4 input (ffmpeg's default from RGB
    // sources), the successor of 144.
    {244, u"H.264 High 4:4:4 Predictive"},
};

constexpr ByteName kH264Levels[] = {
    {10, u"@L1.0"}, {11, u"@L1.1"}, {12, u"@L1.2"}, {13, u"@L1.3"}, {20, u"@L2.0"},
    {21, u"@L2.1"}, {22, u"@L2.2"}, {30, u"@L3.0"}, {31, u"@L3.1"}, {32, u"@L3.2"},
    {40, u"@L4.0"}, {41, u"@L4.1"}, {42, u"@L4.2"}, {50, u"@L5.0"}, {51, u"@L5.1"},
};

template <size_t N>
const char16_t* Find(const ByteName (&table)[N], uint32_t code) {
    for (const auto& row : table) {
        if (row.code == code) return row.text;
    }
    return nullptr;
}

}  // namespace

std::u16string H264ProfileLevelName(uint8_t profile, uint8_t level) {
    std::u16string name;
    if (const char16_t* p = Find(kH264Profiles, profile)) name += p;
    if (const char16_t* l = Find(kH264Levels, level)) name += l;
    return name;
}

// The full 32-bit value is compared, so 356 finds no row instead of wrapping to 100.
bool IsNamedH264Profile(uint32_t profile) { return Find(kH264Profiles, profile) != nullptr; }

}  // namespace zan
