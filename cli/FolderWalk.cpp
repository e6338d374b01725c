/*
 * Walks a folder tree depth first with a stack of its own instead of recursion, one item per call
 * of Next. Enter reads and sorts a folder and pushes it on levels_; Next takes the following entry
 * of the top level, hands out files and notes, and sends subfolders through Enter. levels_ thus
 * holds the open folders from the root down, which is both the place to resume and the ancestor
 * list for the loop check.
 */
#include "FolderWalk.h"

#include <algorithm>

namespace zmi {
namespace fs = std::filesystem;
namespace {

WalkItem Item(WalkNote note, fs::path path, std::string detail = {}, fs::path above = {}) {
    WalkItem item;
    item.note = note;
    item.path = std::move(path);
    item.detail = std::move(detail);
    item.above = std::move(above);
    return item;
}

}  // namespace

FolderWalk::FolderWalk(fs::path root, bool followLinks) : root_(std::move(root)), followLinks_(followLinks) {}

bool FolderWalk::Enter(const fs::path& folder, WalkItem* item) {
    // The root enters with 0 levels open, so this size is the folder's depth: a folder at depth
    // 256 is still read, one at 257 is reported.
    if (levels_.size() > kMaxDepth) {
        *item = Item(WalkNote::UnreadableFolder, folder,
                     "nested more than " + std::to_string(kMaxDepth) + " folders deep, not read");
        return true;
    }
    Level level;
    level.folder = folder;
    std::string error;
    const bool read = ReadFolder(folder, &level.entries, &level.id, &error);
    // A folder that is one of its own ancestors (through a link, or a
    // mount of a parent inside its child) would be walked for ever.
    for (const Level& up : levels_) {
        if (up.id.SameAs(level.id)) {
            *item = Item(WalkNote::LinkLoop, folder, {}, up.folder);
            return true;
        }
    }
    std::sort(level.entries.begin(), level.entries.end(),
              [](const FolderEntry& a, const FolderEntry& b) { return a.name < b.name; });
    // What was read of a folder that broke off is still walked.
    if (!level.entries.empty()) levels_.push_back(std::move(level));
    // The level may already be pushed here: the caller gets the note first, and later calls go on
    // with the entries that were read.
    if (!read) {
        *item = Item(WalkNote::UnreadableFolder, folder, error);
        return true;
    }
    return false;
}

bool FolderWalk::Next(WalkItem* item) {
    // Reading waits for the first call, so trouble with the root comes out as an ordinary item.
    if (!started_) {
        started_ = true;
        if (Enter(root_, item)) return true;
    }
    while (!levels_.empty()) {
        Level& level = levels_.back();
        if (level.next == level.entries.size()) {
            levels_.pop_back();
            continue;
        }
        // next moves on before the entry is handled, so the walk resumes behind a subfolder once
        // that is done.
        const FolderEntry& entry = level.entries[level.next++];
        fs::path path = level.folder / entry.name;
        switch (entry.kind) {
            case EntryKind::File:
                *item = Item(WalkNote::None, std::move(path));
                return true;
            case EntryKind::FolderLink:
                if (!followLinks_) {
                    *item = Item(WalkNote::FolderLinkSkipped, std::move(path));
                    return true;
                }
                [[fallthrough]];
            case EntryKind::Folder:
                // Enter may move the levels; nothing of `level` is used after it.
                if (Enter(path, item)) return true;
                // The new top level, if one was pushed, comes before the rest of this folder.
                continue;
            case EntryKind::DanglingLink:
                *item = Item(WalkNote::DanglingLink, std::move(path));
                return true;
            case EntryKind::LinkLoop:
                *item = Item(WalkNote::LinkLoop, std::move(path), "too many levels of links");
                return true;
            case EntryKind::Special:
                *item = Item(WalkNote::SpecialFile, std::move(path), entry.what);
                return true;
            case EntryKind::Vanished:
                continue;
        }
    }
    return false;
}

}  // namespace zmi
