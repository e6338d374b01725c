// zanmediainfo: prints what the zanMediaInfo library tells about files.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "Examine.h"
#include "HttpClient.h"
#include "InputSource.h"
#include "KnownSet.h"
#include "Options.h"
#include "Os.h"
#include "Progress.h"
#include "RemoteInput.h"
#include "Report.h"
#include "WorkerPool.h"

namespace zmi {
namespace {

constexpr int kExitOk = 0;
// Also returned when writing to stdout fails, not only for an unrecognised file.
constexpr int kExitNotRecognised = 1;
constexpr int kExitUsage = 2;

// The size is passed along, so a zero byte inside the text does not cut it short. The result of
// fwrite is dropped here; for stdout the stream's error flag keeps a failure until the check at
// the end of RunCli.
void Write(std::FILE* stream, const std::string& text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
}

enum class Verdict { Described, Warned, Failed, Skipped };

// What one file means for the run. Open failures and files named on the
// command line that are not recognised fail it; a file recognised by its
// name that no parser could read only warns; files found with -r whose
// extension is not a media type are skipped. --strict makes both of the
// latter failures.
Verdict Judge(const FileReport& report, bool strict) {
    if (report.reason.empty()) return Verdict::Described;
    if (report.NotRecognised() && report.fromWalk && !strict) return Verdict::Skipped;
    if (report.Unreadable() && !strict) return Verdict::Warned;
    return Verdict::Failed;
}

// What the walk passed over means for the run: a folder that could not be
// read leaves the catalogue short and fails it; links to nothing, special
// files and loops are part of many trees and only warn, unless --strict.
// Links to folders that were not followed are only counted.
Verdict Judge(WalkNote note, bool strict) {
    switch (note) {
        case WalkNote::UnreadableFolder: return Verdict::Failed;
        case WalkNote::FolderLinkSkipped: return Verdict::Skipped;
        default: return strict ? Verdict::Failed : Verdict::Warned;
    }
}

std::string SkippedLine(size_t skipped, size_t lookLikeMedia) {
    std::string line = "zanmediainfo: skipped " + std::to_string(skipped) +
                       (skipped == 1 ? " file whose extension is" : " files whose extensions are") +
                       " not a media type";
    if (lookLikeMedia != 0) {
        line += " (" + std::to_string(lookLikeMedia) + (lookLikeMedia == 1 ? " looks" : " look") + " like media)";
    }
    return line + "; --strict reports each\n";
}

// How often the walk passed over each kind of thing.
struct WalkCounts {
    size_t unreadableFolders = 0;
    size_t danglingLinks = 0;
    size_t specialFiles = 0;
    size_t linkLoops = 0;
    size_t folderLinks = 0;

    void Count(WalkNote note) {
        switch (note) {
            case WalkNote::UnreadableFolder: ++unreadableFolders; break;
            case WalkNote::DanglingLink: ++danglingLinks; break;
            case WalkNote::SpecialFile: ++specialFiles; break;
            case WalkNote::LinkLoop: ++linkLoops; break;
            case WalkNote::FolderLinkSkipped: ++folderLinks; break;
            case WalkNote::None: break;
        }
    }
};

std::string Counted(size_t n, const char* one, const char* many) { return std::to_string(n) + ' ' + (n == 1 ? one : many); }

// "zanmediainfo: the walk passed over 1 unreadable folder, 2 special files
// and 1 link loop; 3 links to folders not followed (--follow-links)".
std::string WalkLine(const WalkCounts& c) {
    std::vector<std::string> parts;
    if (c.unreadableFolders != 0) parts.push_back(Counted(c.unreadableFolders, "unreadable folder", "unreadable folders"));
    if (c.danglingLinks != 0) parts.push_back(Counted(c.danglingLinks, "dangling link", "dangling links"));
    if (c.specialFiles != 0) parts.push_back(Counted(c.specialFiles, "special file", "special files"));
    if (c.linkLoops != 0) parts.push_back(Counted(c.linkLoops, "link loop", "link loops"));
    std::string line;
    for (size_t i = 0; i < parts.size(); ++i) {
        line += (i == 0 ? "" : i + 1 == parts.size() ? " and " : ", ") + parts[i];
    }
    if (!line.empty()) line = "the walk passed over " + line;
    if (c.folderLinks != 0) {
        line += (line.empty() ? "" : "; ") +
                Counted(c.folderLinks, "link to a folder", "links to folders") + " not followed (--follow-links)";
    }
    return line.empty() ? line : "zanmediainfo: " + line + "\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& args) {
    std::string error;
    const auto options = ParseOptions(args, &error);
    if (!options) {
        Write(stderr, "zanmediainfo: " + error + "\nTry 'zanmediainfo --help'.\n");
        return kExitUsage;
    }
    if (options->help) {
        Write(stdout, HelpText());
        return kExitOk;
    }
    if (options->version) {
        Write(stdout, "zanmediainfo " ZAN_VERSION "\n");
        return kExitOk;
    }

    KnownSet known;
    if (!options->skipKnown.empty() && !known.Load(PathFromArgument(options->skipKnown), &error)) {
        Write(stderr, "zanmediainfo: --skip-known " + error + "\n");
        return kExitUsage;
    }
    const KnownSet* earlier = options->skipKnown.empty() ? nullptr : &known;

    InputSource source(options->paths, options->recursive, options->followLinks);
    source.SetStandardInputName(options->name);
    // Before any worker thread starts, and only when there is a URL to read.
    if (std::any_of(options->paths.begin(), options->paths.end(), [](const std::string& p) { return IsHttpUrl(p); })) {
        HttpStartUp();
    }
    Progress progress(!options->quiet && (options->progress || StderrIsTerminal()), options->progress);
    const Mode mode = options->checkOnly ? Mode::Check : options->json ? Mode::Json : Mode::Text;
    bool failed = false;
    size_t done = 0;
    size_t skipped = 0;
    size_t skippedLookLikeMedia = 0;
    WalkCounts walk;

    // Workers inspect and format; the results are written in order, by one
    // thread at a time.
    struct Outcome {
        std::string display;
        std::string out;
        std::string err;
        Verdict verdict = Verdict::Described;
        WalkNote note = WalkNote::None;
        bool looksLike = false;
    };
    RunOrdered<InputFile, Outcome>(
        [&](InputFile& input) { return source.Next(&input); }, options->jobs,
        [&](InputFile& input) {
            Outcome outcome;
            outcome.display = input.display;
            if (input.note != WalkNote::None) {
                outcome.note = input.note;
                outcome.verdict = Judge(input.note, options->strict);
                if (!input.error.empty()) outcome.err = "zanmediainfo: " + input.display + ": " + input.error + "\n";
                return outcome;
            }
            const FileReport report = Inspect(input, mode, earlier);
            outcome.verdict = Judge(report, options->strict);
            outcome.looksLike = report.looksLike;
            if (outcome.verdict == Verdict::Skipped) return outcome;
            if (mode == Mode::Json) {
                outcome.out = report.json + '\n';
            } else if (mode == Mode::Check && options->json) {
                outcome.out = FormatCheckJson(report);
            } else {
                outcome.out = FormatText(report);
            }
            if (!report.error.empty()) outcome.err = FormatError(report);
            return outcome;
        },
        [&](Outcome& outcome) {
            progress.Clear();
            walk.Count(outcome.note);
            if (outcome.verdict == Verdict::Skipped && outcome.note == WalkNote::None) {
                ++skipped;
                if (outcome.looksLike) ++skippedLookLikeMedia;
            }
            Write(stdout, outcome.out);
            if (outcome.verdict == Verdict::Failed) failed = true;
            if (!outcome.err.empty() && (outcome.verdict == Verdict::Failed || !options->quiet)) {
                // After the report, so that a terminal shows the message
                // next to the line it belongs with.
                std::fflush(stdout);
                Write(stderr, outcome.err);
            }
            if (outcome.note == WalkNote::None) progress.Update(++done, outcome.display);
        });
    progress.Clear();
    if (!options->quiet) {
        if (skipped != 0) Write(stderr, SkippedLine(skipped, skippedLookLikeMedia));
        Write(stderr, WalkLine(walk));
    }
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        Write(stderr, "zanmediainfo: error writing the output\n");
        return kExitNotRecognised;
    }
    return failed ? kExitNotRecognised : kExitOk;
}

}  // namespace zmi
