// The clip object of the import plug-ins: one picture stream and a few
// items, filled by the plug-in before it hands the clip out.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string_view>

#include "io/ByteView.h"
#include "plugins/Ingest/ImportClip.h"

namespace zan::ingest {

// What a plug-in found in a file.
struct PictureFacts {
    uint32_t width = 0;
    uint32_t height = 0;
    // Short codec name ("JPEG", "PNG" ...), ASCII.
    std::string_view codec;
    // Duration in milliseconds (a presentation's slides), 0 for a picture.
    uint32_t durationMs = 0;
};

class IngestClip final : public ImportClip {
public:
    // items: u16 values by key (400 to 402).
    IngestClip(const PictureFacts& facts, std::map<uint32_t, uint16_t> items);

    uint32_t ZAN_STDCALL AddRef() override;
    uint32_t ZAN_STDCALL Release() override;
    uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) override;
    uint32_t ZAN_STDCALL GetStreamCount(uint32_t* count) override;
    uint32_t ZAN_STDCALL GetStreamInfo(uint32_t index, ZanStreamInfo* out) override;
    uint32_t ZAN_STDCALL GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) override;
    uint32_t ZAN_STDCALL SetItem(uint32_t key, uint32_t type, const void* data, uint32_t size) override;
    uint32_t ZAN_STDCALL GetDuration(uint32_t* ms) override;
    uint32_t ZAN_STDCALL Load() override;
    uint32_t ZAN_STDCALL Reserved9(uint32_t value) override;
    uint32_t ZAN_STDCALL Reserved10(uint32_t value) override;
    uint32_t ZAN_STDCALL Reserved11(uint32_t value) override;
    uint32_t ZAN_STDCALL Control12(uint32_t value) override;
    uint32_t ZAN_STDCALL Control13(uint32_t value) override;

private:
    ~IngestClip() = default;

    std::atomic<uint32_t> refs_{1};
    ZanStreamInfo info_{};
    uint32_t durationMs_ = 0;
    std::map<uint32_t, uint16_t> items_;
};

// Reads one file for a plug-in: the file's bytes, its path (for the
// extension) and the media type asked for. False for a file it cannot read;
// it may add items for the clip.
using ClipReader = bool (*)(ByteView file, std::u16string_view path, uint32_t mediaType, PictureFacts* facts,
                            std::map<uint32_t, uint16_t>* items);

// The body of zanImport_CreateClip: checks the arguments, opens the file,
// runs read on it and hands out a clip with what it found; 0x80004005 and
// a null clip when the file cannot be opened or read.
uint32_t CreateClip(const zan_char* path, const ZanGuid* iid, void** clip, uint32_t mediaType, ClipReader read);

}  // namespace zan::ingest
