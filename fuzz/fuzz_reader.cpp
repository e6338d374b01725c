// The reader exports with hostile readers: the first bytes of the input
// choose the name (its extension, or none), the size the reader claims
// (the data's, more, less, or far more), how it answers (whole, a few
// bytes at a time, an error from some offset on, more than asked, nothing
// from some offset on) and the first read's size; the rest is the data.
// Every call the library makes must stay inside the size it was given and
// ask for at least one byte and at most 2^30; the JSON must be well formed;
// the object is used and released.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "JsonCheck.h"
#include "zanMediaInfo.h"

namespace {

const char* const kNames[] = {"",      "a.wav", "a.mp3", "a.aac", "a.avi",  "a.mp4", "a.mov",  "a.m4a",
                              "a.wmv", "a.rm",  "a.ogg", "a.mkv", "a.flv",  "a.swf", "a.ts",   "a.m2ts",
                              "a.mpg", "a.jpg", "a.png", "a.jps", "a.pptx", "a.ppt", "a.flac", "a.mxf",
                              "a.wtv", "a.dat"};

enum class Answer : uint8_t { Whole, Trickle, FailFrom, Overlong, EndsAt, Count };

struct HostileReader {
    const uint8_t* data;
    uint64_t dataSize;
    uint64_t claimed;
    Answer answer;
    uint64_t at;
    uint32_t step;

    static int32_t ZAN_STDCALL ReadAt(void* context, uint64_t offset, void* buffer, uint32_t count) {
        auto* self = static_cast<HostileReader*>(context);
        // The library's side of the contract.
        if (buffer == nullptr || count == 0 || count > (1u << 30) || offset >= self->claimed) std::abort();
        uint64_t n = std::min<uint64_t>(count, self->claimed - offset);
        switch (self->answer) {
            case Answer::Trickle: n = std::min<uint64_t>(n, self->step); break;
            case Answer::FailFrom:
                if (offset + n > self->at) return -1;
                break;
            case Answer::Overlong:
                if (offset + n > self->at) return static_cast<int32_t>(count) + 1;
                break;
            case Answer::EndsAt:
                if (offset >= self->at) return 0;
                n = std::min(n, self->at - offset);
                break;
            default: break;
        }
        auto* out = static_cast<uint8_t*>(buffer);
        // Past the data the source reads as zeros (a size that says more).
        for (uint64_t i = 0; i < n; ++i) out[i] = offset + i < self->dataSize ? self->data[offset + i] : 0;
        return static_cast<int32_t>(n);
    }
};

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr size_t kLead = 8;
    if (size < kLead) return 0;
    const std::string name8 = kNames[data[0] % (sizeof kNames / sizeof kNames[0])];
    const std::u16string name(name8.begin(), name8.end());
    HostileReader host{data + kLead, size - kLead, size - kLead, Answer::Whole, 0, 1};
    switch (data[1] % 4) {
        case 1: host.claimed = host.dataSize + (Le32(data + 2) & 0xFFFFF); break;
        case 2: host.claimed = host.dataSize - std::min<uint64_t>(host.dataSize, data[2]); break;
        case 3: host.claimed = (uint64_t{data[2]} + 1) << 32; break;
        default: break;
    }
    host.answer = static_cast<Answer>((data[1] >> 2) % static_cast<uint8_t>(Answer::Count));
    host.at = Le32(data + 2) % (host.dataSize + 1);
    host.step = 1 + data[6] % 64;
    static const uint32_t kFirst[] = {0, 1, 4096, 10000, 65536, 1u << 20, 0xFFFFFFFFu};
    ZanReader reader{};
    reader.structSize = sizeof reader;
    reader.firstRead = kFirst[data[7] % (sizeof kFirst / sizeof kFirst[0])];
    reader.context = &host;
    reader.size = host.claimed;
    reader.readAt = &HostileReader::ReadAt;
    reader.name = name.empty() ? nullptr : reinterpret_cast<const zan_char*>(name.c_str());
    reader.modified = (data[7] & 0x80) != 0 ? ZAN_READER_NO_TIME : static_cast<int64_t>(Le32(data + 2)) * -1000;

    void* out = nullptr;
    const int code = zan_GetMediaInfoFromReader(&reader, &ZAN_IID_IInfoAttributes, &out);
    if (out != nullptr) {
        auto* attrs = static_cast<IInfoAttributes*>(out);
        const uint32_t formats = attrs->GetFormatCount();
        for (uint32_t i = 0; i <= formats; ++i) {
            ZanStreamFormat format{};
            attrs->GetStreamFormat(i, &format);
        }
        for (uint32_t key = 0; key < 320; ++key) {
            uint32_t type = 0, bytes = 0;
            void* value = nullptr;
            attrs->GetItem(key, &type, &value, &bytes);
        }
        attrs->Release();
    }
    zan_CheckMediaTypeFromReader(&reader);

    uint32_t length = 0;
    const int described = zan_DescribeJsonFromReader(&reader, nullptr, 0, &length);
    // A reader that answers the same way twice gives the same answer.
    if (described != code) std::abort();
    const auto text = std::make_unique<char[]>(size_t{length} + 1);
    uint32_t written = 0;
    zan_DescribeJsonFromReader(&reader, text.get(), length + 1, &written);
    if (written != length || text[length] != '\0') std::abort();
    if (!zan::fuzz::JsonCheck(std::string_view(text.get(), length)).Whole()) std::abort();
    return 0;
}
