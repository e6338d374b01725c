#pragma once

#include <cstdint>

#include "core/MediaTypes.h"
#include "zanMediaInfo.h"

namespace zan {

// Tries the other parsers, in a fixed order, on a file whose own parser
// failed. Returns the code to report: the loaded parser's code with *out
// holding the interface iid names, extensionCode when none loads, 0 when
// the file cannot be opened.
uint32_t ProbeParsers(const char16_t* path, MediaTypeCode extensionCode, const ZanGuid* iid, void** out);

}  // namespace zan
