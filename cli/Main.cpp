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
// Also returned when writing to stdout fails, not only for an unrecognised file.
constexpr int kExitNotRecognised = 1;
constexpr int kExitUsage = 2;

// The size is passed along, so a zero byte inside the text does not cut it short. The result of
// fwrite is dropped here; for stdout the stream's error flag keeps a failure until the check at
// the end of RunCli.
void Write(std::FILE* stream, const std::string& text) {
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stream);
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
    bool allRecognised = true;

    // Workers inspect and format; the calling thread only writes, in order.
    struct Outcome {
        std::string display;
        std::string out;
        std::string err;
        bool recognised = false;
    };
    // The first callback only reads the inputs and options and fills its own Outcome. progress and
    // allRecognised belong to the second callback, so they have no lock; touching them from the
    // first would need one.
    RunOrdered<Outcome>(
        inputs.size(), options->jobs,
        [&](size_t i) {
            const FileReport report = Inspect(inputs[i], options->checkOnly);
            Outcome outcome;
            outcome.display = report.display;
            outcome.recognised = report.Recognised();
            if (options->json) {
                outcome.out = FormatJson(report);
            } else {
                outcome.out = FormatText(report);
            }
            if (!outcome.recognised) outcome.err = FormatError(report);
            return outcome;
        },
        [&](size_t i, Outcome& outcome) {
            progress.Clear();
            Write(stdout, outcome.out);
            if (!outcome.recognised) {
                allRecognised = false;
                // After the report, so that a terminal shows the message
                // next to the line it belongs with.
                std::fflush(stdout);
                Write(stderr, outcome.err);
            }
            // i is an index and Update wants a count, hence i + 1. For the last file the count
            // equals the total, which gets it past the redraw throttle.
            progress.Update(i + 1, outcome.display);
        });
    progress.Clear();
    // Buffered output may fail only when it is flushed, for example on a full disk, so the flush
    // has to come before ferror.
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        Write(stderr, "zanmediainfo: error writing the output\n");
        return kExitNotRecognised;
    }
    return allRecognised ? kExitOk : kExitNotRecognised;
}

}  // namespace zmi
