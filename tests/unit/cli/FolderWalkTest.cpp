// The command's folder walk: the order of the files it hands out, and what
// it passes over (links to nothing, loops, special files, links to
// folders), on the system the tests run on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli/FolderWalk.h"
#include "common/Paths.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

namespace fs = std::filesystem;
using zmi::FolderWalk;
using zmi::WalkItem;
using zmi::WalkNote;

struct Seen {
    WalkNote note;
    std::string path;  // relative to the root, with "/"
    std::string detail;

    bool operator==(const Seen&) const = default;
};

void PrintTo(const Seen& s, std::ostream* os) { *os << static_cast<int>(s.note) << " " << s.path << " " << s.detail; }

std::vector<Seen> Walk(const fs::path& root, bool followLinks) {
    std::vector<Seen> out;
    FolderWalk walk(root, followLinks);
    WalkItem item;
    while (walk.Next(&item)) {
        std::string detail = item.detail;
        if (!item.above.empty()) detail = "above " + item.above.lexically_relative(root).generic_string();
        out.push_back({item.note, item.path.lexically_relative(root).generic_string(), detail});
    }
    return out;
}

// Files hand out in the order of their sorted full paths, the order of the
// list the walk replaces, for names that sort differently as whole strings
// ("a b.wav" before "a/z.wav" as text, after it by path).
TEST(FolderWalk, FilesComeInTheOrderOfTheirSortedPaths) {
    zantest::TempDir dir;
    const std::vector<std::string> files = {"b.wav", "a/z.wav", "a.wav", "a b.wav", "Z.wav", "a-/x.wav",
                                            "c/d/y.wav", "c/d.wav", "c/d/e/f/g.wav", "c/zz/1.wav", "\xC3\xA9t\xC3\xA9.wav"};
    std::vector<fs::path> sorted;
    for (const std::string& f : files) {
        const fs::path p = dir / f;
        fs::create_directories(p.parent_path());
        zantest::WriteText(p, "x");
        sorted.push_back(p);
    }
    fs::create_directories(dir / "empty/deeper");
    std::sort(sorted.begin(), sorted.end());
    std::vector<Seen> expected;
    for (const fs::path& p : sorted) expected.push_back({WalkNote::None, p.lexically_relative(dir.path()).generic_string(), ""});
    EXPECT_EQ(Walk(dir.path(), false), expected);
}

TEST(FolderWalk, AFolderThatIsNotThereIsReportedOnce) {
    zantest::TempDir dir;
    EXPECT_EQ(Walk(dir / "gone", false), (std::vector<Seen>{{WalkNote::UnreadableFolder, ".", "no such folder"}}));
}

// Links need the right to make them on Windows; where the system refuses,
// there is nothing to walk.
bool MakeLinks(const fs::path& root) {
    std::error_code ec;
    fs::create_directories(root / "music/album");
    zantest::WriteText(root / "music/album/1.wav", "x");
    fs::create_directory_symlink("..", root / "music/album/up", ec);
    if (ec) return false;
    fs::create_directory_symlink("music/album", root / "latest", ec);
    fs::create_symlink("music/album/1.wav", root / "link.wav", ec);
    fs::create_symlink("nowhere.wav", root / "dangling.wav", ec);
    fs::create_symlink("loop-b", root / "loop-a", ec);
    fs::create_symlink("loop-a", root / "loop-b", ec);
    return !ec;
}

TEST(FolderWalk, LinksToFoldersAreFollowedOnlyWhenAskedAndNeverRoundALoop) {
    zantest::TempDir dir;
    if (!MakeLinks(dir.path())) GTEST_SKIP() << "symbolic links cannot be made here";
    const std::vector<Seen> plain = {
        {WalkNote::DanglingLink, "dangling.wav", ""},
        {WalkNote::FolderLinkSkipped, "latest", ""},
        {WalkNote::None, "link.wav", ""},
        {WalkNote::LinkLoop, "loop-a", "too many levels of links"},
        {WalkNote::LinkLoop, "loop-b", "too many levels of links"},
        {WalkNote::None, "music/album/1.wav", ""},
        {WalkNote::FolderLinkSkipped, "music/album/up", ""},
    };
    EXPECT_EQ(Walk(dir.path(), false), plain);
    const std::vector<Seen> followed = {
        {WalkNote::DanglingLink, "dangling.wav", ""},
        {WalkNote::None, "latest/1.wav", ""},
        // latest/up is music, not yet on the path; its album is latest itself.
        {WalkNote::LinkLoop, "latest/up/album", "above latest"},
        {WalkNote::None, "link.wav", ""},
        {WalkNote::LinkLoop, "loop-a", "too many levels of links"},
        {WalkNote::LinkLoop, "loop-b", "too many levels of links"},
        {WalkNote::None, "music/album/1.wav", ""},
        {WalkNote::LinkLoop, "music/album/up", "above music"},
    };
    EXPECT_EQ(Walk(dir.path(), true), followed);
}

#if !defined(_WIN32)
TEST(FolderWalk, SpecialFilesArePassedOverUnopened) {
    zantest::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "pipe.wav").c_str(), 0600), 0);
    zantest::WriteText(dir / "song.wav", "x");
    // Opening the FIFO would wait for a writer for ever: the walk returns.
    EXPECT_EQ(Walk(dir.path(), false), (std::vector<Seen>{{WalkNote::SpecialFile, "pipe.wav", "FIFO"},
                                                           {WalkNote::None, "song.wav", ""}}));
}

TEST(FolderWalk, FoldersBeyondTheDepthCapAreReportedNotRead) {
    zantest::TempDir dir;
    fs::path deep = dir.path();
    for (size_t i = 0; i < FolderWalk::kMaxDepth; ++i) deep /= "d";
    fs::create_directories(deep / "d");
    zantest::WriteText(deep / "d/too-deep.wav", "x");
    zantest::WriteText(deep / "deepest.wav", "x");
    const std::vector<Seen> seen = Walk(dir.path(), false);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].note, WalkNote::UnreadableFolder);
    EXPECT_EQ(fs::path(seen[0].path), (deep / "d").lexically_relative(dir.path()));
    EXPECT_EQ(seen[1].note, WalkNote::None);
    EXPECT_EQ(fs::path(seen[1].path).filename(), "deepest.wav");
}
#endif

}  // namespace
