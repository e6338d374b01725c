// What the command learns about one file, copied out of the information
// object so that the object can be released on the worker thread, and the
// writers that print it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "zanMediaInfo.h"

namespace zmi {

struct StreamReport {
    uint32_t kind = 0;
    std::u16string codecName;  // StreamInfo.codecName
    bool hasFormat = false;    // a StreamFormat exists for this index
    uint32_t codecId = 0;      // StreamFormat.codecId
    std::u16string codecIdName;  // GetCodecName(codecId), empty when it has none
    ZanFormatBlock format{};   // from StreamFormat, else from StreamInfo
};

struct AttributeReport {
    uint32_t key = 0;
    uint32_t type = 0;
    uint32_t size = 0;             // as GetItem reports it
    uint8_t fixed[16] = {};        // types 1 to 6: the value's bytes
    std::u16string text;           // type 7
    std::vector<uint8_t> blobHead; // type 8: at most the first 16 bytes
};

struct FileReport {
    std::string display;
    int code = 0;
    std::string reason;         // the library's failure reason ("not_found"); empty when described
    std::string error;          // nonempty: the one-line message for stderr
    bool checkOnly = false;
    bool fromWalk = false;      // found in a folder with -r, not named
    bool hasObject = false;     // an information object was handed back
    uint32_t durationMs = 0;
    std::vector<StreamReport> streams;
    std::vector<AttributeReport> attributes;
    std::string json;           // --json: the library's object
    bool looksLike = false;     // not recognised by name; the content looks like a known type
    bool reused = false;        // --json: the line of an earlier run, for a file unchanged since

    // Not recognised by its name (and only then by nothing at all).
    bool NotRecognised() const { return reason == "not_recognised"; }
    // Recognised by its name, yet no parser read it.
    bool Unreadable() const { return reason == "unreadable" || reason == "component_missing"; }
};

constexpr size_t kBlobHeadBytes = 16;
// The original catalogue lies below this key; the facts beyond it are
// probed by their own lists (see Examine.cpp).
constexpr uint32_t kLastProbedKey = 255;

// Names from the public header's lists.
const char* MediaTypeName(int code);          // "unknown" for a code not listed
std::string AttributeKeyName(uint32_t key);   // "key N" for a key not listed
const char* StreamKindName(uint32_t kind);    // "audio", "video" or "unknown"

// The text report of one file (stdout), nothing for a failed file.
std::string FormatText(const FileReport& report);
// --check --json: the path, code and type name as one JSON object and a newline.
std::string FormatCheckJson(const FileReport& report);
// The stderr line for a failed file.
std::string FormatError(const FileReport& report);

}  // namespace zmi
