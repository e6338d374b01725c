// The progress line on stderr: files done, files per second and the folder
// being described, redrawn in place at most ten times a second, cleared
// before any other output and at the end, so nothing of it stays behind.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace zmi {

class Progress {
public:
    // shown: draw the line at all. Drawn at once when forced (--progress),
    // otherwise only once a run has lasted half a second, so that short
    // runs leave no flicker.
    Progress(bool shown, bool forced);
    ~Progress() { Clear(); }

    // Call before writing anything else to stdout or stderr.
    void Clear();
    // done files so far; path is the last one's, as printed.
    void Update(size_t done, const std::string& path);

private:
    bool shown_;
    bool forced_;
    size_t shownWidth_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point last_{};
};

// The line itself, cut to width columns: "1234 files, 567/s, FOLDER".
std::string ProgressLine(size_t done, double seconds, const std::string& path, size_t width);

}  // namespace zmi
