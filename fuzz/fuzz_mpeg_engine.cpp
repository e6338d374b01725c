// The MPEG stream engine over fuzz input held in memory: every query of
// every program and stream (subtitle streams too), including indices one
// past the counts.
#include <cstdint>
#include <cstring>

#include "EngineInput.h"
#include "MpegEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    zan::mxpar::MemoryInput input(data, size);
    auto engine = zan::mxpar::MpegEngine::Open(input);
    if (!engine) return 0;
    volatile uint64_t sink = engine->Duration100ns();
    const int32_t programs = static_cast<int32_t>(engine->ProgramCount());
    for (int32_t p = -1; p <= programs; ++p) {
        for (int32_t s = -1; s <= static_cast<int32_t>(engine->VideoCount(p)); ++s) {
            if (const auto* v = engine->Video(p, s)) sink = sink + v->Video().width + v->Video().height + v->FrameTicks();
        }
        for (int32_t s = -1; s <= static_cast<int32_t>(engine->AudioCount(p)); ++s) {
            if (const auto* a = engine->Audio(p, s)) {
                uint8_t wave[20];
                a->Audio().WriteWaveFormat(wave);
                sink = sink + wave[2] + a->FrameTicks() + a->Language().size();
            }
        }
        for (int32_t s = -1; s <= static_cast<int32_t>(engine->SubtitleCount(p)); ++s) {
            if (const auto* t = engine->Subtitle(p, s)) sink = sink + t->language.size() + t->type;
        }
    }
    (void)sink;
    return 0;
}
