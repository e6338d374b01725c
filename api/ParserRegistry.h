// Which parser class serves which media type code, and the order in which
// the fallback tries other parsers on a file its first parser rejected.
#pragma once

#include <array>
#include <span>
#include <type_traits>

#include "core/MediaParser.h"
#include "core/MediaTypes.h"
#include "io/SourceHandle.h"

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

// Up to three codes per row; unused entries are 0 (code 0 has no parser).
using CodeSet = std::array<MediaTypeCode, 3>;

inline bool InCodeSet(const CodeSet& set, MediaTypeCode code) {
    for (MediaTypeCode c : set) {
        if (c != 0 && c == code) return true;
    }
    return false;
}

struct FactoryRow {
    CodeSet codes;
    ParserFactory make;
};

struct FallbackRow {
    ParserFactory make;
    CodeSet skipFor;  // extension codes for which this candidate already ran
};

// The factory for a code, null when no class serves it.
ParserFactory FindParserFactory(MediaTypeCode code);
std::span<const FallbackRow> FallbackCandidates();

}  // namespace zan
