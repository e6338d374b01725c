// The roads of the reader exports (zan_GetMediaInfoFromReader,
// zan_CheckMediaTypeFromReader, zan_DescribeJsonFromReader): the host's
// reader becomes one planned source (io/ReaderSource.h) for the whole call,
// which every parser, detector, the fallback and the run-time components
// read through; the reader's name stands where a path's name would.
#pragma once

#include <cstddef>
#include <cstdint>

#include "zanMediaInfo.h"

namespace zan {

// What the reader exports learn besides their result: why nothing came
// back (ZAN_FAILURE_None when something did), and what the reader was
// asked for.
struct ReaderOutcome {
    uint32_t failure = ZAN_FAILURE_None;
    uint64_t calls = 0;
    uint64_t bytes = 0;
};

// As GetMediaInfo for a path: the code, *out null unless an interface
// comes back. A reader error fails the call (code 0, no object).
int GetMediaInfoFromReader(const ZanReader* reader, const ZanGuid* iid, void** out, ReaderOutcome* outcome = nullptr);

// As CheckMediaType: 0 also when the reader is unusable or fails.
int CheckMediaTypeFromReader(const ZanReader* reader, ReaderOutcome* outcome = nullptr);

// As DescribePathJson for the reader's source.
size_t DescribeReaderJson(const ZanReader* reader, char* buffer, size_t capacity, int* code,
                          ReaderOutcome* outcome = nullptr);

}  // namespace zan
