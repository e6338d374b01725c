// zanmediainfo: prints what the zanMediaInfo library tells about files.
#include <cstdio>
#include <string>

#include "FileList.h"
#include "Inspect.h"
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

    const std::vector<InputFile> inputs = CollectInputs(options->paths, options->recursive);
    Progress progress(StderrIsTerminal() && inputs.size() > kProgressThreshold, inputs.size());
    bool allRecognised = true;

    RunOrdered<FileReport>(
        inputs.size(), options->jobs,
        [&](size_t i) { return Inspect(inputs[i], options->checkOnly); },
        [&](size_t i, FileReport& report) {
            progress.Clear();
            if (!report.Recognised()) {
                allRecognised = false;
                // stdout first, so that a terminal shows the error after the
                // report line it belongs with.
                if (options->json) Write(stdout, FormatJson(report));
                std::fflush(stdout);
                Write(stderr, FormatError(report));
            } else {
                Write(stdout, options->json ? FormatJson(report) : FormatText(report));
            }
            progress.Update(i + 1, report.display);
        });
    progress.Clear();
    std::fflush(stdout);
    if (std::ferror(stdout)) {
        Write(stderr, "zanmediainfo: error writing the output\n");
        return kExitNotRecognised;
    }
    return allRecognised ? kExitOk : kExitNotRecognised;
}

}  // namespace zmi
