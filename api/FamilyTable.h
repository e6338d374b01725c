// The one table of parser families: for each parser class, the media type
// codes it serves, its factory, the detector that confirms those codes, and
// its places in the probe order of zan_CheckMediaType and in the fallback
// order of zan_GetMediaInfo. The factory, the fallback and the type check
// read nothing else.
//
// Adding a family: its folder under parsers/, its detector in sniff/, its
// row in api/FamilyTable.cpp, its tests and its fuzz target.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <type_traits>

#include "core/MediaParser.h"
#include "core/MediaTypes.h"
#include "io/SourceHandle.h"
#include "sniff/Detectors.h"

namespace zan {

// Builds a parser on the handle and/or path; null when it cannot be
// allocated.
using ParserFactory = MediaParser* (*)(SourceHandle* source, const char16_t* path);

template <class Parser>
MediaParser* MakeParser(SourceHandle* source, const char16_t* path) noexcept {
    try {
        if constexpr (std::is_constructible_v<Parser, SourceHandle*, const char16_t*>) {
            return new Parser(source, path);
        } else if constexpr (std::is_constructible_v<Parser, SourceHandle*>) {
            (void)path;
            return new Parser(source);
        } else {
            (void)source;
            return new Parser(path);
        }
    } catch (...) {
        return nullptr;
    }
}

// A small set of codes; unused entries are 0 (code 0 has no parser).
inline constexpr size_t kCodeSetSize = 6;
using CodeSet = std::array<MediaTypeCode, kCodeSetSize>;

constexpr bool InCodeSet(const CodeSet& set, MediaTypeCode code) {
    for (MediaTypeCode c : set) {
        if (c != 0 && c == code) return true;
    }
    return false;
}

// Rank 0: not in that order at all.
inline constexpr int kNotRanked = 0;

struct FamilyRow {
    const char* name;
    // Extension codes the factory serves with this class and the detector
    // confirms. A fallback candidate is skipped for these codes: its parser
    // already failed on the file, or would run again.
    CodeSet codes;
    // Every code the parser may report (key 1), for tests and documentation.
    CodeSet reports;
    ParserFactory make;   // null while the family has no parser
    Detector detect;      // null when no detector confirms the codes
    int probeRank;        // place in ProbeAll, 1 first
    MediaTypeCode probeSkip;  // ProbeAll skips the detector for this code
    int fallbackRank;     // place in the fallback, 1 first
};

std::span<const FamilyRow> Families();

// The factory for a code, null when no class serves it.
ParserFactory FindParserFactory(MediaTypeCode code);
// The detector that confirms an extension's code, null when none does.
Detector FindDetector(MediaTypeCode code);
// The rows in probe order and in fallback order (ranked rows with a
// detector, resp. a factory, only).
std::span<const FamilyRow* const> ProbeOrder();
std::span<const FamilyRow* const> FallbackOrder();

}  // namespace zan
