// Handing a loaded parser to the caller: the steps shared by the entry
// points and the fallback.
#pragma once

#include <cstdint>

#include "core/MediaParser.h"

namespace zan {

// Detaches the source, adds a reference, queries iid into *out and drops
// the reference again, so that *out carries the only one. On success
// *code is the parser's reported code (attribute key 1) and the result is
// true; when the query fails the last Release has destroyed the parser.
bool HandOver(MediaParser* parser, const ZanGuid* iid, void** out, uint32_t* code);

// Destroys a parser that no caller holds (a failed Load).
inline void DestroyParser(MediaParser* parser) {
    delete parser;
}

}  // namespace zan
