// Turns the path arguments into the list of files to inspect.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zmi {

struct InputFile {
    std::filesystem::path path;
    std::string display;  // as printed
    std::string error;    // nonempty: not inspected, reported as this error
    bool fromWalk = false;  // found inside a folder argument (-r), not named
};

// One entry per file argument, in order. A folder argument is replaced by
// the regular files below it in name order when recursive is set, and is an
// error entry otherwise. Symbolic links to folders are not followed inside
// the walk, so it cannot loop.
std::vector<InputFile> CollectInputs(const std::vector<std::string>& arguments, bool recursive);

}  // namespace zmi
