// MPEG-1 (ISO/IEC 11172-2) and MPEG-2 (ISO/IEC 13818-2) sequence headers.
//   sequence header: width 12, height 12, aspect ratio 4, frame rate code 4,
//   bit rate 18 (units of 400 bit/s), marker, VBV size 10, constrained 1, ...
//   sequence extension: id 4, profile and level 8, progressive 1, chroma 2,
//   width ext 2, height ext 2, bit rate ext 12, marker, VBV ext 8,
//   low delay 1, frame rate ext n 2, frame rate ext d 5.
#include <cstdint>
#include <numeric>

#include "VideoHeaders.h"
#include "formats/StartCodes.h"
#include "io/BitReader.h"

namespace zan::mxpar {
namespace {

constexpr double kFrameRates[16] = {0, 24000.0 / 1001, 24, 25, 30000.0 / 1001, 30, 50, 60000.0 / 1001, 60};

// MPEG-2 aspect ratio information is the display aspect ratio; 1 means
// square samples, so the picture's own proportions.
void SetMpeg2Aspect(uint32_t code, VideoProperties* out) {
    switch (code) {
    case 2: out->aspectX = 4, out->aspectY = 3; break;
    case 3: out->aspectX = 16, out->aspectY = 9; break;
    case 4: out->aspectX = 221, out->aspectY = 100; break;
    case 1:
        if (out->width != 0 && out->height != 0) {
            const uint32_t g = std::gcd(out->width, out->height);
            out->aspectX = out->width / g;
            out->aspectY = out->height / g;
        }
        break;
    default: out->aspectX = out->aspectY = 0; break;
    }
}

}  // namespace

bool ReadMpegVideoSequence(std::span<const uint8_t> es, VideoProperties* out) {
    bool haveSequence = false;
    bool isMpeg2 = false;
    uint32_t aspectCode = 0;
    uint32_t rateCode = 0;
    uint32_t bitRate = 0;
    uint32_t bitRateExtension = 0;
    ForEachStartCode(es, [&](uint8_t code, std::span<const uint8_t> body) {
        if (code == 0xB3 && !haveSequence) {
            if (body.size() < 8) return true;
            const std::vector<uint8_t> bits = PaddedCopy(body.subspan(1), 16);
            BitReader br(bits.data(), static_cast<int32_t>(bits.size()));
            out->width = ReadBits(12, &br);
            out->height = ReadBits(12, &br);
            aspectCode = ReadBits(4, &br);
            rateCode = ReadBits(4, &br);
            bitRate = ReadBits(18, &br);
            haveSequence = out->width != 0 && out->height != 0 && rateCode != 0;
            return !haveSequence;
        }
        if (code == 0xB5 && haveSequence && body.size() >= 7 && (body[1] >> 4) == 1) {
            const std::vector<uint8_t> bits = PaddedCopy(body.subspan(1, 6), 6);
            BitReader br(bits.data(), static_cast<int32_t>(bits.size()));
            ReadBits(4 + 8 + 1 + 2, &br);
            out->width |= ReadBits(2, &br) << 12;
            out->height |= ReadBits(2, &br) << 12;
            bitRateExtension = ReadBits(12, &br);
            ReadBits(1 + 8 + 1, &br);
            const uint32_t n = ReadBits(2, &br);
            const uint32_t d = ReadBits(5, &br);
            isMpeg2 = !br.failed;
            if (isMpeg2) out->frameRate = kFrameRates[rateCode] * (n + 1) / (d + 1);
            return true;
        }
        // The extension follows the sequence header at once; a picture or
        // GOP first means MPEG-1.
        return haveSequence && code != 0xB5 && code != 0xB2;
    });
    if (!haveSequence || kFrameRates[rateCode] == 0) return false;
    if (!isMpeg2) out->frameRate = kFrameRates[rateCode];
    // An 18-bit field of all ones marks a variable bit rate: MPEG-1 says so,
    // and MPEG-2 encoders write it the same way (with an extension of 0,
    // or all ones too), not as a rate of 104,857,200 bit/s.
    const bool variable = bitRate == 0x3FFFF && (!isMpeg2 || bitRateExtension == 0 || bitRateExtension == 0xFFF);
    if (isMpeg2) bitRate |= bitRateExtension << 18;
    // 30 bits of 400 bit/s pass 32 bits: such a rate stands at the largest.
    const uint64_t bitsPerSecond = uint64_t{bitRate} * 400;
    out->bitRate = variable ? 0 : bitsPerSecond > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(bitsPerSecond);
    if (isMpeg2) {
        SetMpeg2Aspect(aspectCode, out);
        out->subtype = subtype::kMpeg2Video;
    } else {
        out->aspectX = out->aspectY = 0;  // MPEG-1 codes give the sample shape only
        out->subtype = subtype::kMpeg1Payload;
    }
    return true;
}

}  // namespace zan::mxpar
