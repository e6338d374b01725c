// The slide import plug-in's reader of binary presentations (compound
// files) over fuzz input in memory.
#include <cstddef>
#include <cstdint>

#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "plugins/SlideIngest/BinaryPresentation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::ingest::SlideDeck deck;
    zan::ingest::ReadBinaryDeck(zan::ByteView(handle), &deck);
    return 0;
}
