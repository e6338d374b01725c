// The slide import plug-in's reader of zip packages over fuzz input in
// memory (libzip reads the archive through the bounded reader), and the
// same input as the XML of presentation.xml.
#include <cstddef>
#include <cstdint>

#include "io/ByteView.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
#include "plugins/SlideIngest/PresentationPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::ingest::SlideDeck deck;
    zan::ingest::ReadPackageDeck(zan::ByteView(handle), &deck);
    zan::ingest::ParsePresentationXml(reinterpret_cast<const char*>(data), size, &deck);
    return 0;
}
