// The progress line on stderr: "[done/total] path", redrawn in place at
// most ten times a second and cleared before any other output.
#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace zmi {

class Progress {
public:
    Progress(bool enabled, size_t total) : enabled_(enabled), total_(total) {}
    ~Progress() { Clear(); }

    // Call before writing anything else to stdout or stderr.
    void Clear();
    void Update(size_t done, const std::string& path);

private:
    bool enabled_;
    size_t total_;
    size_t shownWidth_ = 0;
    std::chrono::steady_clock::time_point last_{};
};

// Files above which the line is shown (when stderr is a terminal).
constexpr size_t kProgressThreshold = 20;

}  // namespace zmi
