// Runs the library on one file, through its exports only, as a host does.
#pragma once

#include "InputSource.h"
#include "Report.h"

namespace zmi {

enum class Mode { Text, Json, Check };

class KnownSet;

// Safe to call for different files on different threads at once. With a
// set of earlier lines (--json only), a file whose path, size and
// modification time match one of them gets that line instead of a new
// description.
FileReport Inspect(const InputFile& input, Mode mode, const KnownSet* known = nullptr);

}  // namespace zmi
