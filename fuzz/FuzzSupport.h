// Runs one parser class over fuzz input held in memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ParserFactory.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"

namespace zan::fuzz {

// Builds the parser on a MemorySource over the bytes, loads it, reads every
// getter, and destroys it.
inline void RunParser(ParserFactory make, const uint8_t* data, size_t size, const char16_t* path = u"/fuzz/input") {
    MemorySource memory(data, size);
    SourceHandle handle(&memory);
    MediaParser* parser = make(&handle, path);
    if (parser == nullptr) return;
    if (static_cast<int32_t>(parser->Load()) >= 0) {
        parser->DetachSource();
        uint32_t count = 0;
        parser->GetStreamCount(&count);
        for (uint32_t i = 0; i <= count; ++i) {
            ZanStreamInfo info{};
            ZanStreamFormat format{};
            parser->GetStreamInfo(i, &info);
            parser->GetStreamFormat(i, &format);
        }
        uint32_t ms = 0;
        parser->GetDuration(&ms);
        for (uint32_t key = 0; key < 230; ++key) {
            uint32_t type = 0, bytes = 0;
            void* value = nullptr;
            parser->GetItem(key, &type, &value, &bytes);
        }
    }
    delete parser;
}

}  // namespace zan::fuzz
