/*
 * Stores a codec name of at most 65 units; clearing the whole field first supplies the terminator
 * and removes any longer earlier name.
 */
#include "core/StreamRecords.h"

#include <cstring>

namespace zan {

void StreamRecord::SetCodecName(std::u16string_view name) {
    constexpr size_t kMax = sizeof(info.codecName) / sizeof(info.codecName[0]) - 1;  // 65
    const size_t n = name.size() < kMax ? name.size() : kMax;
    std::memset(info.codecName, 0, sizeof(info.codecName));
    std::memcpy(info.codecName, name.data(), n * sizeof(char16_t));
}

}  // namespace zan
