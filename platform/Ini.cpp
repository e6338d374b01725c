/*
 * Answers settings from INI text and keeps the decoded text of files between parses. An IniFile
 * goes through Look before each answer, but only the first call does work: it takes the text from
 * the process-wide store or from disk. Key reads then search that text with IniLookup, line by
 * line. The store is guarded by one lock and hands out shared pointers, so an IniFile keeps its
 * text even after the store replaces or drops the entry.
 */
#include "platform/Ini.h"

#include <atomic>
#include <cstdint>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <mutex>
#endif

#include "platform/Platform.h"
#include "platform/StaticLock.h"
#include "platform/Text.h"

namespace zan::platform {
namespace {

std::u16string_view Trim(std::u16string_view s) {
    // Lines are split at the line feed alone; counting the carriage return as blank makes CRLF
    // files work too.
    auto blank = [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<std::u16string> IniLookup(std::u16string_view text, std::u16string_view section,
                                        std::u16string_view key) {
    bool inSection = false;
    size_t pos = 0;
    // Text ending in a line feed gives one more pass at pos == size, where substr still yields an
    // empty line; then pos is size + 1 and the loop ends.
    while (pos <= text.size()) {
        size_t end = text.find(u'\n', pos);
        if (end == std::u16string_view::npos) end = text.size();
        std::u16string_view line = Trim(text.substr(pos, end - pos));
        pos = end + 1;
        if (line.empty() || line.front() == u';') continue;
        if (line.front() == u'[') {
            const size_t close = line.find(u']');
            // A header without its closing bracket is skipped like a comment and leaves the
            // current section open.
            if (close == std::u16string_view::npos) continue;
            // Only the first copy of a section counts, as with the
            // private-profile calls: its end ends the search.
            if (inSection) return std::nullopt;
            // "[ Main ] x" opens the section Main: blanks inside the brackets and text after them
            // do not count.
            inSection = EqualsNoCase(Trim(line.substr(1, close - 1)), section);
            continue;
        }
        if (!inSection) continue;
        // The first equals sign splits the line, so "a=b=c" gives the key a the value "b=c".
        const size_t eq = line.find(u'=');
        if (eq == std::u16string_view::npos) continue;
        if (!EqualsNoCase(Trim(line.substr(0, eq)), key)) continue;
        std::u16string_view value = Trim(line.substr(eq + 1));
        // The size test keeps a value that is one lone quote from matching itself as a pair.
        // Blanks inside the quotes survive, as trimming came first.
        if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        return std::u16string(value);
    }
    return std::nullopt;
}

// Without digits the result is 0, and "12ab" gives 12. Values too large wrap modulo 2^32, so
// 4294967296 gives 0.
uint32_t IniParseInt(std::u16string_view value) {
    size_t i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == u'-' || value[i] == u'+')) {
        negative = value[i] == u'-';
        ++i;
    }
    uint32_t n = 0;
    if (i + 1 < value.size() && value[i] == u'0' && (value[i + 1] == u'x' || value[i + 1] == u'X')) {
        for (i += 2; i < value.size(); ++i) {
            const char16_t c = value[i];
            uint32_t d;
            if (c >= u'0' && c <= u'9') d = c - u'0';
            else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
            else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
            else break;
            n = n * 16 + d;
        }
    } else {
        for (; i < value.size() && value[i] >= u'0' && value[i] <= u'9'; ++i) n = n * 10 + (value[i] - u'0');
    }
    // The sign is folded into the unsigned result: "-1" gives 0xFFFFFFFF, which a caller can cast
    // back to int32_t.
    return negative ? static_cast<uint32_t>(0u - n) : n;
}

std::u16string IniText(std::string_view bytes) {
    if (bytes.size() >= 2 && static_cast<uint8_t>(bytes[0]) == 0xFF && static_cast<uint8_t>(bytes[1]) == 0xFE) {
        std::u16string text;
        text.reserve((bytes.size() - 2) / 2);
        // Low byte first: 41 00 becomes the letter A. An odd byte at the end is dropped.
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
            text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                                 (static_cast<uint8_t>(bytes[i + 1]) << 8)));
        }
        return text;
    }
    if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return Utf8ToUtf16(bytes.substr(3));
    return IniBytesToText(bytes);
}

namespace {

// Larger files are no configuration files.
constexpr uint64_t kMaxIniBytes = 1u << 20;
// Files whose text is kept; the library reads two.
constexpr size_t kMaxKeptFiles = 16;
// A file changed this recently may change again within the same tick of
// its time stamp: it is read again rather than trusted.
constexpr int64_t kSettledNs = 2'000'000'000;

// The text of a regular file of at most kMaxIniBytes; null otherwise.
std::shared_ptr<const std::u16string> ReadIniText(std::u16string_view path) {
    auto file = File::Open(path);
    if (!file) return nullptr;
    const uint64_t size = file->Size();
    // Checked before the buffer is allocated; it also keeps the size within the uint32_t that
    // ReadAt takes.
    if (size > kMaxIniBytes) return nullptr;
    std::string bytes(static_cast<size_t>(size), '\0');
    uint32_t got = 0;
    if (size != 0 && !file->ReadAt(0, bytes.data(), static_cast<uint32_t>(size), &got)) return nullptr;
    // A short read leaves zero bytes at the end, which must not become text. An empty file gives
    // an empty text, not null.
    bytes.resize(got);
    return std::make_shared<const std::u16string>(IniText(bytes));
}

// The texts of the INI files read so far, each with the stamp the file had
// just before it was read.
class KeptTexts {
public:
    std::shared_ptr<const std::u16string> Find(std::u16string_view path, const FileStamp& stamp) {
        lock_.Lock();
        std::shared_ptr<const std::u16string> text;
        for (const Entry& entry : entries_) {
            if (entry.path == path) {
                // A known path with another stamp counts as not found; its entry stays until Keep
                // overwrites it.
                if (entry.stamp == stamp) text = entry.text;
                break;
            }
        }
        lock_.Unlock();
        return text;
    }

    void Keep(std::u16string_view path, const FileStamp& stamp, std::shared_ptr<const std::u16string> text) {
        lock_.Lock();
        bool kept = false;
        for (Entry& entry : entries_) {
            if (entry.path == path) {
                entry.stamp = stamp;
                entry.text = text;
                kept = true;
                break;
            }
        }
        if (!kept) {
            // The entry added first goes; refreshing an entry does not move it back in the order.
            if (entries_.size() >= kMaxKeptFiles) entries_.erase(entries_.begin());
            entries_.push_back(Entry{std::u16string(path), stamp, std::move(text)});
        }
        lock_.Unlock();
    }

    // Counts attempts to read, including those that gave no text.
    std::atomic<uint32_t> reads{0};

private:
    struct Entry {
        std::u16string path;
        FileStamp stamp;
        std::shared_ptr<const std::u16string> text;
    };
    StaticLock lock_;
    std::vector<Entry> entries_;
};

constinit KeptTexts kept;

}  // namespace

void IniFile::Look() {
    if (looked_) return;
    // Set before the work, so a missing or unreadable file is not tried again by this object
    // either.
    looked_ = true;
    if (path_ == nullptr || path_->empty()) return;
    // Taken before the text is read: a change made in between leaves an older stamp in the store,
    // and the next look reads the file again.
    const FileStamp stamp = StampOf(*path_);
    exists_ = stamp.exists;
    folder_ = stamp.folder;
    if (!stamp.exists || stamp.folder) return;
    // A file changed 1.5 seconds ago is not settled, nor is one stamped in the future, where the
    // difference is negative.
    const bool settled = StampNow() - stamp.modified >= kSettledNs;
    if (settled) {
        text_ = kept.Find(*path_, stamp);
        if (text_) return;
    }
    text_ = ReadIniText(*path_);
    kept.reads.fetch_add(1);
    // A file that has not settled is not kept: the next parse reads it again.
    if (text_ && settled) kept.Keep(*path_, stamp, text_);
}

bool IniFile::Exists() {
    Look();
    return exists_;
}

bool IniFile::IsFile() {
    Look();
    // Can be true while there is no text, for example when the file exceeds kMaxIniBytes.
    return exists_ && !folder_;
}

std::optional<std::u16string> IniFile::Value(std::u16string_view section, std::u16string_view key) {
    Look();
    if (!text_) return std::nullopt;
    return IniLookup(*text_, section, key);
}

uint32_t IniFile::ReadInt(std::u16string_view section, std::u16string_view key, uint32_t defaultValue) {
    const auto value = Value(section, key);
    // As the private-profile integer call: a key without a value reads as
    // missing and gives the default.
    return value && !value->empty() ? IniParseInt(*value) : defaultValue;
}

std::u16string IniFile::ReadString(std::u16string_view section, std::u16string_view key,
                                   std::u16string_view defaultValue) {
    const auto value = Value(section, key);
    // Unlike ReadInt, a key with an empty value gives the empty string, not the default.
    return value ? *value : std::u16string(defaultValue);
}

uint32_t IniFile::ReadCount() { return kept.reads.load(); }

uint32_t IniReadInt(std::u16string_view iniPath, std::u16string_view section, std::u16string_view key,
                    uint32_t defaultValue) {
    // IniFile holds only a pointer to the path, so the copy needs a name that outlives the call.
    const std::u16string path(iniPath);
    return IniFile(&path).ReadInt(section, key, defaultValue);
}

std::u16string IniReadString(std::u16string_view iniPath, std::u16string_view section, std::u16string_view key,
                             std::u16string_view defaultValue) {
    const std::u16string path(iniPath);
    return IniFile(&path).ReadString(section, key, defaultValue);
}

}  // namespace zan::platform
