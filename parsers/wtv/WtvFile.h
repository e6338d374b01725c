// One file of the small file system inside a WTV file. The container is
// cut into 4 KiB sectors; sector n starts at byte n x 4096. A file lives in
// sectors of 4 KiB or in big sectors of 256 KiB (64 consecutive small
// ones), and its directory entry gives the first sector and a depth:
//
//   depth 0  the file is the first sector (one sector of its size)
//   depth 1  the first sector is a table of up to 1024 u32 sector numbers
//   depth 2  the first sector is a table of up to 1024 tables of that kind
//
// A table ends at its first zero entry. The directory entry's length
// field keeps flags in its top byte: bit 63 says the file uses small
// sectors (else big ones), bit 62 that its bytes are kept in the entry
// itself; the length is the low 48 bits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io/ByteSource.h"
#include "io/SourceHandle.h"

namespace zan::wtv {

inline constexpr uint32_t kSectorBits = 12;
inline constexpr uint32_t kSectorSize = 1u << kSectorBits;
inline constexpr uint32_t kBigSectorBits = 18;
inline constexpr uint32_t kEntriesPerTable = kSectorSize / 4;

struct DirectoryEntry {
    std::u16string name;
    uint64_t lengthField = 0;  // as stored, flags included
    uint32_t firstSector = 0;
    uint32_t depth = 0;

    bool SmallSectors() const { return (lengthField >> 63) != 0; }
    bool Resident() const { return ((lengthField >> 62) & 1) != 0; }
    uint64_t Length() const { return lengthField & 0xFFFFFFFFFFFFull; }
};

// The file's bytes as a byte source of their own, read through the
// container's handle; walks over it use a ByteView on a SourceHandle of it
// like any other source.
class WtvFile final : public ByteSource {
public:
    // The file of the entry; null for a depth above 2, a file kept in its
    // entry, or an allocation table without a sector.
    static std::unique_ptr<WtvFile> Open(SourceHandle& container, const DirectoryEntry& entry);

    // The entry's length, cut to what the file's sectors hold.
    uint64_t GetSize() override { return length_; }
    // Reads stop at the end of a run of adjacent sectors; a sector past the
    // container's end reads nothing.
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override;
    uint32_t Seek(int64_t offset, uint32_t origin) override;

    static constexpr uint32_t kMaxDepth = 2;

private:
    WtvFile(SourceHandle& container, uint32_t sectorBits) : container_(&container), sectorBits_(sectorBits) {}

    // The container sector of the file's sector `index`, 0 when none.
    uint32_t SectorAt(uint64_t index);
    // The non-zero entries of the table in a sector, up to the first zero.
    std::vector<uint32_t> ReadTable(uint32_t sector);

    SourceHandle* container_;
    uint32_t sectorBits_;
    uint32_t depth_ = 0;
    uint32_t first_ = 0;
    uint64_t sectorCount_ = 0;
    uint64_t length_ = 0;
    uint64_t position_ = 0;
    // Depth 1: the table; depth 2: the table of tables, and the last
    // second-level table read.
    std::vector<uint32_t> table_;
    uint64_t loadedIndex_ = UINT64_MAX;
    std::vector<uint32_t> loaded_;
};

}  // namespace zan::wtv
