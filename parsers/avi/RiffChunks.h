// RIFF framing as AVI files use it, and the scan of the movie data for the
// MPEG-4 Visual profile-and-level byte.
//
// A chunk is a four-character identifier, a little-endian u32 size S and S
// bytes of data followed by one pad byte when S is odd. "LIST" chunks
// start their data with a four-character list type, followed by
// sub-chunks; the file itself is one "RIFF" chunk whose type is the form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "formats/RiffChunk.h"

namespace zan::avi {

// INFO tags larger than this end the whole chunk walk.
inline constexpr uint64_t kMaxInfoTagSize = 0x100000;

// The movie data list is scanned over at most this many bytes.
inline constexpr uint32_t kMovieScanLimit = 0x80000;

// Looks through the chunks of a movie data list held in memory (the bytes
// after the "movi" list type) for an MPEG-4 Visual Object Sequence start
// code 00 00 01 B0 and returns the profile-and-level byte that follows it.
// Index chunks ("ix" + two digits) are passed over; stream data chunks
// (two digits + "dc", "db", "wb" or "__") are searched; anything else is
// skipped by its size. A chunk cut off by the end of the buffer is searched
// as far as the buffer goes.
std::optional<uint8_t> FindMpeg4ProfileLevel(const uint8_t* data, size_t size);

}  // namespace zan::avi
