#include "parsers/mp4/Mp4Headers.h"

#include "core/ReportedTime.h"
#include "io/Readers.h"

namespace zan {

// Movie header, version 0: version/flags (4), creation (4), modification (4),
// time scale (4), duration (4), then 80 bytes of rate, volume, reserved,
// matrix, pre-defined and next track id. Version 1 widens creation,
// modification and duration to 8 bytes each.
size_t MovieHeaderBytes(uint8_t version) { return version == 1 ? 112 : 100; }

// Track header, version 0: version/flags, creation, modification, track id,
// reserved, duration (4 each), reserved (8), layer, alternate group,
// volume, reserved (2 each), matrix (36), width, height (4 each).
// Version 1 widens creation, modification and duration.
size_t TrackHeaderBytes(uint8_t version) { return version == 1 ? 96 : 84; }

// Media header, version 0: version/flags, creation, modification, time
// scale, duration (4 each), language (2) and quality (2).
size_t MediaHeaderBytes(uint8_t version) { return version == 1 ? 36 : 24; }

bool DecodeMovieHeader(const uint8_t* p, size_t size, MovieHeader* out) {
    if (size < 1 || size < MovieHeaderBytes(p[0])) return false;
    out->version = p[0];
    out->creationTimeOffset = 4;
    if (p[0] == 1) {
        out->creationTime = LoadBE64(p + 4);
        out->modificationTime = LoadBE64(p + 12);
        out->timeScale = LoadBE32(p + 20);
        out->duration = LoadBE64(p + 24);
    } else {
        out->creationTime = LoadBE32(p + 4);
        out->modificationTime = LoadBE32(p + 8);
        out->timeScale = LoadBE32(p + 12);
        out->duration = LoadBE32(p + 16);
    }
    return true;
}

bool DecodeTrackHeader(const uint8_t* p, size_t size, TrackHeader* out) {
    if (size < 1 || size < TrackHeaderBytes(p[0])) return false;
    const size_t shift = p[0] == 1 ? 12 : 0;
    out->flags = LoadBE32(p) & 0xFFFFFFu;
    // The track ID follows the creation and modification times.
    out->trackId = LoadBE32(p + 12 + (p[0] == 1 ? 8 : 0));
    out->volumeWord = LoadBE32(p + 36 + shift);
    // The matrix is {a b u, c d v, x y w}, stored row by row from offset 40.
    out->matrix[0] = static_cast<int32_t>(LoadBE32(p + 40 + shift));
    out->matrix[1] = static_cast<int32_t>(LoadBE32(p + 44 + shift));
    out->matrix[2] = static_cast<int32_t>(LoadBE32(p + 52 + shift));
    out->matrix[3] = static_cast<int32_t>(LoadBE32(p + 56 + shift));
    out->width = LoadBE32(p + 76 + shift);
    out->height = LoadBE32(p + 80 + shift);
    return true;
}

bool DecodeMediaHeader(const uint8_t* p, size_t size, MediaHeader* out) {
    if (size < 1 || size < MediaHeaderBytes(p[0])) return false;
    if (p[0] == 1) {
        out->timeScale = LoadBE32(p + 20);
        out->duration = LoadBE64(p + 24);
        out->language = LoadBE16(p + 32);
    } else {
        out->timeScale = LoadBE32(p + 12);
        out->duration = LoadBE32(p + 16);
        out->language = LoadBE16(p + 20);
    }
    return true;
}

// A quarter turn keeps the picture's axes on the display's: either b and c
// are 0 (0 or 180 degrees, a and d of one sign), or a and d are (90 or 270,
// b and c of opposite signs). With y pointing down the display, b > 0 and
// c < 0 turn the picture clockwise.
uint32_t RotationFromMatrix(const int32_t (&m)[4]) {
    const int32_t a = m[0], b = m[1], c = m[2], d = m[3];
    if (b == 0 && c == 0) return a < 0 && d < 0 ? 180 : 0;
    if (a == 0 && d == 0) {
        if (b > 0 && c < 0) return 90;
        if (b < 0 && c > 0) return 270;
    }
    return 0;
}

bool UnpackLanguage(uint16_t packed, char (&letters)[3]) {
    if (packed < 0x400 || (packed & 0x8000) != 0) return false;
    for (int i = 0; i < 3; ++i) {
        const unsigned code = (packed >> (10 - 5 * i)) & 0x1F;
        if (code < 1 || code > 26) return false;
        letters[i] = static_cast<char>('a' + code - 1);
    }
    return true;
}

// Handler: version/flags (4), pre-defined (QuickTime: component type) (4),
// handler type (4), reserved (12), name.
HandlerInfo DecodeHandler(const uint8_t* p, size_t size, uint64_t boxNameBytes) {
    HandlerInfo info;
    if (size < 12) return info;
    info.type = LoadBE32(p + 8);
    if (size <= 24 || boxNameBytes == 0) return info;
    const size_t available = size - 24 < boxNameBytes ? size - 24 : static_cast<size_t>(boxNameBytes);
    const uint8_t* name = p + 24;
    const uint64_t count = name[0];
    size_t begin;
    size_t length;
    if (boxNameBytes == count + 1 || boxNameBytes == count + 2) {
        begin = 1;
        length = static_cast<size_t>(count);
        if (length > available - 1) length = available - 1;
    } else {
        begin = 0;
        length = available;
    }
    if (length > kMaxHandlerName) length = kMaxHandlerName;
    size_t n = 0;
    while (n < length && name[begin + n] != 0) ++n;
    info.name.assign(reinterpret_cast<const char*>(name + begin), n);
    return info;
}

// Only the low 32 bits of the difference count: the reported value is
// taken modulo 2^32.
uint32_t FileTimeToReported(uint64_t fileTime, int32_t minutesWest) {
    return UnixTimeToReported(static_cast<int64_t>(static_cast<uint32_t>(fileTime) - kMp4EpochTo1970), minutesWest);
}

uint32_t ReportedToFileTime(uint32_t reported, int32_t minutesWest) {
    return ReportedToUnixTime(reported, minutesWest) + kMp4EpochTo1970;
}

uint32_t DurationToMs(uint64_t duration, uint32_t timeScale) {
    // Split so that duration * 1000 cannot overflow; the low 32 bits of the
    // result are those of the exact quotient.
    const uint64_t whole = duration / timeScale;
    const uint64_t rest = duration % timeScale;
    return static_cast<uint32_t>(whole * 1000 + rest * 1000 / timeScale);
}

}  // namespace zan
