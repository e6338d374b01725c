/*
 * Opens a file, has a plug-in's reader describe it and wraps the findings in a reference-counted
 * clip. The file is open only while CreateClip runs; the clip answers from its own copies. It
 * starts with one reference, which belongs to the caller, and the last Release deletes it.
 */
#include "plugins/Ingest/IngestClip.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <string>

#include "io/FileSource.h"
#include "io/Guid.h"
#include "io/SourceHandle.h"

namespace zan::ingest {
namespace {

constexpr ZanGuid kIidUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr uint32_t kNotImplemented = 0x80004001u;

bool SameGuid(const ZanGuid& a, const ZanGuid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

IngestClip::IngestClip(const PictureFacts& facts, std::map<uint32_t, uint16_t> items) : durationMs_(facts.durationMs), items_(std::move(items)) {
    info_.kind = ZAN_STREAM_VIDEO;
    // info_ starts zeroed, so stopping one short leaves a terminating zero after a long name.
    const size_t n = std::min<size_t>(facts.codec.size(), std::size(info_.codecName) - 1);
    for (size_t i = 0; i < n; ++i) info_.codecName[i] = static_cast<uint8_t>(facts.codec[i]);
    info_.format.video.width = facts.width;
    info_.format.video.height = facts.height;
}

uint32_t IngestClip::AddRef() { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32_t IngestClip::Release() {
    // The acquire-release order makes other threads' earlier use of the clip complete before the
    // delete. The count is kept in a local because no member may be touched after it.
    const uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
}

uint32_t IngestClip::QueryInterface(const ZanGuid* iid, void** out) {
    if (iid == nullptr || out == nullptr) return ZAN_E_INVALIDARG;
    if (!SameGuid(*iid, ZAN_IID_ImportClip) && !SameGuid(*iid, kIidUnknown)) return ZAN_E_NOINTERFACE;
    *out = static_cast<ImportClip*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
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

// Each output may be null when the caller does not need it. The data pointer stays good for the
// clip's life because items_ does not change after construction.
uint32_t IngestClip::GetItem(uint32_t key, uint32_t* type, void** data, uint32_t* size) {
    const auto it = items_.find(key);
    if (it == items_.end()) return ZAN_E_FAIL;
    if (type != nullptr) *type = ZAN_ATTR_U16;
    if (data != nullptr) *data = &it->second;
    if (size != nullptr) *size = sizeof(uint16_t);
    return ZAN_OK;
}

uint32_t IngestClip::SetItem(uint32_t, uint32_t, const void*, uint32_t) { return kNotImplemented; }

uint32_t IngestClip::GetDuration(uint32_t* ms) {
    if (ms == nullptr) return ZAN_E_INVALIDARG;
    *ms = durationMs_;
    return ZAN_OK;
}

// Nothing is left to load, as the constructor has filled everything in.
uint32_t IngestClip::Load() { return ZAN_OK; }
uint32_t IngestClip::Reserved9(uint32_t) { return kNotImplemented; }
uint32_t IngestClip::Reserved10(uint32_t) { return kNotImplemented; }
uint32_t IngestClip::Reserved11(uint32_t) { return kNotImplemented; }
uint32_t IngestClip::Control12(uint32_t) { return ZAN_OK; }
uint32_t IngestClip::Control13(uint32_t) { return ZAN_OK; }

uint32_t CreateClip(const zan_char* path, const ZanGuid* iid, void** clip, uint32_t mediaType, ClipReader read) {
    if (clip == nullptr) return ZAN_E_INVALIDARG;
    *clip = nullptr;
    // A null iid is accepted and means no particular interface is asked for.
    if (path == nullptr || (iid != nullptr && !SameGuid(*iid, ZAN_IID_ImportClip) && !SameGuid(*iid, kIidUnknown))) {
        return ZAN_E_INVALIDARG;
    }
    // Running out of memory becomes a failure code here, so that exception does not leave through
    // the plug-in's C export.
    try {
        const std::u16string name(reinterpret_cast<const char16_t*>(path));
        FileSource file;
        if (!file.Open(name)) return ZAN_E_FAIL;
        SourceHandle handle(&file);
        PictureFacts facts;
        std::map<uint32_t, uint16_t> items;
        // facts.codec is only a view until the clip copies it, so read must point it at text that
        // outlives its own return, such as a literal.
        if (!read(ByteView(handle), name, mediaType, &facts, &items)) return ZAN_E_FAIL;
        *clip = static_cast<ImportClip*>(new IngestClip(facts, std::move(items)));
        return ZAN_OK;
    } catch (const std::bad_alloc&) {
        return ZAN_E_FAIL;
    }
}

}  // namespace zan::ingest
