/*
 * Presents a file scattered over container sectors as one continuous byte source. Open loads the
 * first table and fixes the length; after that Read turns the position into a sector through
 * SectorAt and copies from the container. Sector number 0 means "none" throughout. Depth 2 files
 * load their second-level tables on demand and keep one at a time, which suits reading in order.
 */
#include "parsers/wtv/WtvFile.h"

#include <algorithm>

#include "io/ByteView.h"

namespace zan::wtv {

std::unique_ptr<WtvFile> WtvFile::Open(SourceHandle& container, const DirectoryEntry& entry) {
    if (entry.Resident() || entry.depth > kMaxDepth || entry.firstSector == 0) return nullptr;
    std::unique_ptr<WtvFile> file(new WtvFile(container, entry.SmallSectors() ? kSectorBits : kBigSectorBits));
    file->depth_ = entry.depth;
    file->first_ = entry.firstSector;
    if (entry.depth == 0) {
        file->sectorCount_ = 1;
    } else {
        file->table_ = file->ReadTable(entry.firstSector);
        if (file->table_.empty()) return nullptr;
        if (entry.depth == 1) {
            file->sectorCount_ = file->table_.size();
        } else {
            // Every second-level table but the last is full.
            const std::vector<uint32_t> last = file->ReadTable(file->table_.back());
            // With three tables of which the last has 10 entries, the file has 2 x 1024 + 10 =
            // 2058 sectors. Only the last table is read to learn this.
            file->sectorCount_ = (file->table_.size() - 1) * uint64_t{kEntriesPerTable} + last.size();
        }
    }
    // Cutting the length to the allocated sectors stops a directory entry from promising bytes
    // that no sector holds.
    file->length_ = std::min(entry.Length(), file->sectorCount_ << file->sectorBits_);
    return file;
}

std::vector<uint32_t> WtvFile::ReadTable(uint32_t sector) {
    ByteView view(*container_, uint64_t{sector} << kSectorBits, (uint64_t{sector} + 1) << kSectorBits);
    std::vector<uint32_t> entries;
    while (view.Has(4) && entries.size() < kEntriesPerTable) {
        const uint32_t number = view.LE32();
        if (number == 0) break;
        entries.push_back(number);
    }
    return entries;
}

uint32_t WtvFile::SectorAt(uint64_t index) {
    if (index >= sectorCount_) return 0;
    if (depth_ == 0) return first_;
    if (depth_ == 1) return table_[index];
    const uint64_t tableIndex = index / kEntriesPerTable;
    if (tableIndex >= table_.size()) return 0;
    // Consecutive reads mostly stay within one table, so it is read again only when the index
    // leaves it. The initial UINT64_MAX matches no table and forces the first load.
    if (loadedIndex_ != tableIndex) {
        loaded_ = ReadTable(table_[tableIndex]);
        loadedIndex_ = tableIndex;
    }
    const uint64_t slot = index % kEntriesPerTable;
    return slot < loaded_.size() ? loaded_[slot] : 0;
}

uint32_t WtvFile::Read(void* buffer, uint32_t count, uint32_t* got) {
    *got = 0;
    if (position_ >= length_ || count == 0) return 1;
    const uint64_t sectorSize = uint64_t{1} << sectorBits_;
    const uint32_t sector = SectorAt(position_ >> sectorBits_);
    if (sector == 0) return 1;
    const uint64_t within = position_ & (sectorSize - 1);
    // A piece ends at the sector's end, because the next sector may lie anywhere in the container.
    // Callers must expect fewer bytes than they asked for and call again.
    const uint64_t piece = std::min({uint64_t{count}, sectorSize - within, length_ - position_});
    // Sector numbers count 4 KiB units even for big sectors, hence kSectorBits here but
    // sectorBits_ above. In a file of big sectors, position 300000 is in its sector 1, at 300000 -
    // 262144 = 37856 bytes within.
    const uint64_t at = (uint64_t{sector} << kSectorBits) + within;
    ByteView view(*container_, at, at + piece);
    const size_t n = view.ReadSome(buffer, static_cast<size_t>(view.Size()));
    position_ += n;
    *got = static_cast<uint32_t>(n);
    return 1;
}

uint32_t WtvFile::Seek(int64_t offset, uint32_t origin) {
    int64_t base = 0;
    if (origin == SeekCurrent) base = static_cast<int64_t>(position_);
    if (origin == SeekEnd) base = static_cast<int64_t>(length_);
    const int64_t target = base + offset;
    // The end itself is a valid position, where Read returns 1 with no bytes; a refused seek
    // leaves the position unchanged.
    if (target < 0 || static_cast<uint64_t>(target) > length_) return 0;
    position_ = static_cast<uint64_t>(target);
    return 1;
}

}  // namespace zan::wtv
