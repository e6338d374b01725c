#include "Progress.h"

#include <cstdio>

namespace zmi {

void Progress::Clear() {
    if (!enabled_ || shownWidth_ == 0) return;
    // Spaces over the old line rather than terminal escapes, which not every
    // console understands.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth_), "");
    std::fflush(stderr);
    shownWidth_ = 0;
}

void Progress::Update(size_t done, const std::string& path) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (done != total_ && now - last_ < std::chrono::milliseconds(100)) return;
    last_ = now;
    std::string line = "[";
    line.append(std::to_string(done)).append("/").append(std::to_string(total_)).append("] ").append(path);
    constexpr size_t kWidth = 78;
    if (line.size() > kWidth) {
        // Keep the end of the path, which names the file; cut on a UTF-8
        // character boundary.
        size_t cut = line.size() - (kWidth - 3);
        while (cut < line.size() && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) ++cut;
        line = std::string("...").append(line, cut, std::string::npos);
    }
    Clear();
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shownWidth_ = line.size();
}

}  // namespace zmi
