// Raw DV fixtures: the first DIF sequences of a frame with their header,
// VAUX and AAUX packs, the rest of the frame zeros.
#pragma once

#include <cstdint>
#include <vector>

#include "common/TestSupport.h"

namespace zan::dvtest {

struct Frame {
    bool system625 = true;
    uint8_t videoStype = 0;  // 0 25 Mbit/s, 4 50, 0x14 1080 lines, 0x18 720 lines
    uint8_t disp = 0;        // 0 4:3, 2 16:9
    bool audio = true;
    uint8_t smp = 0;  // 0 48 kHz, 1 44.1 kHz, 2 32 kHz
    uint8_t qu = 0;   // 0 16-bit, 1 12-bit
    uint8_t audioStype = 0;
};

inline uint32_t FrameBytes(const Frame& f) {
    const uint32_t sd = f.system625 ? 144000 : 120000;
    switch (f.videoStype) {
        case 0x04: case 0x18: return 2 * sd;
        case 0x14: return 4 * sd;
        default: return sd;
    }
}

// One DIF sequence (150 blocks) of channel 0.
inline std::vector<uint8_t> Sequence(const Frame& f, uint8_t number) {
    std::vector<uint8_t> s(150 * 80, 0xFF);
    auto block = [&](size_t index, uint8_t type, uint8_t dbn) {
        uint8_t* b = s.data() + index * 80;
        b[0] = static_cast<uint8_t>((type << 5) | 0x1F);
        if (type == 2 || type == 3 || type == 4) b[0] = static_cast<uint8_t>((type << 5) | 0x16);
        b[1] = static_cast<uint8_t>((number << 4) | 0x07);
        b[2] = dbn;
        return b;
    };
    uint8_t* header = block(0, 0, 0);
    header[3] = f.system625 ? 0xBF : 0x3F;
    header[4] = 0xF8;  // application ID 0
    block(1, 1, 0);
    block(2, 1, 1);
    for (uint8_t i = 0; i < 3; ++i) {
        uint8_t* v = block(3 + i, 2, i);
        const uint8_t source[5] = {0x60, 0xFF, 0xFF,
                                   static_cast<uint8_t>(0xC0 | (f.system625 ? 0x20 : 0) | f.videoStype), 0xFF};
        const uint8_t control[5] = {0x61, 0x3F, static_cast<uint8_t>(0xC8 | f.disp), 0xFC, 0xFF};
        for (int k = 0; k < 5; ++k) {
            v[3 + k] = source[k];
            v[8 + k] = control[k];
        }
    }
    size_t videoBlock = 0;
    for (size_t index = 6; index < 150; ++index) {
        if ((index - 6) % 16 == 0) {
            const uint8_t i = static_cast<uint8_t>((index - 6) / 16);
            uint8_t* a = block(index, 3, i);
            // The AAUX source pack: audio block 3 of even sequences, 0 of odd.
            if (f.audio && i == (number % 2 == 0 ? 3 : 0)) {
                const uint8_t pack[5] = {0x50, 0xD0, 0x00,
                                         static_cast<uint8_t>(0xC0 | (f.system625 ? 0x20 : 0) | f.audioStype),
                                         static_cast<uint8_t>(0x80 | (f.smp << 3) | f.qu)};
                for (int k = 0; k < 5; ++k) a[3 + k] = pack[k];
            }
        } else {
            block(index, 4, static_cast<uint8_t>(videoBlock++));
        }
    }
    return s;
}

// `frames` frames of which only the first two sequences are written.
inline std::vector<uint8_t> File(const Frame& f, uint32_t frames) {
    std::vector<uint8_t> out;
    const std::vector<uint8_t> s0 = Sequence(f, 0);
    const std::vector<uint8_t> s1 = Sequence(f, 1);
    for (uint32_t n = 0; n < frames; ++n) {
        std::vector<uint8_t> frame(FrameBytes(f), 0);
        std::copy(s0.begin(), s0.end(), frame.begin());
        std::copy(s1.begin(), s1.end(), frame.begin() + static_cast<long>(s0.size()));
        out.insert(out.end(), frame.begin(), frame.end());
    }
    return out;
}

}  // namespace zan::dvtest
