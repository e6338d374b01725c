// A tag component of the original contract for the tests: it answers
// only the first interface identifier (QueryInterface refuses the second)
// and gives fixed texts for every index it is asked for, beyond the
// original eight too. A host that keeps to the contract asks it for
// indices 0 to 7 only, so nothing it says for index 8 or later may show.
#include <cstring>

#include "plugins/PuxID3Parser/ID3TagReader.h"

namespace {

bool SameGuid(const ZanGuid& a, const ZanGuid& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class V1Reader final : public ID3TagReader {
public:
    uint32_t ZAN_STDCALL QueryInterface(const ZanGuid* iid, void** out) override {
        if (out == nullptr) return 0x81000002u;
        *out = nullptr;
        if (iid == nullptr || !SameGuid(*iid, ZAN_IID_ID3TagReader)) return 0x81000001u;
        AddRef();
        *out = this;
        return 0;
    }
    uint32_t ZAN_STDCALL AddRef() override { return ++refs_; }
    uint32_t ZAN_STDCALL Release() override {
        const uint32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }
    uint32_t ZAN_STDCALL OpenFile(const zan_char* path) override { return path != nullptr ? 0 : 0x80004005u; }
    // Index 0 "v1 text 0" ... 7; from 8 on "5/9", which would read as a
    // track or disc number, a name or a date.
    uint32_t ZAN_STDCALL GetText(uint32_t index, zan_char* buffer, uint32_t units) override {
        if (buffer == nullptr || units < 16) return 0x81000002u;
        const char* text = index < 8 ? "v1 text 0" : "5/9";
        size_t n = 0;
        for (; text[n] != 0; ++n) buffer[n] = static_cast<zan_char>(text[n]);
        if (index < 8) buffer[n - 1] = static_cast<zan_char>(u'0' + index);
        buffer[n] = 0;
        return 0;
    }
    uint32_t ZAN_STDCALL GetPicture(uint8_t*, uint32_t, uint32_t*) override { return 0; }

private:
    ~V1Reader() = default;
    uint32_t refs_ = 1;
};

}  // namespace

extern "C" ZAN_ID3_EXPORT int32_t CreatePuxID3v2Parser(const ZanGuid* iid, void** out) {
    if (out == nullptr) return static_cast<int32_t>(0x81000002u);
    *out = nullptr;
    if (iid == nullptr || !SameGuid(*iid, ZAN_IID_ID3TagReader)) return static_cast<int32_t>(0x81000001u);
    *out = new V1Reader();
    return 0;
}
