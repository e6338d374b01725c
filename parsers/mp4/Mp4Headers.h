// Decoding of the fixed-layout headers of the movie and its tracks:
// movie header ("mvhd"), track header ("tkhd"), media header ("mdhd") and
// handler ("hdlr"), from payload bytes already read. Version 0 of the
// first three stores times and durations in 32 bits, version 1 in 64.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zan {

// Seconds between 1904-01-01 (the epoch of these files) and 1970-01-01.
inline constexpr uint32_t kMp4EpochTo1970 = 2082844800u;

struct MovieHeader {
    uint8_t version = 0;
    uint64_t creationTime = 0;  // seconds since 1904
    uint64_t modificationTime = 0;
    uint32_t timeScale = 0;
    uint64_t duration = 0;      // in time-scale units
    uint32_t creationTimeOffset = 0;  // of the creation time within the payload
};

struct TrackHeader {
    uint32_t flags = 0;       // bit 0: track enabled; bit 1: in the movie
    uint32_t trackId = 0;
    uint32_t volumeWord = 0;  // volume and the 2 reserved bytes after it
    // The transformation matrix's a, b, c, d (16.16 fixed point): how the
    // picture maps onto the display, rotation included.
    int32_t matrix[4] = {0x10000, 0, 0, 0x10000};
    uint32_t width = 0;       // 16.16 fixed point, the size it is presented at
    uint32_t height = 0;
};

struct MediaHeader {
    uint32_t timeScale = 0;
    uint64_t duration = 0;
    // ISO 639-2/T code packed as three 5-bit letters (each + 0x60); values
    // below 0x400 are Macintosh language codes of QuickTime files.
    uint16_t language = 0;
};

struct HandlerInfo {
    uint32_t type = 0;  // "vide", "soun", ...
    std::string name;   // single-byte text as stored, without terminator
};

// Payload bytes each header needs, by its version byte (the first byte).
size_t MovieHeaderBytes(uint8_t version);
size_t TrackHeaderBytes(uint8_t version);
size_t MediaHeaderBytes(uint8_t version);

// Each returns false when size is below what the version needs.
bool DecodeMovieHeader(const uint8_t* payload, size_t size, MovieHeader* out);
bool DecodeTrackHeader(const uint8_t* payload, size_t size, TrackHeader* out);
bool DecodeMediaHeader(const uint8_t* payload, size_t size, MediaHeader* out);

// Longest handler name kept, in bytes.
inline constexpr size_t kMaxHandlerName = 255;
// Bytes of a "hdlr" payload worth reading: the fixed part and a name.
inline constexpr size_t kHandlerReadBytes = 24 + 1 + kMaxHandlerName + 1;

// payload/size: the first bytes of the "hdlr" payload as read; boxNameBytes:
// the bytes that the box declares after its 24 fixed bytes. ISO files store
// the name NUL-terminated, QuickTime as a counted string: the first byte is
// taken as a count only when it accounts for the bytes left in the box (the
// count byte and the text, perhaps with a trailing NUL).
HandlerInfo DecodeHandler(const uint8_t* payload, size_t size, uint64_t boxNameBytes);

// The rotation the track header's matrix applies, in degrees clockwise: 0,
// 90, 180 or 270 for a rotation by quarter turns (any scale), 0 for the
// identity and for anything that is not such a rotation (a mirror, a shear,
// an angle between).
uint32_t RotationFromMatrix(const int32_t (&matrix)[4]);

// The three letters of an ISO 639-2/T language code packed in a media
// header; false for a Macintosh code or letters out of range.
bool UnpackLanguage(uint16_t packed, char (&letters)[3]);

// File time (seconds since 1904) to the value reported for keys 206 and
// 207, and back (core/ReportedTime.h): value - 2082844800 + 60 * minutesWest,
// modulo 2^32.
uint32_t FileTimeToReported(uint64_t fileTime, int32_t minutesWest);
// A file time from 1970 on (0, "not set", and earlier times are not).
inline bool IsReportableFileTime(uint64_t fileTime) { return fileTime >= kMp4EpochTo1970; }
uint32_t ReportedToFileTime(uint32_t reported, int32_t minutesWest);

// duration * 1000 / timeScale, low 32 bits; timeScale must not be 0.
uint32_t DurationToMs(uint64_t duration, uint32_t timeScale);

}  // namespace zan
