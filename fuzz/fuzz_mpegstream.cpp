// MpegStreamParser over the engine compiled into the target (the same
// functions the component exports), on fuzz input written to a file, and
// DetectMpegStream on the same bytes in memory.
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "FuzzSupport.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "platform/Text.h"

namespace {

const std::u16string& InputPath() {
    static const std::u16string path = zan::Utf8ToUtf16(
        (std::filesystem::temp_directory_path() / ("zan-fuzz-mpegstream-" + std::to_string(::getpid()) + ".ts")).string());
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string native = zan::Utf16ToUtf8(InputPath());
    if (FILE* f = std::fopen(native.c_str(), "wb")) {
        if (size > 0) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    static const zan::mxpar::EngineFunctions engine = zan::mxpar::LinkedEngineFunctions();
    zan::fuzz::RunParser(
        [](zan::SourceHandle*, const char16_t* path) -> zan::MediaParser* {
            return new zan::MpegStreamParser(path, &engine);
        },
        data, size, InputPath().c_str());
    zan::MemorySource memory(data, size);
    zan::SourceHandle handle(&memory);
    zan::DetectMpegStream(handle, u"/fuzz/input.ts");
    return 0;
}
