/*
 * Translates numeric colour codes into short fixed names by searching one constant table per
 * property. The names are string literals, so callers may keep the pointers and must not free
 * them. Codes absent from a table give null, and the caller decides how to show them.
 */
#include "core/ColourCodes.h"

#include <cstddef>


namespace zan {
namespace {

struct Name {
    uint32_t code;
    const char* text;
};

template <size_t N>
const char* Find(const Name (&table)[N], uint32_t code) {
    // Compares codes instead of indexing, because the tables have gaps: kPrimaries jumps from 1 to
    // 4 and from 12 to 22.
    for (const Name& row : table) {
        if (row.code == code) return row.text;
    }
    return nullptr;
}

// ColourPrimaries.
constexpr Name kPrimaries[] = {
    {1, "bt709"},     {4, "bt470m"},    {5, "bt470bg"},   {6, "smpte170m"}, {7, "smpte240m"},
    {8, "film"},      {9, "bt2020"},    {10, "smpte428"}, {11, "smpte431"}, {12, "smpte432"},
    {22, "ebu3213"},
};

// TransferCharacteristics.
constexpr Name kTransfers[] = {
    {1, "bt709"},         {4, "bt470m"},        {5, "bt470bg"},      {6, "smpte170m"},   {7, "smpte240m"},
    {8, "linear"},        {9, "log100"},        {10, "log316"},      {11, "iec61966-2-4"}, {12, "bt1361e"},
    {13, "iec61966-2-1"}, {14, "bt2020-10"},    {15, "bt2020-12"},   {16, "smpte2084"},  {17, "smpte428"},
    {18, "arib-std-b67"},
};

// MatrixCoefficients.
constexpr Name kMatrices[] = {
    {0, "gbr"},        {1, "bt709"},     {4, "fcc"},       {5, "bt470bg"},          {6, "smpte170m"},
    {7, "smpte240m"},  {8, "ycgco"},     {9, "bt2020nc"},  {10, "bt2020c"},         {11, "smpte2085"},
    {12, "chroma-derived-nc"},           {13, "chroma-derived-c"},                  {14, "ictcp"},
};

}  // namespace

const char* ColourPrimariesName(uint32_t code) { return Find(kPrimaries, code); }
const char* TransferName(uint32_t code) { return Find(kTransfers, code); }
const char* MatrixName(uint32_t code) { return Find(kMatrices, code); }

const char* RangeName(uint32_t code) {
    switch (code) {
        case 0: return "limited";
        case 1: return "full";
        default: return nullptr;
    }
}

// Depends on the transfer alone: bt2020 primaries with transfer 14 give false.
bool IsHdrTransfer(uint32_t code) { return code == 16 || code == 18; }

}  // namespace zan
