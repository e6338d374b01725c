// What the command reads of folders and of files it does not open: the
// names in a folder with what each is, the identity of a folder, and the
// size and modification time of a file. Implemented in OsFolders.cpp, with
// a POSIX and a Windows branch.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zmi {

// What a name found in a folder is, as the walk treats it.
enum class EntryKind {
    File,          // a regular file, or a link to one
    Folder,        // a folder itself
    FolderLink,    // a symbolic link (or junction) to a folder
    DanglingLink,  // a link whose target does not exist
    LinkLoop,      // a link that leads back to itself through other links
    Special,       // a FIFO, device or socket: never opened
    Vanished,      // removed between the listing and the look at it
};

struct FolderEntry {
    std::filesystem::path::string_type name;
    EntryKind kind = EntryKind::File;
    const char* what = "";  // for Special: "FIFO", "character device", "block device", "socket"
};

// A folder's identity on its system: device and inode on POSIX, volume
// serial number and file index on Windows. Two paths name the same folder
// exactly when their identities are equal.
struct FolderId {
    uint64_t device = 0;
    uint64_t node = 0;
    bool known = false;

    bool SameAs(const FolderId& other) const { return known && other.known && device == other.device && node == other.node; }
};

// Reads every name in one folder ("." and ".." left out), with its kind, in
// the order the system lists them, and the folder's identity. False when the
// folder cannot be read; *error then says why in a few words ("access
// denied", "no such folder").
bool ReadFolder(const std::filesystem::path& folder, std::vector<FolderEntry>* entries, FolderId* id,
                std::string* error);

// Bytes and last modification of a file (through links), as the library
// reports them in its description: seconds since 1970 UTC and the
// microseconds within that second.
struct FileStamp {
    uint64_t size = 0;
    int64_t seconds = 0;
    uint32_t microseconds = 0;
};

// False when the file cannot be looked at, or is not a regular file.
bool ReadFileStamp(const std::filesystem::path& file, FileStamp* stamp);

// True when standard output writes into the file at this path, so that the
// command never reads back the file it is writing.
bool IsStandardOutput(const std::filesystem::path& file);

}  // namespace zmi
