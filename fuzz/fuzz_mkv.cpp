// Matroska parser and detector over arbitrary bytes.
#include "FuzzSupport.h"
#include "parsers/mkv/MkvParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::MkvParser>, data, size);
    // The detector gets its own source over the same bytes, so it runs whatever the parser made of
    // them.
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectMatroska(handle, u"/fuzz/input.mkv");
    return 0;
}
