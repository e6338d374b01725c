/*
 * Turns what a plug-in's read callback learns about a picture into a reference-counted clip. Both
 * entry points check their arguments, null the output, wrap the input in a byte source and meet in
 * ReadClip, which runs the callback, adds the picture facts to the items it left and builds the
 * clip. The item map is filled before the clip exists and not changed afterwards, so the pointers
 * GetItem hands out hold as long as the clip does. After construction the reference count is the
 * one member that changes.
 */
#include "plugins/Ingest/IngestClip.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "io/FileSource.h"
#include "io/Guid.h"
#include "io/ReaderSource.h"
#include "io/SourceHandle.h"
#include "platform/Text.h"

namespace zan::ingest {
namespace {

// The identifier of IUnknown. Asking for it still yields an ImportClip pointer, whose first slots
// are AddRef, Release and QueryInterface in that order.
constexpr ZanGuid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr uint32_t kNotImplemented = 0x80004001u;

bool SameGuid(const ZanGuid& a, const ZanGuid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Exif text is ASCII by the standard; cameras and tools also write UTF-8,
// and older ones Latin-1.
std::u16string ExifText(const std::string& text) {
    bool valid = true;
    std::u16string wide = Utf8ToUtf16(text, &valid);
    // Plain ASCII passes as UTF-8 unchanged. A lone byte E9 is not valid UTF-8, so the whole text
    // is read again as Latin-1, where every byte is a character.
    return valid ? wide : Latin1ToUtf16(text);
}

}  // namespace

// Orientation 1 stands upright; 3, 6 and 8 turn by 180, 90 and 270
// degrees clockwise; 2 and 4 mirror (4 is 2 turned by 180); 5 and 7 are
// the transposed pictures: mirrored and turned by 270 and 90.
bool TransformOfOrientation(uint32_t orientation, uint32_t* rotation, bool* mirrored) {
    // Indexed by the orientation itself, so entry 0 is a filler the range check keeps out of
    // reach. Orientation 5 gives 270 and mirrored, 6 gives 90 and not mirrored.
    static constexpr uint32_t kRotation[9] = {0, 0, 0, 180, 180, 270, 90, 90, 270};
    // Both outputs stay untouched on false; 0 is how a missing orientation arrives here.
    if (orientation < 1 || orientation > 8) return false;
    *rotation = kRotation[orientation];
    *mirrored = orientation == 2 || orientation == 4 || orientation == 5 || orientation == 7;
    return true;
}

// Copies the bytes, so the caller's value may be a temporary. Setting a key again replaces the
// earlier item, type included.
void ClipItems::Set(uint32_t key, uint32_t type, const void* data, size_t size) {
    Item item;
    item.type = type;
    const auto* bytes = static_cast<const uint8_t*>(data);
    item.bytes.assign(bytes, bytes + size);
    items_[key] = std::move(item);
}

void ClipItems::SetU16(uint32_t key, uint16_t value) { Set(key, ZAN_ATTR_U16, &value, sizeof value); }
void ClipItems::SetU32(uint32_t key, uint32_t value) { Set(key, ZAN_ATTR_U32, &value, sizeof value); }
void ClipItems::SetDouble(uint32_t key, double value) { Set(key, ZAN_ATTR_DOUBLE, &value, sizeof value); }

void ClipItems::SetText(uint32_t key, std::u16string_view text) {
    if (text.empty()) return;
    std::u16string stored(text);
    // The terminator is part of the stored bytes: "ab" takes 6 bytes here, and GetItem reports 4.
    stored.push_back(u'\0');
    Set(key, ZAN_ATTR_STRING, stored.data(), stored.size() * sizeof(char16_t));
}

void ClipItems::SetPictureFacts(const PictureFacts& facts) {
    uint32_t rotation = facts.rotation;
    bool mirrored = facts.mirrored;
    // The file's own transform wins: the Exif orientation is then not consulted, so the picture is
    // not turned twice. With neither known, both keys stay absent, which differs from a stored
    // rotation of 0.
    const bool turned = facts.transformKnown || TransformOfOrientation(facts.exif.orientation, &rotation, &mirrored);
    if (turned) {
        SetU32(ZAN_CLIP_ROTATION, rotation);
        SetU32(ZAN_CLIP_MIRRORED, mirrored ? 1 : 0);
    }
    // Stored even when the file's own transform decided the rotation, and also when the value lies
    // outside 1 to 8.
    if (facts.exif.orientation != 0) SetU32(ZAN_CLIP_ORIENTATION, facts.exif.orientation);
    if (facts.imageCount != 0) SetU32(ZAN_CLIP_IMAGE_COUNT, facts.imageCount);
    if (facts.frameCount != 0) SetU32(ZAN_CLIP_FRAME_COUNT, facts.frameCount);
    const uint32_t flags = (facts.alpha ? ZAN_CLIP_FLAG_ALPHA : 0) | (facts.animated ? ZAN_CLIP_FLAG_ANIMATED : 0);
    if (flags != 0) SetU32(ZAN_CLIP_FLAGS, flags);
    SetText(ZAN_CLIP_MAKE, ExifText(facts.exif.make));
    SetText(ZAN_CLIP_MODEL, ExifText(facts.exif.model));
    SetText(ZAN_CLIP_DATE_ORIGINAL, ExifText(facts.exif.dateTimeOriginal));
    SetText(ZAN_CLIP_OFFSET_ORIGINAL, ExifText(facts.exif.offsetTimeOriginal));
    // An altitude without a position is dropped.
    if (facts.exif.hasPosition) {
        SetDouble(ZAN_CLIP_LATITUDE, facts.exif.latitude);
        SetDouble(ZAN_CLIP_LONGITUDE, facts.exif.longitude);
        if (facts.exif.hasAltitude) SetDouble(ZAN_CLIP_ALTITUDE, facts.exif.altitude);
    }
}

const ClipItems::Item* ClipItems::Find(uint32_t key) const {
    const auto it = items_.find(key);
    return it != items_.end() ? &it->second : nullptr;
}

IngestClip::IngestClip(const PictureFacts& facts, ClipItems items) : durationMs_(facts.durationMs), items_(std::move(items)) {
    info_.kind = ZAN_STREAM_VIDEO;
    // One element is kept back: info_ starts zeroed, so a codec name cut to fit still ends in a
    // zero.
    const size_t n = std::min<size_t>(facts.codec.size(), std::size(info_.codecName) - 1);
    for (size_t i = 0; i < n; ++i) info_.codecName[i] = static_cast<uint8_t>(facts.codec[i]);
    info_.format.video.width = facts.width;
    info_.format.video.height = facts.height;
}

// Relaxed order is enough, as the caller already holds a reference that keeps the clip alive.
uint32_t IngestClip::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t IngestClip::Release() {
    // Acquire-release order makes other threads' last uses of the clip happen before the delete.
    // The count is kept in a local because the members are gone by the time it is returned.
    const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

uint32_t IngestClip::QueryInterface(const ZanGuid* iid, void** out) {
    if (iid == nullptr || out == nullptr) return ZAN_E_INVALIDARG;
    if (!SameGuid(*iid, ZAN_IID_ImportClip) && !SameGuid(*iid, kIidUnknown)) return ZAN_E_NOINTERFACE;
    *out = static_cast<ImportClip*>(this);
    AddRef();
    return ZAN_OK;
}

uint32_t IngestClip::GetStreamCount(uint32_t* count) {
    if (count == nullptr) return ZAN_E_INVALIDARG;
    *count = 1;
    return ZAN_OK;
}

uint32_t IngestClip::GetStreamInfo(uint32_t index, ZanStreamInfo* out) {
    if (index != 0 || out == nullptr) return ZAN_E_INVALIDARG;
    *out = info_;
    return ZAN_OK;
}

// Each output may be null, so a caller can ask for the size alone. An absent key fails and writes
// nothing.
uint32_t IngestClip::GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) {
    const ClipItems::Item* item = items_.Find(key);
    if (item == nullptr) return ZAN_E_FAIL;
    if (type != nullptr) *type = item->type;
    // The interface wants a plain pointer, hence the cast; the bytes still belong to the clip and
    // are gone after its last Release.
    if (data != nullptr) *data = const_cast<uint8_t*>(item->bytes.data());
    if (size != nullptr) {
        // Cannot go below zero: SetText is the one place that stores this type, and it skips empty
        // text and adds the terminator.
        const size_t bytes = item->bytes.size() - (item->type == ZAN_ATTR_STRING ? sizeof(char16_t) : 0);
        *size = static_cast<uint32_t>(bytes);
    }
    return ZAN_OK;
}

uint32_t IngestClip::SetItem(uint32_t, uint32_t, const void*, uint32_t) { return kNotImplemented; }

uint32_t IngestClip::GetDuration(uint32_t* ms) {
    if (ms == nullptr) return ZAN_E_INVALIDARG;
    *ms = durationMs_;
    return ZAN_OK;
}

// Nothing is left to load, since the file was read before the clip was created.
uint32_t IngestClip::Load() { return ZAN_OK; }
uint32_t IngestClip::Reserved9(uint32_t) { return kNotImplemented; }
uint32_t IngestClip::Reserved10(uint32_t) { return kNotImplemented; }
uint32_t IngestClip::Reserved11(uint32_t) { return kNotImplemented; }
uint32_t IngestClip::Control12(uint32_t) { return ZAN_OK; }
uint32_t IngestClip::Control13(uint32_t) { return ZAN_OK; }

namespace {

bool KnownInterface(const ZanGuid* iid) {
    // A null identifier is accepted when creating a clip, unlike in QueryInterface.
    return iid == nullptr || SameGuid(*iid, ZAN_IID_ImportClip) || SameGuid(*iid, kIidUnknown);
}

// Runs read over the source and hands out the clip.
uint32_t ReadClip(ByteSource& source, std::u16string_view name, void** clip, uint32_t mediaType, ClipReader read) {
    SourceHandle handle(&source);
    PictureFacts facts;
    ClipItems items;
    // The source lives in the caller's frame, so whatever read leaves in facts and items must not
    // point into it. On false, anything already filled in is discarded.
    if (!read(ByteView(handle), name, mediaType, &facts, &items)) return ZAN_E_FAIL;
    // Runs after read, so a picture fact replaces an item the plug-in set under the same key, and
    // before the items are moved into the clip.
    items.SetPictureFacts(facts);
    *clip = static_cast<ImportClip*>(new IngestClip(facts, std::move(items)));
    return ZAN_OK;
}

}  // namespace

uint32_t CreateClip(const zan_char* path, const ZanGuid* iid, void** clip, uint32_t mediaType, ClipReader read) {
    // Checked first so that the output can be nulled before any other failure returns.
    if (clip == nullptr) return ZAN_E_INVALIDARG;
    *clip = nullptr;
    if (path == nullptr || !KnownInterface(iid)) return ZAN_E_INVALIDARG;
    // Running out of memory becomes a failure code, because the exported functions have C linkage
    // and their callers expect a result, not an exception.
    try {
        const std::u16string name(reinterpret_cast<const char16_t*>(path));
        FileSource file;
        if (!file.Open(name)) return ZAN_E_FAIL;
        return ReadClip(file, name, clip, mediaType, read);
    } catch (const std::bad_alloc&) {
        return ZAN_E_FAIL;
    }
}

uint32_t CreateClipFromReader(const ZanReader* reader, const ZanGuid* iid, void** clip, uint32_t mediaType,
                              ClipReader read) {
    if (clip == nullptr) return ZAN_E_INVALIDARG;
    *clip = nullptr;
    if (!ReaderSource::Usable(reader) || !KnownInterface(iid)) return ZAN_E_INVALIDARG;
    try {
        std::u16string name;
        if (reader->name != nullptr) {
            // Only the extension is used: a name of any length is cut.
            const auto* units = reinterpret_cast<const char16_t*>(reader->name);
            // Stops at the terminator or after 32767 units, whichever comes first.
            for (size_t n = 0; n < 32767 && units[n] != 0; ++n) name.push_back(units[n]);
        }
        ReaderSource source(*reader, ReaderSource::Plan::Direct);
        return ReadClip(source, name, clip, mediaType, read);
    } catch (const std::bad_alloc&) {
        return ZAN_E_FAIL;
    }
}

}  // namespace zan::ingest
