// The files below one folder, found one folder at a time: each folder is
// read whole, its names are sorted, and its files are handed out before the
// next folder is read, so what the walk holds is the folders on the current
// path, never the tree. Files come in the order of their sorted full paths
// (a folder's files and subfolders by name, each subfolder where its name
// falls), the order a sorted list of every path would have.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include "OsFolders.h"

namespace zmi {

// What the walk hands out besides files: what it passed over, and why.
enum class WalkNote {
    None,               // a file to inspect
    UnreadableFolder,   // a folder that could not be read (detail: why)
    DanglingLink,       // a link whose target does not exist
    SpecialFile,        // a FIFO, device or socket (detail: which), never opened
    LinkLoop,           // a link (or mount) leading back into the path (above: to where)
    FolderLinkSkipped,  // a link to a folder, not followed without --follow-links
};

struct WalkItem {
    WalkNote note = WalkNote::None;
    std::filesystem::path path;
    std::string detail;
    std::filesystem::path above;  // LinkLoop: the folder on the path it leads back to, if known
};

class FolderWalk {
public:
    // Folders deeper than this below the root are not read (and reported).
    static constexpr size_t kMaxDepth = 256;

    FolderWalk(std::filesystem::path root, bool followLinks);

    // The next file, or the next thing passed over; false at the end.
    bool Next(WalkItem* item);

private:
    struct Level {
        std::filesystem::path folder;
        FolderId id;
        std::vector<FolderEntry> entries;  // sorted by name
        size_t next = 0;
    };

    // Reads a folder and puts it on the path. True when there is something
    // to report about it (unreadable, a loop, too deep).
    bool Enter(const std::filesystem::path& folder, WalkItem* item);

    std::filesystem::path root_;
    bool followLinks_;
    bool started_ = false;
    std::vector<Level> levels_;
};

}  // namespace zmi
