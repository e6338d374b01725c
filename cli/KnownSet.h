// The lines of earlier runs (--skip-known), indexed by each line's path,
// size and modification time, so that a rescan gives a file's earlier line
// again instead of describing the file. The index keeps 16 bytes per line
// (a hash of the three and where the line starts); a file found in it has
// its line read back from the earlier file and its members compared in
// full, so a hash that two lines share costs a read, never a wrong line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "OsFolders.h"

namespace zan::platform {
class File;
}

namespace zmi {

class KnownSet {
public:
    KnownSet();
    ~KnownSet();

    // Indexes every line of a file of earlier output, or of every file
    // whose name ends in ".jsonl" in a folder (not below it). False, with
    // *error, when one of them cannot be read.
    bool Load(const std::filesystem::path& from, std::string* error);

    size_t Size() const { return entries_.size(); }

    // The earlier line (without its newline) of the file printed as path
    // with this stamp, and the media type code it gives. Safe to call from
    // several threads at once.
    bool Find(const std::string& path, const FileStamp& stamp, std::string* line, int* code) const;

    // Lines longer than this are not indexed.
    static constexpr size_t kMaxLine = 256u << 20;

private:
    struct Entry {
        uint64_t key;
        uint64_t where;  // file number in the top 16 bits, offset of the line below
    };
    struct Source {
        std::unique_ptr<zan::platform::File> file;
        std::unique_ptr<std::mutex> reading;  // Windows reads move the file's position
    };

    bool LoadFile(const std::filesystem::path& file, std::string* error);
    void IndexLine(std::string_view line, uint64_t offset);
    bool ReadLine(uint64_t where, std::string* line) const;

    std::vector<Source> sources_;
    std::vector<Entry> entries_;
};

}  // namespace zmi
