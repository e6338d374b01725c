// Reader of compound files (structured storage), the container of FlashPix
// pictures and of binary Office documents.
//
// A compound file is a 512-byte header followed by sectors of 512 bytes
// (version 3) or 4096 bytes (version 4); sector n starts at (n + 1) *
// sector size. A file allocation table (FAT) chains sectors: FAT[n] is the
// sector after n, or one of the markers below. The FAT's own sectors are
// listed by the DIFAT: 109 entries in the header, more in a chain of DIFAT
// sectors. The directory is a chain of 128-byte entries (storages and
// streams) forming one red-black tree of siblings per storage. Streams
// shorter than the mini-stream cutoff (4096) live in 64-byte mini sectors
// inside the root entry's stream, chained by the mini FAT.
//
// The FAT and the mini FAT are read whole when a chain is first followed
// (in as few reads as their sectors allow) and kept, up to kMaxKeptEntries
// entries each; chains are then followed in memory, and the sectors of a
// stream that follow one another in the file are read in one piece.
//
// Every chain walk is bounded: a sector number outside the file ends it,
// and no walk takes more steps than the file has sectors, so a chain that
// loops cannot hang the reader. Streams are read only up to a caller's cap.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteView.h"

namespace zan {

class CompoundFile {
public:
    struct Entry {
        std::u16string name;
        uint8_t type = 0;  // 1 storage, 2 stream, 5 root
        uint32_t left = kNoStream;
        uint32_t right = kNoStream;
        uint32_t child = kNoStream;
        uint32_t start = 0;
        uint64_t size = 0;
    };

    static constexpr uint32_t kNoStream = 0xFFFFFFFFu;
    static constexpr uint8_t kStorage = 1, kStream = 2, kRoot = 5;

    explicit CompoundFile(ByteView file);

    // Reads and checks the header; false when the file is not a compound
    // file this reader understands.
    bool Open();

    // The directory entry with this id; false when there is none.
    bool ReadEntry(uint32_t id, Entry* entry);
    // The entry named name (case-insensitively) among the children of the
    // storage with id storage (0: the root).
    std::optional<uint32_t> FindChild(uint32_t storage, std::u16string_view name);
    // The entry at a path of names from the root.
    std::optional<uint32_t> Find(std::initializer_list<std::u16string_view> path);

    // The first maxBytes bytes of a stream (fewer when it is shorter or its
    // chain ends early).
    std::vector<uint8_t> ReadStream(uint32_t id, size_t maxBytes);
    // As ReadStream, but a chain that comes back to a sector it has passed
    // ends there, so the stream reads short instead of repeating sectors.
    std::vector<uint8_t> ReadStreamOnce(uint32_t id, size_t maxBytes);

    uint32_t SectorSize() const { return sectorSize_; }

private:
    static constexpr uint32_t kEndOfChain = 0xFFFFFFFEu;

    // The FAT entry of sector, or kEndOfChain when it cannot be read.
    uint32_t NextSector(uint32_t sector);
    uint32_t NextMiniSector(uint32_t sector);
    // Sector number of FAT sector index, through the DIFAT.
    uint32_t FatSector(uint32_t index);
    bool ValidSector(uint32_t sector) const { return sector < sectorCount_; }
    uint64_t SectorOffset(uint32_t sector) const { return file_.Begin() + (uint64_t{sector} + 1) * sectorSize_; }
    // Up to maxBytes of a chain of regular sectors starting at start.
    std::vector<uint8_t> ReadChain(uint32_t start, uint64_t size, size_t maxBytes);
    // The sector of the chain from start that holds byte offset of the
    // chain's data (steps along the chain).
    uint32_t ChainSectorAt(uint32_t start, uint64_t offset);
    std::vector<uint8_t> ReadMiniChain(uint32_t start, uint64_t size, size_t maxBytes);

    uint32_t U32At(uint64_t absolute);
    // Sector index of the root chain (the mini stream), collected on demand.
    uint32_t MiniStreamSector(uint64_t index);
    // Reads the FAT and the mini FAT into fat_ and miniFat_ (once).
    void KeepFat();
    void KeepMiniFat();
    // The entry in a FAT sector, read from the file (for sectors that the
    // kept FAT does not cover).
    uint32_t FatEntryFromFile(uint32_t sector);

    // Tables larger than this are looked up in the file entry by entry.
    static constexpr size_t kMaxKeptEntries = 1u << 20;
    std::vector<uint32_t> fat_;
    std::vector<uint32_t> miniFat_;
    bool fatKept_ = false;
    bool miniFatKept_ = false;

    std::vector<uint32_t> miniStreamSectors_;
    bool miniStreamEnded_ = false;
    bool endAtRepeat_ = false;

    ByteView file_;
    uint32_t sectorSize_ = 512;
    uint32_t miniSectorSize_ = 64;
    uint32_t miniCutoff_ = 4096;
    uint32_t sectorCount_ = 0;
    uint32_t fatSectors_ = 0;
    uint32_t firstDirectory_ = kEndOfChain;
    uint32_t firstMiniFat_ = kEndOfChain;
    uint32_t firstDifat_ = kEndOfChain;
    uint32_t difatSectors_ = 0;
    uint32_t difat_[109] = {};
    Entry root_;
};

}  // namespace zan
