// The splitter's objects behind CreateSplitterFactory (see SplitterApi.h).
// Also linked into the tests and the fuzz target, which create the factory
// directly and open sources over bytes in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "SplitterApi.h"

namespace zan::splitter {

// Bytes read from the head of a file: the first frames of each stream.
inline constexpr uint32_t kHeadBytes = 1u << 20;

// A factory object (one reference), or null when out of memory.
SplitterObject* CreateFactory();
// A source object over bytes the caller keeps alive (one reference).
SplitterObject* CreateMemorySource(const uint8_t* data, size_t size);

// Objects alive in this process, for leak checks in tests.
uint32_t LiveObjects();

}  // namespace zan::splitter
