#include "FileList.h"

#include <algorithm>
#include <system_error>

#include "Os.h"

namespace zmi {
namespace fs = std::filesystem;
namespace {

InputFile Entry(const fs::path& path, std::string error = {}) {
    return InputFile{path, DisplayPath(path), std::move(error)};
}

void AddFolder(const fs::path& folder, std::vector<InputFile>& out) {
    std::error_code ec;
    fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    if (ec) {
        out.push_back(Entry(folder, "cannot read folder: " + ec.message()));
        return;
    }
    std::vector<fs::path> files;
    for (const fs::recursive_directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        std::error_code statError;
        // is_regular_file follows a link to a file; folders reached through
        // links are not entered (the iterator does not follow them).
        if (it->is_regular_file(statError)) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        out.push_back(Entry(file));
        out.back().fromWalk = true;
    }
    // A walk that broke off keeps what it found and says so.
    if (ec) out.push_back(Entry(folder, "cannot read all of the folder: " + ec.message()));
}

}  // namespace

std::vector<InputFile> CollectInputs(const std::vector<std::string>& arguments, bool recursive) {
    std::vector<InputFile> out;
    out.reserve(arguments.size());
    for (const std::string& argument : arguments) {
        const fs::path path = PathFromArgument(argument);
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            if (recursive) {
                AddFolder(path, out);
            } else {
                out.push_back(Entry(path, "is a folder (use -r to inspect the files in it)"));
            }
            continue;
        }
        // Missing and unreadable files go to the library all the same; the
        // reason is looked up only when it does not recognise them.
        out.push_back(Entry(path));
    }
    return out;
}

}  // namespace zmi
