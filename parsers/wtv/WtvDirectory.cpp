/*
 * Reads the root directory of a WTV file into a list of entries and opens the files they name.
 * Read checks the signature, follows the root sector number and walks the entries until one does
 * not fit or lacks the entry GUID; entries read before that point are kept. Find and Open then
 * work on the list alone, and Open leaves the sector handling to WtvFile.
 */
#include "parsers/wtv/WtvDirectory.h"

#include <algorithm>

#include "io/ByteView.h"
#include "parsers/wtv/WtvGuids.h"

namespace zan::wtv {
namespace {

// The name of an entry: its units up to the first NUL.
std::u16string ReadName(ByteView& view, uint32_t units) {
    std::u16string name;
    for (uint32_t i = 0; i < units && view.Has(2); ++i) {
        const char16_t c = view.LE16();
        if (c == 0) {
            // Passes the units after the NUL, since the first sector and depth follow the full
            // name field: with 10 units and a NUL at index 4, 5 units or 10 bytes are skipped.
            view.Skip(2 * uint64_t{units - i - 1});
            break;
        }
        name.push_back(c);
    }
    return name;
}

}  // namespace

std::optional<WtvDirectory> WtvDirectory::Read(SourceHandle& source) {
    ByteView file(source);
    if (file.GuidLE() != kFileSignature) return std::nullopt;
    file.Seek(kRootSizeOffset);
    const uint32_t rootSize = file.LE32();
    file.Seek(kRootSectorOffset);
    const uint32_t rootSector = file.LE32();
    if (file.RanOut() || rootSector == 0) return std::nullopt;
    const uint64_t rootStart = uint64_t{rootSector} << kSectorBits;
    if (rootStart >= file.End()) return std::nullopt;
    // The root directory is one sector at most.
    ByteView root(source, rootStart, rootStart + std::min<uint32_t>(rootSize, kSectorSize));

    WtvDirectory directory;
    while (root.Has(kEntryFixedBytes)) {
        const uint64_t start = root.Position();
        if (root.GuidLE() != kDirectoryEntry) break;
        const uint16_t entrySize = root.LE16();
        root.Skip(6);
        DirectoryEntry entry;
        entry.lengthField = root.LE64();
        const uint32_t nameUnits = root.LE32();
        root.Skip(4);
        // A name can have at most (4096 - 48) / 2 = 2024 units. The 8 extra bytes are the first
        // sector and depth behind it.
        if (nameUnits > (kSectorSize - kEntryFixedBytes) / 2 || !root.Has(2 * uint64_t{nameUnits} + 8)) break;
        entry.name = ReadName(root, nameUnits);
        entry.firstSector = root.LE32();
        entry.depth = root.LE32();
        if (root.RanOut()) break;
        directory.entries_.push_back(std::move(entry));
        // An entry too small for its own fields would not advance the walk.
        if (entrySize < kEntryFixedBytes + 2 * uint64_t{nameUnits}) break;
        // The stored entry size decides where the next entry starts, so padding after the depth is
        // passed over.
        root.Seek(start + entrySize);
    }
    if (directory.entries_.empty()) return std::nullopt;
    return directory;
}

const DirectoryEntry* WtvDirectory::Find(std::u16string_view name) const {
    for (const DirectoryEntry& entry : entries_) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

std::unique_ptr<WtvFile> WtvDirectory::Open(SourceHandle& container, std::u16string_view name) const {
    const DirectoryEntry* entry = Find(name);
    if (entry == nullptr) return nullptr;
    return WtvFile::Open(container, *entry);
}

}  // namespace zan::wtv
