// Classes of AVI content, reported as attribute 2 and deciding whether the
// movie data is scanned for the MPEG-4 Visual profile and level.
#pragma once

#include <cstdint>
#include <string_view>

namespace zan::avi {

enum VideoClass : uint32_t {
    kClassOrdinary = 3,  // set at construction
    kClassDvType1 = 4,   // an interleaved DV ("iavs") stream
    kClassDv = 5,        // DV video in its own stream
    kClassMjpeg = 6,
    kClassMpeg4 = 7,     // MPEG-4 Part 2 family
};

// The class of a video stream named by the text of its compression code,
// compared without regard to case; 0 when the code implies no class.
uint32_t ClassifyVideoFourcc(std::u16string_view fourccText);

}  // namespace zan::avi
