// The top level of an MP4 / QuickTime file: file type, movie, user data and
// "skip" boxes are read, the media data is stepped over.
#pragma once

#include <cstdint>

#include "parsers/mp4/Mp4Context.h"

namespace zan {

class Mp4FileWalk {
public:
    explicit Mp4FileWalk(Mp4Context& ctx) : ctx_(ctx) {}

    // Walks the whole source from offset 0 (BoxWalk::TopLevel): a box that
    // cannot be stepped over (size 0 or smaller than its header) or that
    // runs past the end of the source ends the walk, which then succeeds; a
    // failing movie or user-data walk fails it.
    bool Walk();

    // Brand class reported as attribute 2 for the major brand of "ftyp".
    static uint32_t BrandClass(uint32_t majorBrand);

private:
    Mp4Context& ctx_;
};

}  // namespace zan
