/*
 * Picks one edition from a Chapters element and records its top-level atoms as chapters. Read
 * first settles the edition, then walks it a second time, letting AddAtom turn each atom into a
 * start time and a title until the recorder reports that its list is full.
 */
#include "parsers/mkv/MkvChapters.h"

#include <optional>
#include <string>

#include "core/FactRecorder.h"
#include "io/Saturate.h"
#include "parsers/mkv/Ebml.h"
#include "parsers/mkv/MkvIds.h"
#include "platform/Text.h"

namespace zan {
namespace {

bool IsDefaultEdition(ByteView edition) {
    EbmlHeader child;
    ByteView value = edition;
    EbmlWalk walk(edition);
    while (walk.Next(&child, &value)) {
        // The first flag found decides; an empty one counts as 0, not default.
        if (child.id == mkv::kEditionFlagDefault) return ReadEbmlUInt(value).value_or(0) != 0;
    }
    return false;
}

std::string DisplayTitle(ByteView display) {
    EbmlHeader child;
    ByteView value = display;
    EbmlWalk walk(display);
    while (walk.Next(&child, &value)) {
        if (child.id == mkv::kChapString) return ReadEbmlString(value, MkvChapters::kMaxTitle);
    }
    return {};
}

// False once the chapter list is full.
bool AddAtom(ByteView atom, FactRecorder& facts) {
    uint64_t startNs = 0;
    std::optional<std::string> title;
    EbmlHeader child;
    ByteView value = atom;
    EbmlWalk walk(atom);
    while (walk.Next(&child, &value)) {
        if (child.id == mkv::kChapterTimeStart) startNs = ReadEbmlUInt(value).value_or(0);
        // The optional tells "no display yet" from "display without a title", so a second display
        // never replaces an untitled first one.
        if (child.id == mkv::kChapterDisplay && !title) title = DisplayTitle(value);
    }
    // Nanoseconds become whole milliseconds, rounded down: 90500000000 gives 90500. Starts beyond
    // 32 bits of milliseconds, about 49.7 days, are capped instead of wrapping.
    return facts.AddChapter(SaturateToU32(startNs / 1000000), Utf8ToUtf16(title.value_or("")));
}

}  // namespace

void MkvChapters::Read(ByteView chapters, AttributeStore& attributes) {
    std::optional<ByteView> chosen;
    EbmlHeader child;
    ByteView edition = chapters;
    EbmlWalk walk(chapters, kMaxEditions);
    while (walk.Next(&child, &edition)) {
        if (child.id != mkv::kEditionEntry) continue;
        // The first edition is the fallback, replaced only if a default one turns up within the
        // walk's limit.
        if (!chosen) chosen = edition;
        if (IsDefaultEdition(edition)) {
            chosen = edition;
            break;
        }
    }
    if (!chosen) return;
    FactRecorder facts(attributes);
    EbmlWalk atoms(*chosen);
    ByteView atom = *chosen;
    while (atoms.Next(&child, &atom)) {
        if (child.id == mkv::kChapterAtom && !AddAtom(atom, facts)) return;
    }
}

}  // namespace zan
