// The facts a photo's Exif data holds about when, with what and where it
// was taken, and which way up it stands.
//
// Exif data is a TIFF structure (see TiffStructure.h). Its IFD0 holds the
// camera's Make (010F) and Model (0110) and the Orientation (0112), and
// points at two more directories: the Exif IFD (8769), with
// DateTimeOriginal (9003, "YYYY:MM:DD HH:MM:SS") and OffsetTimeOriginal
// (9011, "+02:00"), and the GPS IFD (8825), with GPSLatitudeRef (1, "N"
// or "S"), GPSLatitude (2), GPSLongitudeRef (3, "E" or "W"),
// GPSLongitude (4), each three RATIONALs of degrees, minutes and seconds,
// GPSAltitudeRef (5, BYTE: 1 below sea level) and GPSAltitude (6, a
// RATIONAL of metres).
//
// Where the structure sits depends on the file: an APP1 segment
// "Exif\0\0" of a JPEG file (FindJpegExif), the whole of a TIFF or of a
// TIFF-based camera raw file, a PNG eXIf chunk, a WebP EXIF chunk, the
// Exif item of a HEIF file, a JPEG XL Exif box.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/ByteView.h"

namespace zan {

struct ExifFacts {
    // ASCII as stored, without the terminating NUL (some cameras write
    // UTF-8 or Latin-1 there).
    std::string make;
    std::string model;
    std::string dateTimeOriginal;
    std::string offsetTimeOriginal;
    // 1 to 8; 0 when the data holds no valid orientation.
    uint32_t orientation = 0;
    // Degrees north and east (south and west negative); metres above sea
    // level.
    bool hasPosition = false;
    double latitude = 0;
    double longitude = 0;
    bool hasAltitude = false;
    double altitude = 0;

    bool Empty() const;
};

// Reads the facts of the TIFF structure that starts the view. Directories
// and values that are damaged or outside the view are passed over; false
// when the view starts with no TIFF header at all. Reads IFD0, the Exif
// IFD and the GPS IFD, at most 1024 entries each, and at most kMaxText
// bytes of each text.
bool ReadExifFacts(ByteView tiff, ExifFacts* facts);

// Some files keep the three directories apart, each as the first IFD of a
// TIFF structure of its own (CR3 camera files: CMT1 IFD0, CMT2 the Exif
// IFD, CMT4 the GPS IFD). Reads the first IFD of the structure as the
// directory named, adding its facts; false without a TIFF header.
enum class ExifDirectory { Ifd0, Exif, Gps };
bool ReadExifDirectory(ByteView tiff, ExifDirectory directory, ExifFacts* facts);

// Longest text kept from a tag.
inline constexpr size_t kMaxExifText = 256;

// The TIFF structure of the first APP1 "Exif\0\0" segment of a JPEG file,
// the segment's payload after those six bytes; none without one.
std::optional<ByteView> FindJpegExif(ByteView file);

// The TIFF structure of an Exif block that may begin with "Exif\0\0"
// (WebP EXIF chunks are written both ways): the view itself, or what
// follows those six bytes.
ByteView SkipExifPrefix(ByteView block);

}  // namespace zan
