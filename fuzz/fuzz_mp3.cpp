#include <cstring>

#include "FuzzSupport.h"
#include "core/AttributeKeys.h"
#include "core/AttributeStore.h"
#include "io/ByteView.h"
#include "parsers/audio/Id3Tags.h"
#include "parsers/audio/Mp3Parser.h"

// The MPEG audio parser and detector over the input, then the ID3 readers
// on their own: the input as one ID3v2 tag (its frame walk), as a text
// frame body for each key, and its last 128 bytes as an ID3v1 tag.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::fuzz::RunParser(&zan::MakeParser<zan::Mp3Parser>, data, size, u"/fuzz/input.mp3");
    {
        zan::MemorySource memory(data, size);
        zan::SourceHandle handle(&memory);
        zan::DetectMpegAudio(handle, u"/fuzz/input.mp3");
    }
    if (size >= zan::Id3v2Header::kSize) {
        uint8_t head[zan::Id3v2Header::kSize] = {'I', 'D', '3'};
        std::memcpy(head + 3, data + 3, sizeof head - 3);
        if (auto tag = zan::ParseId3v2Header(head)) {
            zan::MemorySource memory(data, size);
            zan::SourceHandle handle(&memory);
            zan::AttributeStore store;
            const zan::ByteView body(handle, zan::Id3v2Header::kSize, zan::Id3v2Header::kSize + tag->bodySize);
            zan::ReadId3v2Frames(body, *tag, store);
        }
    }
    for (uint32_t key : {zan::KeyTitle, zan::KeyGenre}) {
        zan::AttributeStore store;
        zan::DecodeId3Text(store, key, std::span<const uint8_t>(data, size));
    }
    if (size >= zan::kId3v1Size) {
        zan::AttributeStore store;
        zan::ReadId3v1(std::span<const uint8_t, zan::kId3v1Size>(data + size - zan::kId3v1Size, zan::kId3v1Size), store);
    }
    return 0;
}
