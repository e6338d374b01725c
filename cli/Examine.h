// Runs the library on one file, through its exports only, as a host does.
#pragma once

#include "FileList.h"
#include "Report.h"

namespace zmi {

enum class Mode { Text, Json, Check };

// Safe to call for different files on different threads at once.
FileReport Inspect(const InputFile& input, Mode mode);

}  // namespace zmi
