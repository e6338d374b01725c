// FLV parser and detector over arbitrary bytes, read as a file and, a
// second time, as the body of an FLV file (after a valid header), so that
// the tag walk, the AMF0 reader and the picture headers are reached
// without the fuzzer finding the signature first.
#include <vector>

#include "FuzzSupport.h"
#include "parsers/flash/FlvParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::FlvParser>, data, size);
    std::vector<uint8_t> file = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0};
    file.insert(file.end(), data, data + size);
    zan::fuzz::RunParser(&zan::MakeParser<zan::FlvParser>, file.data(), file.size());
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectFlv(handle, u"/fuzz/input.flv");
    return 0;
}
