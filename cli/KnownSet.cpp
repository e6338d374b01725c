/*
 * Indexes the lines of earlier output files and gives a line back when path, size and time all
 * match. Load reads each file in chunks through LoadFile, IndexLine keeps a hash and a position
 * for each reusable line, and a final sort makes the index searchable. Find hashes the same three
 * values, then has ReadLine fetch each candidate from its file and compares the facts in full.
 * Load must have succeeded before Find is used: after a failure the entries may be unsorted or
 * refer to a file that was not kept.
 */
#include "KnownSet.h"

#include <algorithm>
#include <system_error>

#include "KnownLine.h"
#include "Os.h"
#include "TimeText.h"
#include "platform/Platform.h"

namespace zmi {
namespace fs = std::filesystem;
namespace {

constexpr uint64_t kOffsetBits = 48;
constexpr uint64_t kOffsetMask = (uint64_t{1} << kOffsetBits) - 1;
// 16 bits remain for the file number, which allows 65536 files. Line start 1000 in file 2 is
// stored as (2 << 48) | 1000, and ReadLine takes it apart with the same shift and mask.
constexpr size_t kMaxSources = 1u << (64 - kOffsetBits);
constexpr uint32_t kChunk = 1u << 20;

// FNV-1a over the path and the time, with the size mixed in.
uint64_t KeyOf(std::string_view path, uint64_t size, std::string_view mtime) {
    uint64_t h = 14695981039346656037ull;
    auto mix = [&h](std::string_view bytes) {
        for (const char c : bytes) {
            h ^= static_cast<unsigned char>(c);
            h *= 1099511628211ull;
        }
        // Ends each part with a byte that valid UTF-8 does not contain, so that "ab" + "c" and "a"
        // + "bc" feed different bytes to the hash.
        h ^= 0xFF;
        h *= 1099511628211ull;
    };
    mix(path);
    mix(mtime);
    h ^= size + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    return h;
}

// A line of schema 1 with a path, a size and a time can stand for its
// file. A file that lacked a component may read differently once the
// component is there, so its line is not kept.
bool Reusable(const KnownFacts& f) {
    return f.schema == 1 && f.hasSize && !f.mtime.empty() && f.hasCode && f.reason != "component_missing";
}

std::u16string LibraryForm(const fs::path& path) {
    bool exact = true;
    return LibraryPath(path, &exact);
}

}  // namespace

KnownSet::KnownSet() = default;
KnownSet::~KnownSet() = default;

bool KnownSet::Load(const fs::path& from, std::string* error) {
    std::error_code ec;
    if (fs::is_directory(from, ec)) {
        std::vector<fs::path> files;
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->path().extension() == ".jsonl" && it->is_regular_file(ec)) files.push_back(it->path());
        }
        if (ec) {
            *error = DisplayPath(from) + ": cannot read folder: " + ec.message();
            return false;
        }
        // File numbers follow this order, so they do not depend on how the folder happens to be
        // listed.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            if (!LoadFile(file, error)) return false;
        }
    } else if (!LoadFile(from, error)) {
        return false;
    }
    // Find needs the keys in order for its binary search. Equal keys are ordered by position, so
    // of several matching lines the one from the lowest file number, then the lowest offset, is
    // found first.
    std::sort(entries_.begin(), entries_.end(),
              [](const Entry& a, const Entry& b) { return a.key != b.key ? a.key < b.key : a.where < b.where; });
    entries_.shrink_to_fit();
    return true;
}

bool KnownSet::LoadFile(const fs::path& path, std::string* error) {
    if (IsStandardOutput(path)) {
        *error = DisplayPath(path) + ": is also the output of this run (write the new catalogue elsewhere)";
        return false;
    }
    if (sources_.size() >= kMaxSources) {
        *error = DisplayPath(path) + ": too many files of earlier runs";
        return false;
    }
    zan::platform::OpenError why = zan::platform::OpenError::None;
    auto file = zan::platform::File::Open(LibraryForm(path), zan::platform::File::Mode::ReadShared, &why);
    if (!file) {
        *error = DisplayPath(path) + ": cannot open: " + zan::platform::OpenErrorText(why);
        return false;
    }
    // The index this file will have in sources_. It holds because the file is added only at the
    // end, after its lines are indexed.
    const uint64_t number = sources_.size();
    std::string chunk(kChunk, '\0');
    std::string pending;       // the start of a line that goes on in the next chunk
    uint64_t lineStart = 0;    // offset of the line pending holds
    bool tooLong = false;      // the pending line is past kMaxLine: skipped to its end
    uint64_t offset = 0;
    for (;;) {
        uint32_t got = 0;
        if (!file->ReadAt(offset, chunk.data(), kChunk, &got)) {
            *error = DisplayPath(path) + ": read error";
            return false;
        }
        if (got == 0) break;
        std::string_view view(chunk.data(), got);
        size_t at = 0;
        for (size_t nl; (nl = view.find('\n', at)) != std::string_view::npos; at = nl + 1) {
            if (!tooLong) {
                // A line that lies wholly in this chunk is indexed in place, without a copy. One
                // that starts 6 bytes before the chunk's end has those bytes in pending and is
                // completed here, with lineStart still giving its true offset.
                if (pending.empty()) {
                    IndexLine(view.substr(at, nl - at), (number << kOffsetBits) | ((offset + at) & kOffsetMask));
                } else {
                    pending.append(view, at, nl - at);
                    IndexLine(pending, (number << kOffsetBits) | (lineStart & kOffsetMask));
                }
            }
            pending.clear();
            tooLong = false;
            lineStart = offset + nl + 1;
        }
        if (!tooLong) {
            // The text of an overlong line is dropped at once, so memory stays bounded; the flag
            // clears at its newline.
            if (pending.size() + (got - at) > kMaxLine) {
                tooLong = true;
                pending.clear();
            } else {
                pending.append(view, at, got - at);
            }
        }
        offset += got;
        // Offsets beyond 48 bits would not fit beside the file number.
        if (offset > kOffsetMask) break;
    }
    // A last line without a newline counts too.
    if (!tooLong && !pending.empty()) IndexLine(pending, (number << kOffsetBits) | (lineStart & kOffsetMask));
    sources_.push_back(Source{std::move(file), std::make_unique<std::mutex>()});
    return true;
}

void KnownSet::IndexLine(std::string_view line, uint64_t where) {
    KnownFacts facts;
    // Blank lines, text that is not JSON and lines that cannot be reused are left out silently;
    // they do not make the load fail.
    if (!ReadKnownFacts(line, &facts) || !Reusable(facts)) return;
    entries_.push_back(Entry{KeyOf(facts.path, facts.size, facts.mtime), where});
}

bool KnownSet::ReadLine(uint64_t where, std::string* line) const {
    const Source& source = sources_[where >> kOffsetBits];
    uint64_t offset = where & kOffsetMask;
    line->clear();
    char buffer[16 * 1024];
    // One lock per file, so threads reading different files do not wait for each other.
    std::lock_guard<std::mutex> lock(*source.reading);
    for (;;) {
        uint32_t got = 0;
        if (!source.file->ReadAt(offset, buffer, sizeof buffer, &got)) return false;
        const std::string_view view(buffer, got);
        const size_t nl = view.find('\n');
        line->append(view.substr(0, nl));
        // A read that comes back short marks the end of the file, which also ends a last line
        // without a newline.
        if (nl != std::string_view::npos || got < sizeof buffer) break;
        if (line->size() > kMaxLine) return false;
        offset += got;
    }
    if (!line->empty() && line->back() == '\r') line->pop_back();
    return true;
}

bool KnownSet::Find(const std::string& path, const FileStamp& stamp, std::string* line, int* code) const {
    if (entries_.empty()) return false;
    // The stamp is turned into text because the lines hold their time as text, and both the hash
    // and the comparison below work on that form.
    const std::string mtime = IsoUtcTime(stamp.seconds, stamp.microseconds);
    const uint64_t key = KeyOf(path, stamp.size, mtime);
    auto it = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const Entry& e, uint64_t k) { return e.key < k; });
    for (; it != entries_.end() && it->key == key; ++it) {
        KnownFacts facts;
        // The facts are read afresh from the line, since an equal key alone does not prove a
        // match. A candidate that cannot be read or differs is passed over, and the next one with
        // the same key is tried.
        if (ReadLine(it->where, line) && ReadKnownFacts(*line, &facts) && Reusable(facts) && facts.path == path &&
            facts.size == stamp.size && facts.mtime == mtime) {
            *code = facts.code;
            return true;
        }
    }
    // A rejected candidate may have left its text here.
    line->clear();
    return false;
}

}  // namespace zmi
