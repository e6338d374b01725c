// The public exports on arbitrary bytes: the first byte picks the file's
// extension, the rest is written to a file, and everything a host may call
// is called on what comes back (every stream and format record, codec
// names, every key, the three interfaces' queries, reference counting).
// The JSON description is asked for into buffers of exactly the size it
// needs and of less, on the heap (so that the sanitizer sees any byte
// written past them), and what it writes must be well-formed JSON in UTF-8.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "JsonCheck.h"
#include "zanMediaInfo.h"

namespace {

using zan::fuzz::JsonCheck;

// The first input byte modulo the 37 entries picks one, so byte 38 gives index 1, "mp3".
// Reordering or inserting entries changes what saved inputs exercise.
const char* const kExtensions[] = {"wav", "mp3", "mp2", "aac", "amr", "avi", "mp4", "mov", "m4a", "3gp", "wma",
                                   "wmv", "asf", "dvr-ms", "rm", "ra", "ogg", "ogv", "opus", "mkv", "webm", "flv",
                                   "swf", "mpg", "ts", "m2ts", "vob", "jpg", "png", "tif", "jps", "mpo", "pptx",
                                   "ppt", "apic", "wtv", "dat"};

// Widens byte by byte, which is right for ASCII only; the paths built here are ASCII.
std::u16string Wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// Borrows attrs, whose reference stays with the caller; the two interfaces queried here are
// released at the end.
void CallEverything(IInfoAttributes* attrs) {
    IMediaInfo* media = nullptr;
    IInfoObject* root = nullptr;
    const ZanGuid other = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};
    void* none = nullptr;
    attrs->QueryInterface(&other, &none);
    if (attrs->QueryInterface(&ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&media)) != ZAN_OK) return;
    attrs->QueryInterface(&ZAN_IID_IInfoObject, reinterpret_cast<void**>(&root));
    uint32_t count = 0, ms = 0;
    media->GetStreamCount(&count);
    media->GetDuration(&ms);
    attrs->GetDurationMs();
    const uint32_t formats = attrs->GetFormatCount();
    // Runs to one past the larger count plus one: with 2 streams and 0 formats, i goes from 0 to
    // 3, so indices 2 and 3 test the range checks.
    for (uint32_t i = 0; i <= count + 1 || i <= formats + 1; ++i) {
        ZanStreamInfo info{};
        ZanStreamFormat format{};
        media->GetStreamInfo(i, &info);
        if (attrs->GetStreamFormat(i, &format) == ZAN_OK) {
            zan_char name[80];
            attrs->GetCodecName(format.codecId, name, 80);
            // A capacity of 1 leaves room for a terminator at most, which tests the truncation
            // path.
            attrs->GetCodecName(format.codecId, name, 1);
        }
    }
    for (uint32_t key = 0; key < 512; ++key) {
        uint32_t type = 0, size = 0;
        void* data = nullptr;
        if (media->GetItem(key, &type, &data, &size) == ZAN_OK && data != nullptr && size != 0) {
            // Strings report their size in characters and blobs in bytes; for other types one byte
            // is read. A string of 5 two-byte characters gives 10, so byte 9 is touched. The
            // volatile read keeps the access, letting a sanitizer catch a size that is too large.
            const size_t bytes = type == ZAN_ATTR_STRING ? size * sizeof(zan_char) : type == ZAN_ATTR_BLOB ? size : 1;
            volatile uint8_t last = static_cast<const uint8_t*>(data)[bytes - 1];
            (void)last;
        }
    }
    media->AddRef();
    media->Release();
    if (root != nullptr) root->Release();
    media->Release();
}

// The description into a buffer too small (which must stay empty and
// learn the size), then into one of exactly that size, which must hold
// well-formed JSON; then the list export over the file twice.
void DescribeIntoExactBuffers(const zan_char* path, int code) {
    uint32_t length = 0;
    const auto small = std::make_unique<char[]>(16);
    if (zan_DescribeJson(path, small.get(), 16, &length) != code) std::abort();
    if (length >= 16 && small[0] != '\0') std::abort();
    const auto exact = std::make_unique<char[]>(size_t{length} + 1);
    uint32_t written = 0;
    zan_DescribeJson(path, exact.get(), length + 1, &written);
    if (written != length || exact[length] != '\0') std::abort();
    if (!JsonCheck(std::string_view(exact.get(), length)).Whole()) std::abort();

    std::u16string list;
    for (int i = 0; i < 2; ++i) {
        for (const zan_char* p = path; *p != 0; ++p) list.push_back(static_cast<char16_t>(*p));
        list.push_back(u'\0');
    }
    list.push_back(u'\0');
    const auto* z = reinterpret_cast<const zan_char*>(list.c_str());
    const size_t both = 2 * (size_t{length} + 1) + 1;
    const auto lines = std::make_unique<char[]>(both);
    int32_t codes[2] = {};
    if (zan_DescribeJsonList(z, lines.get(), static_cast<uint32_t>(both), &written, codes) != 2) std::abort();
    if (written != both - 1 || codes[1] != code || std::memcmp(lines.get(), exact.get(), length) != 0) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const std::string folder = [] {
        char pattern[] = "/tmp/zan_fuzz_exports_XXXXXX";
        const char* made = mkdtemp(pattern);
        return std::string(made != nullptr ? made : "/tmp");
    }();
    const std::string path =
        folder + "/input." + kExtensions[data[0] % (sizeof kExtensions / sizeof kExtensions[0])];
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    } else {
        return 0;
    }
    const std::u16string wide = Wide(path);
    const auto* z = reinterpret_cast<const zan_char*>(wide.c_str());
    void* out = nullptr;
    zan_GetMediaInfo2(z, &ZAN_IID_IInfoAttributes, &out);
    if (out != nullptr) {
        auto* attrs = static_cast<IInfoAttributes*>(out);
        CallEverything(attrs);
        attrs->Release();
    }
    IMediaInfo* media = nullptr;
    const int described = zan_GetMediaInfo(z, &media);
    if (media != nullptr) media->Release();
    zan_GetMediaInfo2(z, &ZAN_IID_IInfoObject, &out);
    if (out != nullptr) static_cast<IInfoObject*>(out)->Release();
    zan_CheckMediaType(z);
    DescribeIntoExactBuffers(z, described);
    std::remove(path.c_str());
    return 0;
}
