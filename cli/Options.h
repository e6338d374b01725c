// Command-line options of zanmediainfo.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zmi {

struct Options {
    bool json = false;       // one JSON object per line per file
    bool checkOnly = false;  // zan_CheckMediaType only
    bool recursive = false;  // descend into folder arguments
    bool strict = false;     // unreadable and unrecognised files fail the run
    bool followLinks = false;  // -r enters links to folders
    bool progress = false;   // the progress line even when stderr is not a terminal
    bool quiet = false;      // on stderr only what fails the run
    std::string skipKnown;   // earlier --json output (a file, or a folder of .jsonl files)
    bool help = false;
    bool version = false;
    unsigned jobs = 1;       // worker threads
    std::string name;        // --name: standard input's file name (its extension)
    std::vector<std::string> paths;  // UTF-8, in the order given
};

constexpr unsigned kMaxJobs = 256;

// Parses the arguments (program name excluded). On a usage error returns
// nothing and sets *error to a one-line message.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error);

// The --help text.
const char* HelpText();

}  // namespace zmi
