// YUV4MPEG2 streams (".y4m"): one text line of parameters, then frames of
// raw planar pictures, each after its own line "FRAME" (with optional
// parameters of its own). The stream line: "YUV4MPEG2", then parameters
// separated by single spaces, each a letter and its value:
//
//   W<width>  H<height>  F<num>:<den> (frame rate)  A<num>:<den> (sample
//   aspect, 0:0 unknown)  I<p|t|b|m> (interlacing)  C<chroma>  X<anything>
//
// The chroma names the planes and their sample size: 420jpeg, 420paldv,
// 420mpeg2 and 420 (4:2:0), 411, 422, 444, 444alpha, mono, and the deeper
// 420p10 ... 444p16, mono16 (two bytes per sample); 420jpeg when absent.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace zan::elementary {

inline constexpr char kY4mSignature[] = "YUV4MPEG2 ";
// The stream line is a few dozen characters; a longer one is not read.
inline constexpr size_t kMaxY4mLine = 4096;

struct Y4mHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t rateNum = 0;
    uint32_t rateDen = 0;
    uint32_t aspectNum = 0;
    uint32_t aspectDen = 0;
    std::string chroma = "420jpeg";
    char interlacing = 'p';
    uint32_t lineLength = 0;  // the stream line with its newline

    double FrameRate() const { return rateNum != 0 && rateDen != 0 ? static_cast<double>(rateNum) / rateDen : 0.0; }
};

struct Y4mChroma {
    uint32_t bitDepth = 8;
    // Horizontal and vertical subsampling of the two chroma planes (0: no
    // chroma planes); an alpha plane of full size when alpha is set.
    uint32_t subX = 2;
    uint32_t subY = 2;
    bool alpha = false;
    const char16_t* name = u"4:2:0";
};

bool IsY4m(std::span<const uint8_t> head);
// The stream line of the first bytes; empty when they hold no complete
// line with a width and a height.
std::optional<Y4mHeader> ReadY4mHeader(std::span<const uint8_t> head);
// The layout a chroma name gives; empty for a name this table lacks.
std::optional<Y4mChroma> Y4mChromaOf(const std::string& chroma);
// Bytes of one picture (without its FRAME line); 0 when too large.
uint64_t Y4mFrameBytes(const Y4mHeader& header, const Y4mChroma& chroma);

}  // namespace zan::elementary
