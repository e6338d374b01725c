/*
 * Turns the command's arguments into an Options value in one pass from left to right, and holds
 * the --help text. Each argument is a path, a flag, or an option whose value is attached to it or
 * is the next argument. The first bad argument ends the parse with a message in *error and no
 * Options. Rules that involve several options are checked after the pass, so they hold whatever
 * order the options come in.
 */
#include "Options.h"

#include <charconv>

namespace zmi {
namespace {

// Succeeds only when the whole text is a decimal number from 1 to kMaxJobs. On failure *jobs keeps
// the value it had.
bool ParseJobs(const std::string& text, unsigned* jobs) {
    unsigned value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character that is not a digit, so "8x" yields 8 with ptr short
    // of end and is refused. Empty text, " 8" and "+8" set ec as invalid, and a number too large
    // for unsigned sets it as out of range. Zero parses well and needs its own test.
    if (ec != std::errc() || ptr != end || value == 0 || value > kMaxJobs) return false;
    *jobs = value;
    return true;
}

}  // namespace

// An option given twice takes its later value, so "-j 2 -j 4" ends with 4 jobs. *error is written
// only on the paths that return nothing.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string* error) {
    Options options;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The length test sends "-" and the empty argument to the paths as well. Once optionsEnded
        // is set, even "--json" is a file name.
        if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
            // "-" alone is standard input (after "--" too; "./-" names a file).
            options.paths.push_back(arg);
            continue;
        }
        if (arg == "--") {
            // The marker itself is not stored. A second "--" comes after the end of options and so
            // counts as a path.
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
        } else if (arg == "--name" || arg.rfind("--name=", 0) == 0) {
            // The separate form takes whatever argument comes next, even one that starts with a
            // dash, so only the end of the list is an error. "--name=" is accepted and gives an
            // empty name.
            if (arg == "--name" && i + 1 >= args.size()) {
                *error = "option --name needs a file name";
                return std::nullopt;
            }
            // Advancing i consumes the value, which the loop would otherwise read as a path or an
            // option. 7 is the length of "--name=".
            options.name = arg == "--name" ? args[++i] : arg.substr(7);
        } else if (arg == "-r" || arg == "--recursive") {
            options.recursive = true;
        } else if (arg == "--follow-links") {
            options.followLinks = true;
        } else if (arg == "--progress") {
            options.progress = true;
        } else if (arg == "-q" || arg == "--quiet") {
            options.quiet = true;
        } else if (arg == "--skip-known" || arg.rfind("--skip-known=", 0) == 0) {
            // The bare option has 12 characters, so a longer argument must be the "=" form, whose
            // value starts at 13: "--skip-known=old" gives "old". For "--skip-known=" substr(13)
            // starts exactly at the end, which is allowed and gives an empty string.
            if (arg.size() > 12) {
                options.skipKnown = arg.substr(13);
            } else if (i + 1 < args.size()) {
                options.skipKnown = args[++i];
            }
            // Refuses an empty value in either form. It has to, because the check after the loop
            // takes an empty skipKnown to mean that the option was not given.
            if (options.skipKnown.empty()) {
                *error = "option --skip-known needs the earlier output (a file or a folder)";
                return std::nullopt;
            }
        } else if (arg == "-j" || arg == "--jobs") {
            // Only the exact spellings come here, with the number in the next argument; "-j8" and
            // "--jobs=8" fall to the next branch.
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
            // The second character tells the forms apart: "--jobs=8" drops 7 characters and "-j8"
            // drops 2, both leaving "8". "-j=8" leaves "=8", which ParseJobs refuses.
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
    // Help and version are complete requests without a file. They do not excuse a mistake
    // elsewhere: "--help --bogus" has already failed in the loop.
    if (!options.help && !options.version && options.paths.empty()) {
        *error = "no files given";
        return std::nullopt;
    }
    // Checked here and not where the option is read, since --json or --check may follow
    // --skip-known on the command line.
    if (!options.skipKnown.empty() && (!options.json || options.checkOnly)) {
        *error = "--skip-known gives earlier JSON lines again: it needs --json (and no --check)";
        return std::nullopt;
    }
    return options;
}

// The text is a string literal, so the pointer stays valid for the whole run and must not be
// freed. The thread range and default are written out in it and have to be changed together with
// kMaxJobs and Options::jobs. A closing parenthesis directly followed by a double quote would end
// the literal early.
const char* HelpText() {
    return R"(Usage: zanmediainfo [OPTIONS] FILE...

Tells what each media file is and holds: its media type, duration, streams
and attributes, read through the zanMediaInfo library. A FILE may also be
an http:// or https:// URL, read with range requests (the first 64 KiB,
then only the ranges the format needs; the server is not asked for the
whole file), or "-" for standard input, read into memory (at most 256 MiB,
or ZANMEDIAINFO_STDIN_LIMIT bytes; "./-" names a file called "-").

Options:
  --json          one JSON object per line per file instead of the text
                  report: the library's description (zan_DescribeJson),
                  schema in docs/zanmediainfo.schema.json and docs/cli.md
  --check         only classify each file by extension and content
                  (zan_CheckMediaType) and print its code and type name
  -r, --recursive take the files inside folder arguments, at any depth,
                  in name order, describing each as it is found (one
                  folder read at a time: memory does not grow with the
                  tree); without -r a folder argument is an error. Files
                  whose extension is not a media type are skipped
                  (counted in a closing line on stderr) unless --strict.
                  Folders that cannot be read, dangling links, FIFOs,
                  devices, sockets and link loops get one line each on
                  stderr and a count in a closing line; FIFOs and devices
                  are never opened
  --follow-links  with -r, enter links to folders too (a link back into
                  the folders above it is reported as a loop, not entered)
  --skip-known PREVIOUS
                  with --json: a file whose path, size and modification
                  time match a line of PREVIOUS (earlier --json output, or
                  a folder of such .jsonl files) gets that line again
                  instead of being described; the output is still the
                  whole catalogue, in the same order
  --strict        a file recognised by its name but unreadable, or not
                  recognised at all, fails the run (exit status 1); found
                  with -r, files of other extensions are then reported too
  -j, --jobs N    inspect files on N threads (1 to 256, default 1); the
                  output keeps the order of the input
  --progress      show the progress line even when stderr is not a terminal
  -q, --quiet     on stderr only what fails the run: no warnings, closing
                  counts or progress line
  --name NAME     the file name of standard input's content, whose
                  extension tells its media type as a file's does
                  (without it the content decides; pictures need a name)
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
"error" object. When stderr is a terminal, a run that lasts more than half
a second shows a progress line there (files done, files per second, the
folder at hand), removed at the end.

Exit status:
  0  every file named was described or recognised by its name
  1  at least one file could not be opened or was not recognised, or a
     folder could not be read (with --strict also: a file was unreadable,
     -r then skips nothing, and the walk passed over a dangling link, a
     special file or a link loop)
  2  usage error (unknown option, bad thread count, no files), or the
     earlier output of --skip-known cannot be read
)";
}

}  // namespace zmi
