/*
 * Finds and reads named streams inside a compound file, treating each number taken from the file
 * as untrusted until it is checked. Open must succeed first, since it sets the sector size, the
 * sector count and the root entry that everything else relies on. A caller then gets an entry id
 * by name and passes it to a read, which follows either the regular or the mini chain, chosen by
 * stream size. Lookups fill the kept tables lazily, so even reads change the object and one
 * instance must not be shared between threads unguarded.
 */
#include "plugins/Ingest/CompoundFile.h"

#include <algorithm>
#include <unordered_set>

#include "io/Readers.h"

namespace zan {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kHeaderDifatEntries = 109;
constexpr uint32_t kEntrySize = 128;
// Siblings visited while looking for one name; a storage of a real file
// holds a few hundred entries at most.
constexpr size_t kMaxTreeVisits = 4096;

char16_t Upper(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; }

// Only the letters a to z are folded; any other character, accented letters included, must match
// exactly.
bool SameName(std::u16string_view a, std::u16string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (Upper(a[i]) != Upper(b[i])) return false;
    }
    return true;
}

}  // namespace

CompoundFile::CompoundFile(ByteView file) : file_(file) {}

// A failed read looks like the end of a chain. Callers need no separate error path, because
// sectorCount_ is capped below kEndOfChain and ValidSector therefore rejects it.
uint32_t CompoundFile::U32At(uint64_t absolute) {
    ByteView v(file_.Source(), absolute, file_.End());
    const uint32_t value = v.LE32();
    return v.RanOut() ? kEndOfChain : value;
}

bool CompoundFile::Open() {
    ByteView h = file_;
    h.Seek(file_.Begin());
    uint8_t signature[8];
    if (!h.Read(signature, sizeof signature) || !std::equal(signature, signature + 8, kSignature)) return false;
    h.Skip(16 + 2);  // class id, minor version
    const uint16_t major = h.LE16();
    const uint16_t byteOrder = h.LE16();
    const uint16_t sectorShift = h.LE16();
    const uint16_t miniShift = h.LE16();
    h.Skip(6 + 4);  // reserved, directory sector count (version 4 only)
    fatSectors_ = h.LE32();
    firstDirectory_ = h.LE32();
    h.Skip(4);  // transaction signature
    miniCutoff_ = h.LE32();
    firstMiniFat_ = h.LE32();
    h.Skip(4);  // mini FAT sector count: the chain says it
    firstDifat_ = h.LE32();
    difatSectors_ = h.LE32();
    // The fields read so far take 76 bytes and these entries 436, which together fill the 512-byte
    // header.
    for (uint32_t& d : difat_) d = h.LE32();
    if (h.RanOut() || byteOrder != 0xFFFE || miniShift != 6) return false;
    if (!((major == 3 && sectorShift == 9) || (major == 4 && sectorShift == 12))) return false;
    sectorSize_ = 1u << sectorShift;
    miniSectorSize_ = 1u << miniShift;
    if (miniCutoff_ == 0) return false;
    // A last sector cut short still counts: its bytes can be read.
    const uint64_t body = file_.Size() > sectorSize_ ? file_.Size() - sectorSize_ : 0;
    // Rounds up: a 1300-byte file with 512-byte sectors has 788 bytes after the header, hence 2
    // sectors. The cap keeps both chain markers outside the valid range.
    sectorCount_ = static_cast<uint32_t>(std::min<uint64_t>((body + sectorSize_ - 1) / sectorSize_, kEndOfChain - 1));
    // This has to come last, as ReadEntry needs the sector size, the sector count and the first
    // directory sector. Entry 0 lies in that first sector, so the FAT is not loaded yet.
    if (!ReadEntry(0, &root_) || root_.type != kRoot) return false;
    return true;
}

uint32_t CompoundFile::FatSector(uint32_t index) {
    // A count of zero in the header is taken as not stated, and the index is then limited only by
    // the DIFAT itself.
    if (index >= fatSectors_ && fatSectors_ != 0) return kEndOfChain;
    if (index < kHeaderDifatEntries) return difat_[index];
    // Each DIFAT sector holds sectorSize / 4 - 1 entries and, last, the
    // number of the next DIFAT sector.
    const uint32_t perSector = sectorSize_ / 4 - 1;
    const uint32_t k = index - kHeaderDifatEntries;
    uint32_t sector = firstDifat_;
    // With 512-byte sectors a DIFAT sector holds 127 entries, so index 300 gives k = 191: one hop,
    // then entry 64 of the second DIFAT sector.
    const uint32_t hops = k / perSector;
    if (hops >= difatSectors_ || hops >= sectorCount_) return kEndOfChain;
    for (uint32_t i = 0; i < hops && ValidSector(sector); ++i) {
        sector = U32At(SectorOffset(sector) + uint64_t{perSector} * 4);
    }
    if (!ValidSector(sector)) return kEndOfChain;
    return U32At(SectorOffset(sector) + uint64_t{k % perSector} * 4);
}

void CompoundFile::KeepFat() {
    // Set before loading, so a table that is too large or unreadable is not tried again at each
    // lookup; NextSector falls back to reading single entries.
    fatKept_ = true;
    const uint32_t perSector = sectorSize_ / 4;
    // The FAT sectors that cover the file's sectors; a header that claims
    // more does not make the table longer than the file needs.
    uint64_t count = (uint64_t{sectorCount_} + perSector - 1) / perSector;
    if (fatSectors_ != 0) count = std::min<uint64_t>(count, fatSectors_);
    if (count * perSector > kMaxKeptEntries) return;
    std::vector<uint8_t> bytes;
    for (uint32_t i = 0; i < count;) {
        // A run of FAT sectors that follow one another in the file: one read.
        const uint32_t first = FatSector(i);
        // fat_ is indexed by sector number, so it must stay a prefix without gaps. Loading stops
        // at the first bad FAT sector instead of skipping it, which would shift all later entries.
        if (!ValidSector(first)) break;
        uint32_t run = 1;
        while (i + run < count && FatSector(i + run) == first + run && ValidSector(first + run)) ++run;
        // If FAT sectors 0, 1 and 2 are at 7, 8 and 9, one read of 1536 bytes fetches all three.
        // The kMaxKeptEntries check above also bounds this buffer.
        bytes.resize(size_t{run} * sectorSize_);
        ByteView v(file_.Source(), SectorOffset(first), file_.End());
        const size_t got = v.ReadSome(bytes.data(), bytes.size());
        for (size_t k = 0; k + 4 <= got; k += 4) fat_.push_back(LoadLE32(bytes.data() + k));
        if (got < bytes.size()) break;
        i += run;
    }
}

void CompoundFile::KeepMiniFat() {
    miniFatKept_ = true;
    std::vector<uint8_t> bytes(sectorSize_);
    uint32_t sector = firstMiniFat_;
    // The step limit ends a mini FAT chain that loops. As with the FAT, whatever was loaded before
    // an early exit is a usable prefix, and NextMiniSector looks up the rest in the file.
    for (uint32_t steps = 0; ValidSector(sector) && steps < sectorCount_; ++steps) {
        if (miniFat_.size() + sectorSize_ / 4 > kMaxKeptEntries) return;
        ByteView v(file_.Source(), SectorOffset(sector), file_.End());
        const size_t got = v.ReadSome(bytes.data(), bytes.size());
        for (size_t k = 0; k + 4 <= got; k += 4) miniFat_.push_back(LoadLE32(bytes.data() + k));
        if (got < bytes.size()) return;
        sector = NextSector(sector);
    }
}

uint32_t CompoundFile::FatEntryFromFile(uint32_t sector) {
    const uint32_t perSector = sectorSize_ / 4;
    const uint32_t fat = FatSector(sector / perSector);
    if (!ValidSector(fat)) return kEndOfChain;
    return U32At(SectorOffset(fat) + uint64_t{sector % perSector} * 4);
}

uint32_t CompoundFile::NextSector(uint32_t sector) {
    if (!ValidSector(sector)) return kEndOfChain;
    if (!fatKept_) KeepFat();
    return sector < fat_.size() ? fat_[sector] : FatEntryFromFile(sector);
}

uint32_t CompoundFile::ChainSectorAt(uint32_t start, uint64_t offset) {
    // Offset 1000 with 512-byte sectors is one hop from start. Each call walks from the beginning,
    // so the cost grows with the offset.
    const uint64_t hops = offset / sectorSize_;
    if (hops >= sectorCount_) return kEndOfChain;
    uint32_t sector = start;
    for (uint64_t i = 0; i < hops && ValidSector(sector); ++i) sector = NextSector(sector);
    return ValidSector(sector) ? sector : kEndOfChain;
}

// Position i of miniStreamSectors_ holds the i-th sector of the root chain, so later calls
// continue from the last one collected instead of walking again. Once miniStreamEnded_ is set the
// list is final, and larger indexes give kEndOfChain.
uint32_t CompoundFile::MiniStreamSector(uint64_t index) {
    // The mini stream is the root entry's chain; its sectors are collected
    // once, as far as they are needed.
    if (miniStreamSectors_.empty() && !miniStreamEnded_) {
        if (ValidSector(root_.start)) {
            miniStreamSectors_.push_back(root_.start);
        } else {
            miniStreamEnded_ = true;
        }
    }
    while (index >= miniStreamSectors_.size() && !miniStreamEnded_) {
        const uint32_t next = NextSector(miniStreamSectors_.back());
        // The size check stops a looping root chain from growing the list without end.
        if (!ValidSector(next) || miniStreamSectors_.size() >= sectorCount_) {
            miniStreamEnded_ = true;
            break;
        }
        miniStreamSectors_.push_back(next);
    }
    return index < miniStreamSectors_.size() ? miniStreamSectors_[index] : kEndOfChain;
}

uint32_t CompoundFile::NextMiniSector(uint32_t sector) {
    if (!miniFatKept_) KeepMiniFat();
    if (sector < miniFat_.size()) return miniFat_[sector];
    // Mini FAT entries are 4 bytes: with 512-byte sectors, entry 200 is at offset 800, which is
    // byte 288 of the chain's second sector.
    const uint64_t offset = uint64_t{sector} * 4;
    const uint32_t fat = ChainSectorAt(firstMiniFat_, offset);
    if (!ValidSector(fat)) return kEndOfChain;
    return U32At(SectorOffset(fat) + offset % sectorSize_);
}

bool CompoundFile::ReadEntry(uint32_t id, Entry* entry) {
    if (id == kNoStream) return false;
    const uint64_t offset = uint64_t{id} * kEntrySize;
    // Both sector sizes are multiples of 128, so an entry never crosses a sector boundary. Id 5 is
    // at offset 640: the second directory sector, byte 128, when sectors are 512 bytes.
    const uint32_t sector = ChainSectorAt(firstDirectory_, offset);
    if (!ValidSector(sector)) return false;
    ByteView v(file_.Source(), SectorOffset(sector) + offset % sectorSize_, file_.End());
    uint8_t name[64];
    v.Read(name, sizeof name);
    const uint16_t nameBytes = v.LE16();
    entry->type = v.U8();
    v.Skip(1);  // colour
    entry->left = v.LE32();
    entry->right = v.LE32();
    entry->child = v.LE32();
    v.Skip(16 + 4 + 16);  // class id, state bits, times
    entry->start = v.LE32();
    entry->size = v.LE64();
    // One check covers all the reads above. On false the entry may already be partly overwritten;
    // on true it may still be an unused slot, so callers test the type.
    if (v.RanOut()) return false;
    // Version 3 files may leave garbage in the high half of the size.
    if (sectorSize_ == 512) entry->size &= 0xFFFFFFFFu;
    // The length counts bytes with the terminating NUL.
    const size_t units = nameBytes >= 2 && nameBytes <= 64 ? nameBytes / 2 - 1 : 0;
    entry->name.clear();
    for (size_t i = 0; i < units; ++i) {
        entry->name.push_back(static_cast<char16_t>(name[2 * i] | (name[2 * i + 1] << 8)));
    }
    return true;
}

std::optional<uint32_t> CompoundFile::FindChild(uint32_t storage, std::u16string_view name) {
    Entry parent;
    if (!ReadEntry(storage, &parent) || (parent.type != kStorage && parent.type != kRoot)) return std::nullopt;
    // The siblings form a binary tree; it is searched whole rather than
    // trusting its order, and each entry is visited once.
    std::vector<uint32_t> pending{parent.child};
    std::unordered_set<uint32_t> seen;
    while (!pending.empty() && seen.size() < kMaxTreeVisits) {
        const uint32_t id = pending.back();
        pending.pop_back();
        // Skipping ids already seen makes sibling links that form a loop harmless to the search.
        if (id == kNoStream || !seen.insert(id).second) continue;
        Entry e;
        if (!ReadEntry(id, &e)) continue;
        // An unused entry (type 0) cannot match, but its sibling links are still followed.
        if (e.type != 0 && SameName(e.name, name)) return id;
        pending.push_back(e.left);
        pending.push_back(e.right);
    }
    return std::nullopt;
}

std::optional<uint32_t> CompoundFile::Find(std::initializer_list<std::u16string_view> path) {
    // Starts at the root, so an empty path returns id 0.
    uint32_t id = 0;
    for (std::u16string_view name : path) {
        const auto child = FindChild(id, name);
        if (!child) return std::nullopt;
        id = *child;
    }
    return id;
}

std::vector<uint8_t> CompoundFile::ReadChain(uint32_t start, uint64_t size, size_t maxBytes) {
    // Capping at the file size keeps a false size field from causing a huge allocation.
    const uint64_t want = std::min<uint64_t>({size, maxBytes, file_.Size()});
    std::vector<uint8_t> out;
    uint32_t sector = start;
    std::unordered_set<uint32_t> visited;
    uint32_t steps = 0;
    while (out.size() < want && ValidSector(sector) && steps < sectorCount_) {
        // The run of sectors from here that follow one another in the file
        // (and in the chain) is read in one piece.
        const uint32_t first = sector;
        uint64_t runBytes = 0;
        bool repeated = false;
        // For a chain 10, 11, 12, 40 and 1800 wanted bytes, the first run covers 10 to 12 and
        // reads 1536 bytes; the outer loop then starts a new run at 40 for the last 264.
        while (ValidSector(sector) && steps < sectorCount_ && out.size() + runBytes < want &&
               sector == first + runBytes / sectorSize_) {
            // A repeat in mid-run still lets the sectors gathered before it be read; a repeat at
            // the start of a run leaves runBytes at 0 and ends the walk.
            if (endAtRepeat_ && !visited.insert(sector).second) {
                repeated = true;
                break;
            }
            runBytes += sectorSize_;
            ++steps;
            sector = NextSector(sector);
        }
        if (runBytes == 0) break;
        ByteView v(file_.Source(), SectorOffset(first), file_.End());
        const size_t n = static_cast<size_t>(std::min<uint64_t>(runBytes, want - out.size()));
        const size_t at = out.size();
        out.resize(at + n);
        // Grows to make room, then shrinks to what was really read, so no zero filler is returned
        // when the file ends early.
        out.resize(at + v.ReadSome(out.data() + at, n));
        if (out.size() < at + n || repeated) break;
    }
    return out;
}

std::vector<uint8_t> CompoundFile::ReadMiniChain(uint32_t start, uint64_t size, size_t maxBytes) {
    const uint64_t want = std::min<uint64_t>({size, maxBytes, root_.size});
    std::vector<uint8_t> out;
    uint32_t sector = start;
    const uint64_t miniCount = root_.size / miniSectorSize_;
    std::unordered_set<uint32_t> visited;
    for (uint64_t steps = 0; out.size() < want && sector < miniCount && steps < miniCount; ++steps) {
        if (endAtRepeat_ && !visited.insert(sector).second) break;
        // Mini sector 20 is at offset 1280 of the mini stream: with 512-byte sectors, host sector
        // index 2, byte 256. Since 64 divides the sector size, one host sector holds it whole.
        const uint64_t offset = uint64_t{sector} * miniSectorSize_;
        const uint32_t host = MiniStreamSector(offset / sectorSize_);
        if (!ValidSector(host)) break;
        ByteView v(file_.Source(), SectorOffset(host) + offset % sectorSize_, file_.End());
        const size_t n = static_cast<size_t>(std::min<uint64_t>(miniSectorSize_, want - out.size()));
        const size_t at = out.size();
        out.resize(at + n);
        out.resize(at + v.ReadSome(out.data() + at, n));
        if (out.size() < at + n) break;
        sector = NextMiniSector(sector);
    }
    return out;
}

std::vector<uint8_t> CompoundFile::ReadStream(uint32_t id, size_t maxBytes) {
    Entry e;
    if (!ReadEntry(id, &e) || e.type != kStream) return {};
    // The size alone decides which table start refers to, and the limit is the header's own
    // cutoff. An empty result can mean an empty stream, a wrong id or a failed read.
    if (e.size < miniCutoff_) return ReadMiniChain(e.start, e.size, maxBytes);
    return ReadChain(e.start, e.size, maxBytes);
}

std::vector<uint8_t> CompoundFile::ReadStreamOnce(uint32_t id, size_t maxBytes) {
    // The flag reaches both chain readers through the object and is cleared afterwards, so plain
    // ReadStream calls keep their behaviour.
    endAtRepeat_ = true;
    std::vector<uint8_t> bytes = ReadStream(id, maxBytes);
    endAtRepeat_ = false;
    return bytes;
}

}  // namespace zan
