// Turns the path arguments into the files to inspect, one at a time: a
// file argument as it is, a folder argument (with -r) by walking it while
// its files are inspected, so that nothing grows with the size of the tree.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "FolderWalk.h"

namespace zmi {

struct InputFile {
    enum class Kind { File, Url, StandardInput };
    Kind kind = Kind::File;
    std::filesystem::path path;
    std::string url;          // Kind::Url: as given
    std::string name;         // Kind::StandardInput: the file name given with --name
    std::string display;      // as printed
    std::string error;        // nonempty: not inspected, reported as this error
    bool fromWalk = false;    // found inside a folder argument (-r), not named
    WalkNote note = WalkNote::None;  // something the walk passed over instead of a file
};

class InputSource {
public:
    InputSource(const std::vector<std::string>& arguments, bool recursive, bool followLinks);
    ~InputSource();

    // The file name that stands for standard input's content (--name).
    void SetStandardInputName(std::string name) { standardInputName_ = std::move(name); }

    // The next entry, in order: one per file argument; for a folder
    // argument the files below it in name order and what the walk passed
    // over, or (without -r) one error entry. An http:// or https://
    // argument is a URL (another scheme is an error entry), "-" standard
    // input (once only). False at the end.
    bool Next(InputFile* out);

private:
    const std::vector<std::string>& arguments_;
    bool recursive_;
    bool followLinks_;
    size_t next_ = 0;
    std::string standardInputName_;
    bool standardInputTaken_ = false;
    std::unique_ptr<FolderWalk> walk_;  // of the folder argument being walked
};

// The stderr text of what the walk passed over, after "PATH: ".
std::string WalkNoteText(WalkNote note, const std::string& detail);

}  // namespace zmi
