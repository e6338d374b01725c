// zanmediainfo: prints what the zanMediaInfo library tells about files.
#include <cstdio>
#include <string>

#include "FileList.h"
#include "Examine.h"
#include "Options.h"
#include "Os.h"
#include "Progress.h"
#include "Report.h"
#include "WorkerPool.h"

namespace zmi {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitNotRecognised = 1;
constexpr int kExitUsage = 2;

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

std::string SkippedLine(size_t skipped, size_t lookLikeMedia) {
    std::string line = "zanmediainfo: skipped " + std::to_string(skipped) +
                       (skipped == 1 ? " file whose extension is" : " files whose extensions are") +
                       " not a media type";
    if (lookLikeMedia != 0) {
        line += " (" + std::to_string(lookLikeMedia) + (lookLikeMedia == 1 ? " looks" : " look") + " like media)";
    }
    return line + "; --strict reports each\n";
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

    const std::vector<InputFile> inputs = CollectInputs(options->paths, options->recursive);
    Progress progress(StderrIsTerminal() && inputs.size() > kProgressThreshold, inputs.size());
    const Mode mode = options->checkOnly ? Mode::Check : options->json ? Mode::Json : Mode::Text;
    bool failed = false;
    size_t skipped = 0;
    size_t skippedLookLikeMedia = 0;

    // Workers inspect and format; the calling thread only writes, in order.
    struct Outcome {
        std::string display;
        std::string out;
        std::string err;
        Verdict verdict = Verdict::Described;
        bool looksLike = false;
    };
    RunOrdered<Outcome>(
        inputs.size(), options->jobs,
        [&](size_t i) {
            const FileReport report = Inspect(inputs[i], mode);
            Outcome outcome;
            outcome.display = report.display;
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
        [&](size_t i, Outcome& outcome) {
            progress.Clear();
            if (outcome.verdict == Verdict::Skipped) {
                ++skipped;
                if (outcome.looksLike) ++skippedLookLikeMedia;
            }
            Write(stdout, outcome.out);
            if (outcome.verdict == Verdict::Failed) failed = true;
            if (!outcome.err.empty()) {
                // After the report, so that a terminal shows the message
                // next to the line it belongs with.
                std::fflush(stdout);
                Write(stderr, outcome.err);
            }
            progress.Update(i + 1, outcome.display);
        });
    progress.Clear();
    if (skipped != 0) Write(stderr, SkippedLine(skipped, skippedLookLikeMedia));
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        Write(stderr, "zanmediainfo: error writing the output\n");
        return kExitNotRecognised;
    }
    return failed ? kExitNotRecognised : kExitOk;
}

}  // namespace zmi
