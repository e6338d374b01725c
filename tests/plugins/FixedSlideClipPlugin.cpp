// A presentation import plug-in for the tests whose clip, like some
// plug-ins', fills only the picture size of the stream record (leaving its
// kind 0) and reports 1024x768 and 120000 ms. The size is reported only
// when slot 12 was called with 1 before the stream was asked for.
#include <cstdint>

#include "plugins/Ingest/ImportClip.h"

namespace {

class FixedClip final : public ImportClip {
public:
    uint32_t ZAN_STDCALL AddRef() override { return ++refs_; }
    uint32_t ZAN_STDCALL Release() override {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    uint32_t ZAN_STDCALL QueryInterface(const ZanGuid*, void**) override { return ZAN_E_NOINTERFACE; }
    uint32_t ZAN_STDCALL GetStreamCount(uint32_t* count) override {
        *count = 1;
        return ZAN_OK;
    }
    uint32_t ZAN_STDCALL GetStreamInfo(uint32_t, ZanStreamInfo* out) override {
        out->format.video.width = prepared_ ? 1024 : 1;
        out->format.video.height = prepared_ ? 768 : 1;
        return ZAN_OK;
    }
    uint32_t ZAN_STDCALL GetItem(uint32_t, uint32_t*, void**, uint32_t*) override { return ZAN_E_FAIL; }
    uint32_t ZAN_STDCALL SetItem(uint32_t, uint32_t, const void*, uint32_t) override { return ZAN_E_FAIL; }
    uint32_t ZAN_STDCALL GetDuration(uint32_t* ms) override {
        *ms = 120000;
        return ZAN_OK;
    }
    uint32_t ZAN_STDCALL Load() override { return ZAN_OK; }
    uint32_t ZAN_STDCALL Reserved9(uint32_t) override { return ZAN_E_FAIL; }
    uint32_t ZAN_STDCALL Reserved10(uint32_t) override { return ZAN_E_FAIL; }
    uint32_t ZAN_STDCALL Reserved11(uint32_t) override { return ZAN_E_FAIL; }
    uint32_t ZAN_STDCALL Control12(uint32_t value) override {
        prepared_ = value == 1;
        return ZAN_OK;
    }
    uint32_t ZAN_STDCALL Control13(uint32_t) override { return ZAN_OK; }

private:
    ~FixedClip() = default;
    uint32_t refs_ = 1;
    bool prepared_ = false;
};

}  // namespace

extern "C" uint32_t ZAN_STDCALL zanImport_CreateClip(const zan_char*, const ZanGuid*, void** clip, uint32_t type) {
    if (clip == nullptr) return ZAN_E_INVALIDARG;
    *clip = type == 524 ? static_cast<ImportClip*>(new FixedClip) : nullptr;
    return *clip != nullptr ? ZAN_OK : ZAN_E_FAIL;
}
