// The clip object of the import plug-ins: one picture stream and a few
// items, filled by the plug-in before it hands the clip out.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "formats/ExifReader.h"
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

    // How the picture turns to stand upright: known when the file has a
    // transform of its own (HEIF, JPEG XL), or from the Exif orientation.
    bool transformKnown = false;
    uint32_t rotation = 0;  // degrees clockwise: 0, 90, 180, 270
    bool mirrored = false;
    // Pictures in the file, frames of an animation (0: not stated).
    uint32_t imageCount = 0;
    uint32_t frameCount = 0;
    bool alpha = false;
    bool animated = false;
    ExifFacts exif;
};

// The turn and mirror an Exif orientation (1 to 8) asks for; false for
// any other value.
bool TransformOfOrientation(uint32_t orientation, uint32_t* rotation, bool* mirrored);

// The clip's items by key: each a value type and its bytes.
class ClipItems {
public:
    void SetU16(uint32_t key, uint16_t value);
    void SetU32(uint32_t key, uint32_t value);
    void SetDouble(uint32_t key, double value);
    // UTF-16, stored NUL-terminated; empty text sets nothing.
    void SetText(uint32_t key, std::u16string_view text);
    // The picture facts beyond the size (keys 403 to 416).
    void SetPictureFacts(const PictureFacts& facts);

    struct Item {
        uint32_t type = 0;
        std::vector<uint8_t> bytes;
    };
    const Item* Find(uint32_t key) const;

private:
    void Set(uint32_t key, uint32_t type, const void* data, size_t size);

    std::map<uint32_t, Item> items_;
};

class IngestClip final : public ImportClip {
public:
    IngestClip(const PictureFacts& facts, ClipItems items);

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
    ClipItems items_;
};

// Reads one file for a plug-in: the file's bytes, its path (for the
// extension) and the media type asked for. False for a file it cannot read;
// it may add items for the clip (the picture facts are added from *facts).
using ClipReader = bool (*)(ByteView file, std::u16string_view path, uint32_t mediaType, PictureFacts* facts,
                            ClipItems* items);

// The body of zanImport_CreateClip: checks the arguments, opens the file,
// runs read on it and hands out a clip with what it found; 0x80004005 and
// a null clip when the file cannot be opened or read.
uint32_t CreateClip(const zan_char* path, const ZanGuid* iid, void** clip, uint32_t mediaType, ClipReader read);
// The body of zanImport_CreateClipFromReader: the same over the reader's
// source, with the reader's name (empty when it has none) as the path.
uint32_t CreateClipFromReader(const ZanReader* reader, const ZanGuid* iid, void** clip, uint32_t mediaType,
                              ClipReader read);

}  // namespace zan::ingest
