// The same host in C++, over zanMediaInfo.hpp: prints what each file is and
// holds; references are released by the handles.
//
//   zan_example_host_cpp FILE...
#include <cstdio>
#include <iostream>

#include "zanMediaInfo.hpp"

int main(int argc, char** argv) {
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const zan::MediaInfo info = zan::open(argv[i]);
        std::cout << argv[i] << ": media type " << info.code() << "\n";
        if (!info) {
            // Why: "not_found: no such file", "component_missing: ..."
            std::cout << "  " << info.failure_reason() << ": " << info.message() << "\n";
            if (info.code() == 0) status = 1;
            continue;
        }
        std::cout << "  duration: " << info.duration_ms() << " ms\n";
        for (const zan::Stream& s : info.streams()) {
            std::cout << "  " << (s.is_video() ? "video" : "audio") << " \"" << s.codec_name_utf8() << "\"";
            if (s.is_video()) std::cout << " " << s.info.format.video.width << "x" << s.info.format.video.height;
            if (s.is_audio()) {
                std::cout << " " << s.info.format.audio.samplesPerSec << " Hz, " << s.info.format.audio.channels
                          << " channels";
            }
            if (s.format) std::cout << ", codec id 0x" << std::hex << s.format->codecId << std::dec;
            std::cout << "\n";
        }
        if (auto title = info.string_utf8(ZAN_KeyTitle)) std::cout << "  title: " << *title << "\n";
    }
    return status;
}
