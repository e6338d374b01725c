// Building a parser class on a source and/or a path, whichever of the two
// its constructor takes.
#pragma once

#include <type_traits>

#include "core/MediaParser.h"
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

}  // namespace zan
