// The request road on arbitrary bytes: the first byte picks a media type
// code (as the extension would), the parser that the factory builds for it
// reads the rest, and the content detectors run over the same rest as the
// type check does.
#include <vector>

#include "FuzzSupport.h"
#include "api/FamilyTable.h"
#include "api/TypeCheck.h"
#include "zanMediaInfo.h"

namespace {

// Every code of the public list, in list order; codes without a parser
// class still go through the detectors.
const std::vector<zan::MediaTypeCode>& Codes() {
    static const std::vector<zan::MediaTypeCode> codes = {
#define ZAN_FUZZ_CODE(name, value, text) static_cast<zan::MediaTypeCode>(value),
        ZAN_MEDIA_TYPES(ZAN_FUZZ_CODE)
#undef ZAN_FUZZ_CODE
    };
    return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const auto& codes = Codes();
    const zan::MediaTypeCode code = codes[data[0] % codes.size()];
    const uint8_t* rest = data + 1;
    const size_t restSize = size - 1;

    if (const zan::ParserFactory make = zan::FindParserFactory(code)) {
        zan::fuzz::RunParser(make, rest, restSize);
    }

    zan::MemorySource memory(rest, restSize);
    zan::SourceHandle handle(&memory);
    (void)zan::DetectContent(handle, code, u"/fuzz/input");
    return 0;
}
