/*
 * Reads the language out of a Kate header, and turns a comment block into a language and chapters
 * in the attribute store. The block's fields are walked once: the language is recorded on the
 * spot, while chapter starts and titles, which may come in any order, are paired by number in a
 * map. The chapters are written only after the walk.
 */
#include "parsers/ogg/OggFacts.h"

#include <cstring>
#include <map>
#include <span>
#include <string_view>

#include "core/FactRecorder.h"
#include "formats/VorbisComment.h"
#include "platform/Text.h"

namespace zan::ogg {
namespace {

// The fields before the language take 8 + 1 + 2 + 3 + 1 + 1 + 4 + 8 = 28 bytes.
constexpr size_t kKateLanguageAt = 28;
constexpr size_t kKateFieldBytes = 16;

// Folds only `name`, so `wanted` must be in upper case.
bool NameIs(std::string_view name, std::string_view wanted) {
    if (name.size() != wanted.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c != wanted[i]) return false;
    }
    return true;
}

// "CHAPTER" and 1 to 3 digits, then nothing (the start) or "NAME".
bool ChapterField(std::string_view name, uint32_t* number, bool* isName) {
    constexpr std::string_view kPrefix = "CHAPTER";
    if (name.size() <= kPrefix.size() || !NameIs(name.substr(0, kPrefix.size()), kPrefix)) return false;
    size_t at = kPrefix.size();
    uint32_t n = 0;
    size_t digits = 0;
    // A fourth digit stays in the rest and fails the match. "CHAPTER1" and "CHAPTER001" both give
    // 1.
    while (at < name.size() && name[at] >= '0' && name[at] <= '9' && digits < 3) {
        n = n * 10 + static_cast<uint32_t>(name[at] - '0');
        ++at;
        ++digits;
    }
    if (digits == 0) return false;
    const std::string_view rest = name.substr(at);
    if (!rest.empty() && !NameIs(rest, "NAME")) return false;
    *number = n;
    *isName = !rest.empty();
    return true;
}

// "HH:MM:SS.mmm" (hours of any width, the fraction 0 to 3 digits and more
// ignored) to milliseconds.
std::optional<uint32_t> ChapterTime(std::string_view text) {
    uint64_t parts[3] = {};
    size_t at = 0;
    for (int p = 0; p < 3; ++p) {
        size_t digits = 0;
        // At most nine digits a part, so the 64-bit total cannot overflow.
        while (at < text.size() && text[at] >= '0' && text[at] <= '9' && digits < 9) {
            parts[p] = parts[p] * 10 + static_cast<uint64_t>(text[at] - '0');
            ++at;
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        if (p < 2 && (at >= text.size() || text[at++] != ':')) return std::nullopt;
    }
    if (parts[1] > 59 || parts[2] > 59) return std::nullopt;
    uint64_t ms = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        // Runs 100, 10, 1, then 0: ".5" adds 500 ms, ".1239" adds 123.
        uint64_t scale = 100;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            ms += static_cast<uint64_t>(text[at] - '0') * scale;
            scale /= 10;
            ++at;
        }
    }
    // "01:02:03.5" is 3723 s and 500 ms: 3723500.
    const uint64_t total = (parts[0] * 3600 + parts[1] * 60 + parts[2]) * 1000 + ms;
    if (total > UINT32_MAX) return std::nullopt;
    return static_cast<uint32_t>(total);
}

struct Chapter {
    // Empty until a valid start is read; a title alone makes no chapter.
    std::optional<uint32_t> startMs;
    std::string_view title;
};

}  // namespace

std::optional<std::string> ReadKateLanguage(const uint8_t* data, size_t size) {
    static constexpr uint8_t kMagic[8] = {0x80, 'k', 'a', 't', 'e', 0, 0, 0};
    if (size < 8 || std::memcmp(data, kMagic, sizeof kMagic) != 0) return std::nullopt;
    // The magic matched, so a cut header still counts as Kate, with no language.
    if (size < kKateLanguageAt + kKateFieldBytes) return std::string();
    const char* field = reinterpret_cast<const char*>(data + kKateLanguageAt);
    return std::string(field, strnlen(field, kKateFieldBytes));
}

void RecordCommentFacts(const uint8_t* block, size_t size, int32_t stream, AttributeStore& attributes) {
    const auto comments = ParseVorbisComments(std::span<const uint8_t>(block, size));
    if (!comments) return;
    FactRecorder facts(attributes);
    bool languageSeen = false;
    std::map<uint32_t, Chapter> chapters;
    for (const VorbisCommentField& f : comments->fields) {
        if (NameIs(f.name, "LANGUAGE")) {
            if (!languageSeen && stream >= 0) facts.Language(static_cast<uint32_t>(stream), Utf8ToUtf16(f.value));
            languageSeen = true;
            continue;
        }
        uint32_t number = 0;
        bool isName = false;
        if (!ChapterField(f.name, &number, &isName)) continue;
        // A full map takes no new numbers, but a known one can still get its other half.
        if (chapters.size() >= ZAN_MAX_ITEMS && chapters.find(number) == chapters.end()) continue;
        Chapter& c = chapters[number];
        if (isName) {
            c.title = f.value;
        } else {
            // A repeated field replaces the earlier one, so a malformed later time clears the
            // start.
            c.startMs = ChapterTime(f.value);
        }
    }
    // Checked after the walk, so that a later stream's language is kept even when its chapters are
    // not.
    if (facts.ChapterCount() != 0) return;
    for (const auto& [number, c] : chapters) {
        if (c.startMs && !facts.AddChapter(*c.startMs, Utf8ToUtf16(c.title))) return;
    }
}

}  // namespace zan::ogg
