/*
 * Writes a one-line status to stderr and wipes it again. Update checks the clock, builds the text
 * with ProgressLine, lets Clear erase the old line and then records the new width. That width ties
 * the two together: Clear overwrites as many characters as it says, and zero means no line is
 * standing.
 */
#include "Progress.h"

#include <cstdio>

namespace zmi {
namespace {

constexpr auto kFirstDrawAfter = std::chrono::milliseconds(500);
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
constexpr size_t kWidth = 79;

// The folder part of a printed path (both separators count, for Windows).
std::string FolderOf(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    // "music/a.mp3" gives "music", a bare "a.mp3" gives ".", and "/a.mp3" keeps its "/" rather
    // than becoming empty.
    return cut == std::string::npos ? std::string(".") : path.substr(0, cut == 0 ? 1 : cut);
}

// Counts UTF-8 characters by skipping continuation bytes (binary 10xxxxxx), so a two-byte letter
// counts once.
size_t CharacterCount(const std::string& text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

}  // namespace

Progress::Progress(bool shown, bool forced)
    : shown_(shown), forced_(forced), start_(std::chrono::steady_clock::now()) {}

void Progress::Clear() {
    if (!shown_ || shownWidth_ == 0) return;
    // Spaces over the old line rather than terminal escapes, which not every
    // console understands.
    std::fprintf(stderr, "\r%*s\r", static_cast<int>(shownWidth_), "");
    std::fflush(stderr);
    shownWidth_ = 0;
}

void Progress::Update(size_t done, const std::string& path) {
    if (!shown_) return;
    const auto now = std::chrono::steady_clock::now();
    if (!forced_ && now - start_ < kFirstDrawAfter) return;
    // The interval holds only while a line stands; after a Clear the next call may draw at once.
    if (shownWidth_ != 0 && now - last_ < kRedrawEvery) return;
    last_ = now;
    const std::string line = ProgressLine(done, std::chrono::duration<double>(now - start_).count(), path, kWidth);
    Clear();
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    shownWidth_ = CharacterCount(line);
}

std::string ProgressLine(size_t done, double seconds, const std::string& path, size_t width) {
    const double rate = seconds > 0 ? static_cast<double>(done) / seconds : 0;
    std::string line = std::to_string(done) + (done == 1 ? " file, " : " files, ") +
                       std::to_string(static_cast<unsigned long long>(rate + 0.5)) + "/s, ";
    const std::string folder = FolderOf(path);
    if (CharacterCount(line) + CharacterCount(folder) <= width) return line + folder;
    // Keep the end of the folder, which names it; cut on a UTF-8 character
    // boundary.
    const size_t room = width > CharacterCount(line) + 3 ? width - CharacterCount(line) - 3 : 0;
    size_t cut = folder.size();
    // Steps back over bytes but counts lead bytes only, so it stops on one. With width 79 and a
    // head of 30 characters, 46 are kept after the dots.
    for (size_t kept = 0; cut > 0 && kept < room;) {
        --cut;
        if ((static_cast<unsigned char>(folder[cut]) & 0xC0) != 0x80) ++kept;
    }
    return line + "..." + folder.substr(cut);
}

}  // namespace zmi
