#pragma once

#include <cstdint>

#include "core/MediaTypes.h"
#include "io/SourceHandle.h"
#include "zanMediaInfo.h"

namespace zan {

// Tries the other parsers, in a fixed order, on a source whose own parser
// failed: the same source, read again from offset 0 (a file is not opened
// a second time, and what a host's reader gave is not asked for again).
// Returns the code to report: the loaded parser's code with *out holding
// the interface iid names, or extensionCode when none loads.
uint32_t ProbeParsers(SourceHandle& src, const char16_t* name, MediaTypeCode extensionCode, const ZanGuid* iid,
                      void** out);

// The same over the file at path, opened for the purpose; 0 when it cannot
// be opened.
uint32_t ProbeParsers(const char16_t* path, MediaTypeCode extensionCode, const ZanGuid* iid, void** out);

}  // namespace zan
