// Fixtures of elementary video streams: IVF headers and frames, Y4M
// streams, and H.264 and HEVC byte streams with parameter sets written by
// the bit builder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/TestSupport.h"

namespace zan::elementarytest {

using zantest::Bits;
using zantest::Bytes;

inline Bytes IvfHeader(std::string_view fourcc, uint16_t width, uint16_t height, uint32_t rate, uint32_t scale,
                       uint32_t frames) {
    return Bytes().Text("DKIF").LE16(0).LE16(32).Text(fourcc).LE16(width).LE16(height).LE32(rate).LE32(scale)
        .LE32(frames).LE32(0);
}
inline Bytes IvfFrame(uint32_t size, uint64_t pts) { return Bytes().LE32(size).LE64(pts).Fill(size, 0x5A); }

inline Bytes Y4m(std::string_view line, size_t frameBytes, size_t frames) {
    Bytes b = Bytes().Text(line).U8('\n');
    for (size_t i = 0; i < frames; ++i) b.Text("FRAME\n").Fill(frameBytes, 0x80);
    return b;
}

// A NAL unit after a 4-byte start code, with emulation prevention bytes
// put in where the payload needs them.
inline Bytes Nal(std::initializer_list<uint8_t> header, const Bytes& payload) {
    Bytes b = Bytes().BE32(1);
    for (uint8_t h : header) b.U8(h);
    int zeros = 0;
    for (size_t i = 0; i < payload.size(); ++i) {
        const uint8_t v = payload[i];
        if (zeros >= 2 && v <= 3) {
            b.U8(3);
            zeros = 0;
        }
        b.U8(v);
        zeros = v == 0 ? zeros + 1 : 0;
    }
    return b;
}

struct H264Options {
    uint8_t profile = 100;
    uint8_t level = 40;
    uint32_t bitDepthLuma = 10;
    uint32_t widthMbs = 120;  // 1920
    uint32_t heightMbs = 68;  // 1088, cropped to 1080
    bool frameMbsOnly = true;
    bool vui = true;
    uint32_t unitsInTick = 1001;
    uint32_t timeScale = 60000;  // 29.97 frames per second
};

inline Bytes H264SpsNal(const H264Options& o) {
    Bits b;
    b.Put(8, o.profile).Put(8, 0).Put(8, o.level).Ue(0);
    if (o.profile == 100 || o.profile == 110 || o.profile == 122 || o.profile == 244) {
        b.Ue(1).Ue(o.bitDepthLuma - 8).Ue(o.bitDepthLuma - 8).Flag(false).Flag(false);
    }
    b.Ue(0).Ue(2).Ue(1).Flag(false).Ue(o.widthMbs - 1).Ue((o.frameMbsOnly ? o.heightMbs : o.heightMbs / 2) - 1);
    b.Flag(o.frameMbsOnly);
    if (!o.frameMbsOnly) b.Flag(false);
    b.Flag(true);                                           // direct_8x8_inference_flag
    b.Flag(true).Ue(0).Ue(0).Ue(0).Ue(o.heightMbs * 16 == 1088 ? 4 : 0);  // cropping: 8 lines at the bottom
    b.Flag(o.vui);
    if (o.vui) {
        b.Flag(true).Put(8, 1);                            // aspect ratio 1:1
        b.Flag(false);                                     // overscan
        b.Flag(true).Put(3, 5).Flag(false).Flag(true).Put(8, 9).Put(8, 16).Put(8, 9);  // BT.2020, PQ
        b.Flag(false);                                     // chroma location
        b.Flag(true).Put(32, o.unitsInTick).Put(32, o.timeScale).Flag(true);
        b.Flag(false).Flag(false).Flag(false).Flag(false);  // HRD, pic_struct, bitstream restriction
    }
    return Nal({0x67}, b.Done());
}

// A coded slice that starts a picture (first_mb_in_slice 0) or not.
inline Bytes H264Slice(bool idr, bool startsPicture) {
    Bits b;
    b.Ue(startsPicture ? 0 : 5).Ue(7).Ue(0);
    return Nal({static_cast<uint8_t>(idr ? 0x65 : 0x41)}, b.Done().Fill(20, 0x77));
}

struct HevcOptions {
    uint8_t profile = 2;
    uint8_t level = 123;  // 4.1
    uint32_t width = 1920;
    uint32_t height = 1080;
    uint32_t bitDepth = 10;
    bool predictedRps = true;  // a second reference picture set predicted from the first
    bool vui = true;
};

inline Bytes HevcSpsNal(const HevcOptions& o) {
    Bits b;
    b.Put(4, 0).Put(3, 0).Flag(true);                            // VPS id, no sub-layers, nesting
    b.Put(2, 0).Flag(false).Put(5, o.profile).Put(32, 0x20000000).Put(32, 0x90000000).Put(16, 0);
    b.Put(8, o.level);
    b.Ue(0).Ue(1).Ue(o.width).Ue(o.height).Flag(false);       // SPS id, 4:2:0, size, no window
    b.Ue(o.bitDepth - 8).Ue(o.bitDepth - 8).Ue(4);              // bit depths, 8 POC bits
    b.Flag(true).Ue(4).Ue(2).Ue(0);                             // ordering info of the one layer
    b.Ue(0).Ue(3).Ue(0).Ue(3).Ue(1).Ue(1);                      // block sizes and depths
    b.Flag(false).Flag(true).Flag(true).Flag(false);            // scaling lists, AMP, SAO, PCM
    b.Ue(o.predictedRps ? 2 : 1);
    b.Ue(2).Ue(0).Ue(0).Flag(true).Ue(1).Flag(true);            // set 0: two pictures before
    if (o.predictedRps) {
        b.Flag(true).Flag(false).Ue(0);                         // set 1: predicted, delta 1
        b.Flag(true).Flag(true).Flag(false).Flag(true);         // three pictures: used, used, delta
    }
    b.Flag(false).Flag(true).Flag(true);                        // long-term, TMVP, strong intra
    b.Flag(o.vui);
    if (o.vui) {
        b.Flag(false).Flag(false);                              // aspect ratio, overscan
        b.Flag(true).Put(3, 5).Flag(true).Flag(true).Put(8, 9).Put(8, 18).Put(8, 9);  // full range, HLG
        b.Flag(false).Put(3, 0).Flag(false);                    // chroma location, flags, window
        b.Flag(true).Put(32, 1).Put(32, 50).Flag(false).Flag(false);  // 50 pictures per second
        b.Flag(false);                                          // bitstream restriction
    }
    b.Flag(false).Flag(false);                                  // sps extensions
    return Nal({0x42, 0x01}, b.Done());
}

inline Bytes HevcVps() { return Nal({0x40, 0x01}, Bytes().U8(0x0C).U8(0x01).Fill(20, 0xFF)); }

// A slice segment that starts a picture or continues one.
inline Bytes HevcSlice(bool idr, bool startsPicture) {
    return Nal({static_cast<uint8_t>(idr ? 0x26 : 0x02), 0x01},
               Bytes().U8(startsPicture ? 0xAF : 0x2F).Fill(20, 0x66));
}

}  // namespace zan::elementarytest
