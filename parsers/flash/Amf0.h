// AMF0, the value encoding of FLV script tags. A script tag holds a name
// (a string value, "onMetaData" for the metadata) and one value, normally
// an ECMA array of named values. Every value starts with a type byte:
//    0 number (8-byte big-endian double)   1 boolean (1 byte)
//    2 string (16-bit length, bytes)       3 object (named values, end marker)
//    5 null, 6 undefined, 13 unsupported (no bytes)
//    7 reference (16-bit index)            8 ECMA array (32-bit count, named values, end marker)
//   10 strict array (32-bit count, values) 11 date (double, 16-bit time zone)
//   12 long string, 15 XML document (32-bit length, bytes)
//   16 typed object (class name as a string, then as an object)
// Named values are a 16-bit key length, the key and a value; the end
// marker is an empty key followed by type 9. Types 4, 14 and 17 (movie
// clip, record set, switch to AMF3) cannot be stepped over.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "formats/TagFields.h"
#include "io/ByteView.h"

namespace zan::flv {

// Values of the onMetaData array that describe the file. A key whose value
// is not a number counts as present with the value 0.
struct Metadata {
    bool seen = false;       // the tag was onMetaData
    bool hasDuration = false;
    bool hasVideoKeys = false;  // width, height, videodatarate, framerate
    bool hasAudioKeys = false;  // audiocodecid, audiosamplerate, ...
    bool announcesVideo = false;  // any video key, videocodecid included
    double duration = 0;    // seconds
    double width = 0;
    double height = 0;
    double videoDataRate = 0;  // kilobits per second
    double frameRate = 0;
    bool hasAudioDataRate = false;
    double audioDataRate = 0;  // kilobits per second
    // Text values (strings) of the descriptive keys, by the attribute key
    // they go to, in file order; UTF-8 as stored, at most kMaxAmfText bytes.
    std::vector<std::pair<uint32_t, std::string>> text;
    // Text values of the keys that name a fact of a music library by the
    // common tag names ("encoder", "date", "comment", "album_artist",
    // "composer", "track" ...), in file order, as stored.
    std::vector<std::pair<TagField, std::string>> facts;
};

// Bytes of one text value kept.
inline constexpr size_t kMaxAmfText = 4096;
// Text values kept of each list.
inline constexpr size_t kMaxAmfFacts = 256;

// Nested values deeper than this end the reading.
inline constexpr int kMaxAmfDepth = 64;

// Steps over one value whose type byte has been read, through the view.
// False when the value cannot be stepped over (an unknown type, nesting
// too deep, the view ends first).
bool SkipAmfValue(ByteView& v, uint8_t type, int depth);

// Reads a script tag's body. Reading ends at the end marker of the array,
// the end of the view (the tag) or the first value that cannot be stepped
// over; what was read before stays. The ECMA array's count is not trusted:
// writers leave it 0 or wrong.
Metadata ReadScriptTag(ByteView& tag);

}  // namespace zan::flv
