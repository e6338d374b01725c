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
