// Name and codec id of an AVI video stream's four-character code. The
// codec table compares codes byte for byte; MPEG-4 Part 2 writers spell
// theirs in any case (xvid, divx, dx50, FMP4, fmp4), so those get the
// table's answer for the upper-case spelling, and FMP4 that of MPEG-4.
#pragma once

#include <cstdint>
#include <string>

namespace zan::avi {

struct VideoCodec {
    std::u16string name;
    uint32_t codecId;
};

// fourcc as FourCCLE gives it (file order, first byte lowest).
VideoCodec VideoCodecOf(uint32_t fourcc);

}  // namespace zan::avi
