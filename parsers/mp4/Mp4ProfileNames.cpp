/*
 * Turns an MPEG-4 Visual profile-and-level byte into display text by searching a constant table
 * and joining the profile and level of the matching row. It keeps no state, and a byte without a
 * row gives an empty string.
 */
#include "parsers/mp4/Mp4ProfileNames.h"

namespace zan {
namespace {

// MPEG-4 Visual (ISO/IEC 14496-2 annex G) profile_and_level_indication.
// The spelling "Efficieny" is the one these names have always carried.
struct VisualName {
    uint8_t code;
    const char16_t* profile;
    // Text rather than a number, since one level is "3b".
    const char16_t* level;
};

// Rows pair a whole byte with its name because the two hex digits do not split cleanly into
// profile and level: 0x08 is Simple level 0, and 0xE5 is Core Studio level 1 although 0xE4 is
// Simple Studio level 4. Each code appears once, so row order does not affect the result.
constexpr VisualName kVisualProfiles[] = {
    {0x08, u"Simple", u"0"}, {0x01, u"Simple", u"1"}, {0x02, u"Simple", u"2"}, {0x03, u"Simple", u"3"},
    {0x10, u"Simple Scalable", u"0"}, {0x11, u"Simple Scalable", u"1"}, {0x12, u"Simple Scalable", u"2"},
    {0x21, u"Core", u"1"}, {0x22, u"Core", u"2"},
    {0x32, u"Main", u"2"}, {0x33, u"Main", u"3"}, {0x34, u"Main", u"4"},
    {0x42, u"N-bit", u"2"},
    {0x51, u"Scalable Texture", u"1"},
    {0x61, u"Simple Face Animation", u"1"}, {0x62, u"Simple Face Animation", u"2"},
    {0x63, u"Simple FBA", u"1"}, {0x64, u"Simple FBA", u"2"},
    {0x71, u"Basic Animated Texture", u"1"}, {0x72, u"Basic Animated Texture", u"2"},
    {0x81, u"Hybrid", u"1"}, {0x82, u"Hybrid", u"2"},
    {0x91, u"Advanced Real Time Simple", u"1"}, {0x92, u"Advanced Real Time Simple", u"2"},
    {0x93, u"Advanced Real Time Simple", u"3"}, {0x94, u"Advanced Real Time Simple", u"4"},
    {0xA1, u"Core Scalable", u"1"}, {0xA2, u"Core Scalable", u"2"}, {0xA3, u"Core Scalable", u"3"},
    {0xB1, u"Advanced Coding Efficieny", u"1"}, {0xB2, u"Advanced Coding Efficieny", u"2"},
    {0xB3, u"Advanced Coding Efficieny", u"3"}, {0xB4, u"Advanced Coding Efficieny", u"4"},
    {0xC1, u"Advanced Core Profile", u"1"}, {0xC2, u"Advanced Core Profile", u"2"},
    {0xD1, u"Advanced Scalable Texture", u"1"}, {0xD2, u"Advanced Scalable Texture", u"2"},
    {0xD3, u"Advanced Scalable Texture", u"3"},
    {0xE1, u"Simple Studio", u"1"}, {0xE2, u"Simple Studio", u"2"}, {0xE3, u"Simple Studio", u"3"},
    {0xE4, u"Simple Studio", u"4"},
    {0xE5, u"Core Studio", u"1"}, {0xE6, u"Core Studio", u"2"}, {0xE7, u"Core Studio", u"3"},
    {0xE8, u"Core Studio", u"4"},
    {0xF0, u"Advanced Simple", u"0"}, {0xF1, u"Advanced Simple", u"1"}, {0xF2, u"Advanced Simple", u"2"},
    {0xF3, u"Advanced Simple", u"3"}, {0xF4, u"Advanced Simple", u"4"}, {0xF5, u"Advanced Simple", u"5"},
    {0xF7, u"Advanced Simple", u"3b"},
    {0xF8, u"FGS", u"0"}, {0xF9, u"FGS", u"1"}, {0xFA, u"FGS", u"2"}, {0xFB, u"FGS", u"3"},
    {0xFC, u"FGS", u"4"}, {0xFD, u"FGS", u"5"},
};

}  // namespace

std::u16string Mpeg4VisualProfileName(uint8_t profileAndLevel) {
    for (const auto& row : kVisualProfiles) {
        if (row.code == profileAndLevel) {
            // The first operand has to be a std::u16string, as two plain literals or pointers
            // cannot be joined with +. For 0xF7 the result is "MPEG-4 Advanced Simple @ L3b".
            return std::u16string(u"MPEG-4 ") + row.profile + u" @ L" + row.level;
        }
    }
    // Reached for gaps inside a profile's range too, such as 0xF6 between levels 5 and 3b.
    return {};
}

}  // namespace zan
