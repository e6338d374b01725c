#include "Options.h"

#include <charconv>

namespace zmi {
namespace {

bool ParseJobs(const std::string& text, unsigned* jobs) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc() || ptr != end || value == 0 || value > kMaxJobs) return false;
    *jobs = value;
    return true;
}

}  // namespace

std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // "-" alone is a file name like any other.
            options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "-h" || arg == "--help") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--json") {
            options.json = true;
        } else if (arg == "--strict") {
            options.strict = true;
        } else if (arg == "--check") {
            options.checkOnly = true;
        } else if (arg == "-r" || arg == "--recursive") {
            options.recursive = true;
        } else if (arg == "-j" || arg == "--jobs") {
            if (i + 1 >= args.size()) {
                *error = "option " + arg + " needs a number";
                return std::nullopt;
            }
            const std::string& value = args[++i];
            if (!ParseJobs(value, &options.jobs)) {
                *error = "bad thread count '" + value + "' (1 to " + std::to_string(kMaxJobs) + ")";
                return std::nullopt;
            }
        } else if (arg.rfind("--jobs=", 0) == 0 || arg.rfind("-j", 0) == 0) {
            const std::string value = arg[1] == '-' ? arg.substr(7) : arg.substr(2);
            if (!ParseJobs(value, &options.jobs)) {
                *error = "bad thread count '" + value + "' (1 to " + std::to_string(kMaxJobs) + ")";
                return std::nullopt;
            }
        } else {
            *error = "unknown option '" + arg + "'";
            return std::nullopt;
        }
    }
    if (!options.help && !options.version && options.paths.empty()) {
        *error = "no files given";
        return std::nullopt;
    }
    return options;
}

const char* HelpText() {
    return R"(Usage: zanmediainfo [OPTIONS] FILE...

Tells what each media file is and holds: its media type, duration, streams
and attributes, read through the zanMediaInfo library.

Options:
  --json          one JSON object per line per file instead of the text
                  report: the library's description (zan_DescribeJson),
                  schema in docs/zanmediainfo.schema.json and docs/cli.md
  --check         only classify each file by extension and content
                  (zan_CheckMediaType) and print its code and type name
  -r, --recursive take the files inside folder arguments, at any depth,
                  in name order; without -r a folder argument is an error.
                  Files whose extension is not a media type are skipped
                  (counted in a closing line on stderr) unless --strict
  --strict        a file recognised by its name but unreadable, or not
                  recognised at all, fails the run (exit status 1); found
                  with -r, files of other extensions are then reported too
  -j, --jobs N    inspect files on N threads (1 to 256, default 1); the
                  output keeps the order of the input
  --version       print the command's version and exit
  -h, --help      show this text and exit
  --              end of options; later arguments are file names

Text report, per file: the media type code and name, the duration in
milliseconds, each stream with its kind, codec name, codec id (and the
library's name for that id) and format fields (audio: format tag, channels,
sample rate, bytes per second, block align, bits per sample, bit rate;
video: width, height, bit rate, frame rate, aspect), then every attribute
the file sets (keys 1 to 255, and the facts from 300 upward: the file's,
and those of each stream, subtitle track and chapter, as KeyLanguage[1])
with its key name and typed value; the creation and modification times
(keys 206, 207: seconds since 1970 in local time) also as ISO 8601 date
and time. With
--check, one line per file: path, code and type name.

A file that cannot be opened, is not recognised (code 0) or is recognised
by its name but unreadable gets a one-line message on stderr naming it
and why ("looks like Matroska (520): rename to .mkv" when the content
says what it is); with --json it also gets its JSON line, carrying an
"error" object. With more than 20 files and stderr on a terminal, a
progress line is shown on stderr.

Exit status:
  0  every file named was described or recognised by its name
  1  at least one file could not be opened or was not recognised (with
     --strict also: was unreadable; and -r then skips nothing)
  2  usage error (unknown option, bad thread count, no files)
)";
}

}  // namespace zmi
