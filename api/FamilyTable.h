// The one table of parser families. A row holds everything that names a
// family outside its own folder: the extensions it claims and the media
// type code each gives, every code its parser may report, its factory and
// its detector. Next to the rows, two ordered lists say which detectors
// zan_CheckMediaType probes and which parsers the fallback of
// zan_GetMediaInfo tries, each place with its reason. The extension
// lookup, the factory, the type check and the fallback read nothing else.
//
// Adding a family: its folder under parsers/ (parser and detector), its row
// and its places in the two orders (api/FamilyTable.cpp), its code in the
// public header, its tests and its fuzz target.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

#include "core/Detector.h"
#include "core/MediaTypes.h"
#include "core/ParserFactory.h"

namespace zan {

// A small set of codes; unused entries are 0 (code 0 has no parser).
inline constexpr size_t kCodeSetSize = 6;
using CodeSet = std::array<MediaTypeCode, kCodeSetSize>;

constexpr bool InCodeSet(const CodeSet& set, MediaTypeCode code) {
    for (MediaTypeCode c : set) {
        if (c != 0 && c == code) return true;
    }
    return false;
}

// File-name extensions, compared without regard to case, and the code
// they give.
struct ExtensionCode {
    MediaTypeCode code;
    std::initializer_list<const char16_t*> extensions;
};

struct FamilyRow {
    const char* name;
    // The extensions the family claims. Their codes are the ones the
    // factory serves with this class and the detector confirms; a fallback
    // candidate is skipped for them (its parser already failed on the
    // file), and so is a probed detector (it already said no).
    std::initializer_list<ExtensionCode> extensions;
    // Every code the family may answer with (key 1 of its parser), for tests
    // and documentation.
    CodeSet reports;
    ParserFactory make = nullptr;  // null while the family has no parser
    Detector detect = nullptr;     // null when no detector confirms the codes
    // The extension alone decides zan_CheckMediaType; the file is not
    // opened.
    bool byNameOnly = false;

    // Whether one of the family's extensions gives this code.
    constexpr bool Serves(MediaTypeCode code) const {
        for (const ExtensionCode& e : extensions) {
            if (code != 0 && e.code == code) return true;
        }
        return false;
    }
};

// One place in an order, with the reason for it.
struct OrderStep {
    const FamilyRow* family;
    const char* reason;
    // When set, the place is only for the files this cheap test
    // recognises (nonzero): for a family whose own test or parser accepts
    // too much to be tried on any file, but whose newer formats have
    // signatures of their own.
    Detector only = nullptr;
};

std::span<const FamilyRow> Families();

// The row whose extensions give the code, null when none does.
const FamilyRow* FindFamily(MediaTypeCode code);
// The factory for a code, null when no class serves it.
ParserFactory FindParserFactory(MediaTypeCode code);
// The detector that confirms an extension's code, null when none does.
Detector FindDetector(MediaTypeCode code);
// The detectors of zan_CheckMediaType in the order they are probed, and
// the parsers of the fallback in the order they are tried.
std::span<const OrderStep> ProbeOrder();
std::span<const OrderStep> FallbackOrder();

// Code of the path's extension, 0 when it has none or no row lists it.
MediaTypeCode MediaTypeFromExtension(std::u16string_view path);

// The extension to suggest for a file whose content has this code: the
// first the rows list for it. None (empty) for codes no extension gives,
// and for still images and presentations, whose extensions name several
// formats that share one code.
std::u16string_view SuggestedExtension(MediaTypeCode code);

}  // namespace zan
