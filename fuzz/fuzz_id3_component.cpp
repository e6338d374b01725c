// The ID3v2 tag component in-process: the input becomes a file (the
// component reads files by path), then every text index (those of the
// second version of the contract too, and one past them) and the picture
// are read.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "plugins/PuxID3Parser/ID3TagReader.h"

namespace {

// The process id keeps parallel fuzz processes apart; within one process the same file is
// rewritten for each input.
const std::filesystem::path& InputPath() {
    static const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("zan_fuzz_id3_" + std::to_string(::getpid()) + ".mp3");
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& path = InputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 0;
    if (size > 0) std::fwrite(data, 1, size, f);
    std::fclose(f);

    void* object = nullptr;
    CreatePuxID3v2Parser(&ZAN_IID_ID3TagReader, &object);
    auto* reader = static_cast<ID3TagReader*>(object);
    if (reader == nullptr) return 0;
    const std::u16string wide = path.u16string();
    if (static_cast<int32_t>(reader->OpenFile(reinterpret_cast<const zan_char*>(wide.c_str()))) >= 0) {
        zan_char buffer[1024];
        for (uint32_t i = 0; i <= ZAN_ID3_TEXT_COUNT_V2; ++i) {
            reader->GetText(i, buffer, 1024);
            reader->GetText(i, buffer, 3);
        }
        uint32_t type = 0;
        const uint32_t bytes = reader->GetPicture(nullptr, 0, nullptr);
        if (bytes > 0) {
            std::vector<uint8_t> picture(bytes);
            reader->GetPicture(picture.data(), bytes, &type);
            reader->GetPicture(picture.data(), bytes / 2, &type);
        }
    }
    void* second = nullptr;
    if (reader->QueryInterface(&ZAN_IID_ID3TagReader2, &second) == 0 && second != nullptr) {
        auto* v2 = static_cast<ID3TagReader2*>(second);
        if (v2->GetTextCount() != ZAN_ID3_TEXT_COUNT_V2) __builtin_trap();
        v2->Release();
    }
    reader->Release();
    return 0;
}
