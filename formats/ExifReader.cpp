/*
 * Extracts camera, date, orientation and position facts from Exif data. ReadExifFacts reads IFD0
 * and follows its pointers to the Exif and GPS directories, while ReadExifDirectory applies the
 * same helpers to a structure that holds one directory alone. FindJpegExif and SkipExifPrefix
 * produce the view these two take. Within ReadExifFacts, IFD0 must be read before the Exif IFD,
 * because both may set the original date and the later one replaces the earlier.
 */
#include "formats/ExifReader.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "formats/JpegMarkers.h"
#include "formats/TiffStructure.h"

namespace zan {
namespace {

constexpr uint16_t kMake = 0x010F;
constexpr uint16_t kModel = 0x0110;
constexpr uint16_t kOrientation = 0x0112;
constexpr uint16_t kExifIfd = 0x8769;
constexpr uint16_t kGpsIfd = 0x8825;
constexpr uint16_t kDateTimeOriginal = 0x9003;
constexpr uint16_t kOffsetTimeOriginal = 0x9011;
constexpr uint16_t kGpsLatitudeRef = 1;
constexpr uint16_t kGpsLatitude = 2;
constexpr uint16_t kGpsLongitudeRef = 3;
constexpr uint16_t kGpsLongitude = 4;
constexpr uint16_t kGpsAltitudeRef = 5;
constexpr uint16_t kGpsAltitude = 6;

// The text of an ASCII (or UNDEFINED) entry up to its first NUL.
std::string Text(TiffStructure& tiff, const std::vector<TiffEntry>& ifd, uint16_t tag) {
    const TiffEntry* e = tiff.Find(ifd, tag);
    // An entry of another type gives the same empty string as a missing one, so callers need to
    // test only for empty text.
    if (e == nullptr || (e->type != TiffStructure::kAscii && e->type != TiffStructure::kUndefined)) return {};
    const std::vector<uint8_t> bytes = tiff.ValueBytes(*e, kMaxExifText);
    std::string text(bytes.begin(), bytes.end());
    const size_t nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    return text;
}

// The IFD a pointer entry names; empty when there is none or it is damaged.
std::vector<TiffEntry> PointedIfd(TiffStructure& tiff, const std::vector<TiffEntry>& ifd, uint16_t tag) {
    std::vector<TiffEntry> entries;
    const TiffEntry* pointer = tiff.Find(ifd, tag);
    uint64_t offset = 0, next = 0;
    // Without a usable pointer the list stays empty; the readers then find no tags in it and leave
    // the facts as they are.
    if (pointer != nullptr && tiff.FirstUnsigned(*pointer, &offset)) tiff.ReadIfd(offset, &entries, &next);
    return entries;
}

// Degrees from degrees, minutes and seconds, signed by the reference
// letter ("S" and "W" negative); false without a usable value.
bool Coordinate(TiffStructure& tiff, const std::vector<TiffEntry>& gps, uint16_t valueTag, uint16_t refTag,
                char negative, double limit, double* degrees) {
    const TiffEntry* e = tiff.Find(gps, valueTag);
    double dms[3] = {0, 0, 0};
    if (e == nullptr || !tiff.Rationals(*e, dms, 3)) return false;
    const std::string ref = Text(tiff, gps, refTag);
    // 48 degrees, 51 minutes and 30 seconds give 48 + 0.85 + 0.00833 = 48.85833.
    double value = dms[0] + dms[1] / 60.0 + dms[2] / 3600.0;
    // The limit is tested before the reference letter is applied, so 95 degrees south is refused
    // just like 95 north.
    if (!std::isfinite(value) || value > limit) return false;
    // Either case of the letter negates; a missing or different one leaves the value as it is.
    if (!ref.empty() && (ref[0] == negative || ref[0] == negative + ('a' - 'A'))) value = -value;
    *degrees = value;
    return true;
}

void ReadGps(TiffStructure& tiff, const std::vector<TiffEntry>& gps, ExifFacts* facts) {
    double latitude = 0, longitude = 0;
    // Both coordinates are needed. If one fails nothing is stored, and the altitude is not read
    // either.
    if (!Coordinate(tiff, gps, kGpsLatitude, kGpsLatitudeRef, 'S', 90.0, &latitude) ||
        !Coordinate(tiff, gps, kGpsLongitude, kGpsLongitudeRef, 'W', 180.0, &longitude)) {
        return;
    }
    facts->hasPosition = true;
    facts->latitude = latitude;
    facts->longitude = longitude;
    const TiffEntry* altitude = tiff.Find(gps, kGpsAltitude);
    double metres = 0;
    if (altitude != nullptr && tiff.Rationals(*altitude, &metres, 1) && std::isfinite(metres)) {
        const TiffEntry* ref = tiff.Find(gps, kGpsAltitudeRef);
        uint64_t below = 0;
        if (ref != nullptr && tiff.FirstUnsigned(*ref, &below) && below == 1) metres = -metres;
        facts->hasAltitude = true;
        facts->altitude = metres;
    }
}

// Assigns make, model and date even when their tags are missing, so earlier values in facts are
// lost. An invalid orientation, in contrast, leaves the old one.
void ReadIfd0(TiffStructure& tiff, const std::vector<TiffEntry>& ifd0, ExifFacts* facts) {
    facts->make = Text(tiff, ifd0, kMake);
    facts->model = Text(tiff, ifd0, kModel);
    uint64_t orientation = 0;
    const TiffEntry* o = tiff.Find(ifd0, kOrientation);
    // The range is checked on the 64-bit value, before the cast could cut a large number down to a
    // valid-looking one.
    if (o != nullptr && tiff.FirstUnsigned(*o, &orientation) && orientation >= 1 && orientation <= 8) {
        facts->orientation = static_cast<uint32_t>(orientation);
    }
    // Some camera raw files keep the original date in IFD0 itself.
    facts->dateTimeOriginal = Text(tiff, ifd0, kDateTimeOriginal);
}

// The Exif IFD's date wins over one in IFD0.
void ReadExifIfd(TiffStructure& tiff, const std::vector<TiffEntry>& exif, ExifFacts* facts) {
    const std::string date = Text(tiff, exif, kDateTimeOriginal);
    if (!date.empty()) facts->dateTimeOriginal = date;
    const std::string offset = Text(tiff, exif, kOffsetTimeOriginal);
    if (!offset.empty()) facts->offsetTimeOriginal = offset;
}

}  // namespace

bool ExifFacts::Empty() const {
    // An offset alone does not count as a fact. Altitude needs no test, as ReadGps sets it only
    // together with a position.
    return make.empty() && model.empty() && dateTimeOriginal.empty() && orientation == 0 && !hasPosition;
}

bool ReadExifDirectory(ByteView view, ExifDirectory directory, ExifFacts* facts) {
    TiffStructure tiff(view);
    if (!tiff.ReadCameraHeader()) return false;
    std::vector<TiffEntry> ifd;
    uint64_t next = 0;
    // A TIFF header was found, so the answer is true even though the directory yields nothing.
    if (!tiff.ReadIfd(tiff.FirstIfd(), &ifd, &next)) return true;
    switch (directory) {
        case ExifDirectory::Ifd0: {
            // Filled separately because ReadIfd0 would overwrite what earlier calls stored with
            // empty strings. Only values that were found are copied, so where two directories both
            // hold a date, the one read last stays.
            ExifFacts own;
            ReadIfd0(tiff, ifd, &own);
            if (!own.make.empty()) facts->make = own.make;
            if (!own.model.empty()) facts->model = own.model;
            if (own.orientation != 0) facts->orientation = own.orientation;
            if (!own.dateTimeOriginal.empty()) facts->dateTimeOriginal = own.dateTimeOriginal;
            break;
        }
        case ExifDirectory::Exif: ReadExifIfd(tiff, ifd, facts); break;
        case ExifDirectory::Gps: ReadGps(tiff, ifd, facts); break;
    }
    return true;
}

bool ReadExifFacts(ByteView view, ExifFacts* facts) {
    TiffStructure tiff(view);
    if (!tiff.ReadCameraHeader()) return false;
    std::vector<TiffEntry> ifd0;
    uint64_t next = 0;
    if (!tiff.ReadIfd(tiff.FirstIfd(), &ifd0, &next)) return true;
    ReadIfd0(tiff, ifd0, facts);
    ReadExifIfd(tiff, PointedIfd(tiff, ifd0, kExifIfd), facts);
    ReadGps(tiff, PointedIfd(tiff, ifd0, kGpsIfd), facts);
    return true;
}

std::optional<ByteView> FindJpegExif(ByteView file) {
    JpegMarkerWalk walk(file);
    JpegSegment segment;
    while (walk.Next(&segment)) {
        if (segment.marker != kJpegApp1) continue;
        ByteView payload = walk.Payload(segment);
        uint8_t id[6];
        // APP1 also carries other data, such as XMP, so a segment without this identifier does not
        // end the search.
        if (payload.Read(id, sizeof id) && std::memcmp(id, "Exif\0\0", 6) == 0) return payload.Rest();
    }
    return std::nullopt;
}

ByteView SkipExifPrefix(ByteView block) {
    // Reading moves the view along, so the prefix is tried on a copy and block can be returned
    // whole when there is none.
    ByteView v = block;
    uint8_t id[6];
    if (v.Read(id, sizeof id) && std::memcmp(id, "Exif\0\0", 6) == 0) return v.Rest();
    return block;
}

}  // namespace zan
