/*
 * Asks the library about each path argument and prints its result code and duration in
 * milliseconds, or 0 when no object came back.
 */
#include <cstdio>
#include <string>
#include "zanMediaInfo.h"
int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::u16string p; for (const char* c = argv[i]; *c; ++c) p.push_back(static_cast<unsigned char>(*c));
        IMediaInfo* info = nullptr;
        int code = zan_GetMediaInfo(reinterpret_cast<const zan_char*>(p.c_str()), &info);
        uint32_t ms = 0; if (info) { info->GetDuration(&ms); info->Release(); }
        std::printf("%s: %d %u\n", argv[i], code, ms);
    }
}
