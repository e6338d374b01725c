// Threads against the library, for the ThreadSanitizer build:
//  1. 16 threads describe every given file at once, round after round,
//     through both object exports and the type check, calling the getters
//     and releasing; the run components load once and are shared.
//  2. One object shared by 16 threads that only AddRef and Release it; the
//     count must come back to the host's one reference.
//
//   zan_tsan_concurrency ROUNDS FILE...
// Exit status 0 when every round gave the same codes; ThreadSanitizer
// reports make it fail through TSAN_OPTIONS (halt_on_error).
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "zanMediaInfo.h"

namespace {

std::u16string Wide(const std::string& utf8) {
    // The test files have ASCII names.
    return std::u16string(utf8.begin(), utf8.end());
}

int Describe(const std::u16string& path) {
    const auto* z = reinterpret_cast<const zan_char*>(path.c_str());
    IMediaInfo* media = nullptr;
    const int code = zan_GetMediaInfo(z, &media);
    if (media != nullptr) {
        uint32_t count = 0, ms = 0;
        media->GetStreamCount(&count);
        media->GetDuration(&ms);
        for (uint32_t i = 0; i < count; ++i) {
            ZanStreamInfo info{};
            media->GetStreamInfo(i, &info);
        }
        for (uint32_t key = 1; key < 256; ++key) {
            uint32_t type = 0, size = 0;
            void* data = nullptr;
            media->GetItem(key, &type, &data, &size);
        }
        media->Release();
    }
    void* attrs = nullptr;
    zan_GetMediaInfo2(z, &ZAN_IID_IInfoAttributes, &attrs);
    if (attrs != nullptr) static_cast<IInfoAttributes*>(attrs)->Release();
    // The JSON description: its code is the same as zan_GetMediaInfo's.
    static thread_local char json[1 << 16];
    uint32_t length = 0;
    if (zan_DescribeJson(z, json, sizeof json, &length) != code) return -1;
    return code * 1000 + zan_CheckMediaType(z) % 1000;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ROUNDS FILE...\n", argv[0]);
        return 2;
    }
    const int rounds = std::atoi(argv[1]);
    std::vector<std::u16string> files;
    for (int i = 2; i < argc; ++i) files.push_back(Wide(argv[i]));

    std::vector<int> expected;
    for (const auto& f : files) expected.push_back(Describe(f));

    constexpr int kThreads = 16;
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int r = 0; r < rounds; ++r) {
                for (size_t i = 0; i < files.size(); ++i) {
                    const size_t k = (i + static_cast<size_t>(t) * 7) % files.size();
                    if (Describe(files[k]) != expected[k]) ++mismatches;
                }
            }
        });
    }
    for (auto& th : threads) th.join();

    // One object, shared for its reference count only.
    IMediaInfo* shared = nullptr;
    zan_GetMediaInfo(reinterpret_cast<const zan_char*>(files[0].c_str()), &shared);
    int countErrors = 0;
    if (shared != nullptr) {
        threads.clear();
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([shared] {
                for (int i = 0; i < 2000; ++i) {
                    shared->AddRef();
                    shared->Release();
                }
            });
        }
        for (auto& th : threads) th.join();
        if (shared->AddRef() != 2) ++countErrors;
        shared->Release();
        if (shared->Release() != 0) ++countErrors;
    }
    std::printf("%d threads x %d rounds x %zu files: %d mismatches; shared object count %s\n", kThreads, rounds,
                files.size(), mismatches.load(), countErrors == 0 ? "kept" : "LOST");
    return mismatches == 0 && countErrors == 0 ? 0 : 1;
}
