// Helpers for tests that use the library only through its exports.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "common/Readers.h"
#include "common/TestSupport.h"
#include "zanMediaInfo.h"

namespace zantest {

// UTF-16 path as the exports take it.
struct Utf16Path {
    explicit Utf16Path(const fs::path& p) : text(p.u16string()) {}
    explicit Utf16Path(std::u16string t) : text(std::move(t)) {}
    const zan_char* z() const { return reinterpret_cast<const zan_char*>(text.c_str()); }
    std::u16string text;
};

// A value read with GetItem.
struct ItemValue {
    uint32_t result = ZAN_E_FAIL;
    uint32_t type = 0;
    uint32_t size = 0;
    void* data = nullptr;

    uint32_t U32() const { return size == 4 ? *static_cast<const uint32_t*>(data) : 0xFFFFFFFFu; }
    uint16_t U16() const { return size == 2 ? *static_cast<const uint16_t*>(data) : 0xFFFF; }
    std::u16string Text() const { return FromZan(static_cast<const zan_char*>(data)); }
};

template <class Interface>
ItemValue GetItem(Interface* obj, uint32_t key) {
    ItemValue v;
    v.result = obj->GetItem(key, &v.type, &v.data, &v.size);
    return v;
}

// A 10-second 16-bit stereo 44100 Hz header (RIFF size 1764036) and a few
// bytes of samples.
inline Bytes CdWav() { return WavHeader(1764036).Zeros(64); }

// Owns one reference to an interface and releases it, checking that the
// release was the last one.
template <class Interface>
class LastRef {
public:
    explicit LastRef(Interface* p = nullptr) : p_(p) {}
    ~LastRef() {
        if (p_ != nullptr) {
            EXPECT_EQ(p_->Release(), 0u) << "the host held the only reference";
        }
    }
    LastRef(const LastRef&) = delete;
    LastRef& operator=(const LastRef&) = delete;
    Interface* operator->() const { return p_; }
    Interface* get() const { return p_; }

private:
    Interface* p_;
};

}  // namespace zantest
