// The library's JSON description of one file (zan_DescribeJson), and the
// two facts the command reads back out of it: why a file was not described
// and in what words.
#pragma once

#include <string>
#include <string_view>

#include "zanMediaInfo.h"

namespace zmi {

struct Description {
    int code = 0;
    std::string json;     // the object, without a newline
    std::string reason;   // of its "error" member; empty when the file was described
    std::string message;  // the error's message
    bool looksLike = false;  // not recognised by name, but the content check names a type
};

// Safe to call for different files on different threads at once.
Description DescribeFile(const std::u16string& path);
// The same for a reader (zan_DescribeJsonFromReader).
Description DescribeReader(const ZanReader* reader);

// A description from a line the library wrote earlier, with its code.
Description DescriptionOfLine(int code, std::string json);

// The "reason" and "message" of the object's "error" member, when it has one.
bool ReadError(std::string_view json, std::string* reason, std::string* message);

// True for the reasons that mean the file could not be opened at all.
bool IsOpenFailure(std::string_view reason);

}  // namespace zmi
