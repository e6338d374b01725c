// Writing a corrected creation or modification time into the movie header
// of the file itself: the one place where the library writes into a media
// file. The write happens only when the file still has the movie header
// where Load found it.
#pragma once

#include <cstdint>
#include <string_view>

#include "parsers/mp4/Mp4Context.h"

namespace zan {

class Mp4TimeWriteBack {
public:
    // Writes fileTime (seconds since 1904) big-endian over the creation time
    // (key 206) or the modification time (key 207) of the movie header.
    // 0 on success; 0x80004005, with the file unchanged, when it cannot be
    // opened for writing, when the movie header came from a compressed
    // header or uses 64-bit times, or when the file no longer has the same
    // size and the same "mvhd" box at the same place.
    static uint32_t Write(std::u16string_view path, const MovieHeaderLocation& where, uint32_t key,
                          uint32_t fileTime);
};

}  // namespace zan
