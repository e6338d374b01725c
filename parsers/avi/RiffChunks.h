// RIFF framing as AVI files use it, and the scans of the movie data for the
// MPEG-4 Visual profile-and-level byte and for the H.264 sequence parameter
// set.
//
// A chunk is a four-character identifier, a little-endian u32 size S and S
// bytes of data followed by one pad byte when S is odd. "LIST" chunks
// start their data with a four-character list type, followed by
// sub-chunks; the file itself is one "RIFF" chunk whose type is the form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "formats/RiffChunk.h"
#include "formats/VideoConfigRecords.h"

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

// The movie data of an AVI file is read this far for the H.264 sequence
// parameter set: it opens the first key frame, the stream's first chunk.
inline constexpr uint32_t kSpsScanLimit = 0x10000;

// H.264 in AVI is stored in its byte stream form (annex B) with the
// parameter sets in the frames (some writers copy them after the bitmap
// header of the stream format too). The bit depth and colour of the first
// valid sequence parameter set NAL unit in `bytes`.
std::optional<VideoCodingFacts> FindH264SpsFacts(std::span<const uint8_t> bytes);

// The same in the data chunks of stream `streamNumber` (chunk identifiers
// "00dc", "01dc" ... numbering the streams in header order) of movie data
// held in memory, walked as FindMpeg4ProfileLevel walks it; the first of
// that stream's chunks holding a set gives it.
std::optional<VideoCodingFacts> FindH264SpsFactsInMovie(const uint8_t* data, size_t size, uint32_t streamNumber);

}  // namespace zan::avi
