// The road of zan_DescribeJson: open the path (knowing why when it cannot
// be opened), take what the file itself tells (size, modification time),
// describe what it holds as zan_GetMediaInfo would, and write the JSON.
//
// Opening the path is the only part that knows about paths: what follows
// works on the opened source and ends in a Description (core/Description.h),
// from which the JSON is written.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zan {

// Writes the JSON description of the file at path (null: none given) into
// buffer when it fits in capacity bytes with its NUL, else nothing (see
// DescriptionJson::Write). Returns the length of the JSON text; *code
// receives what zan_GetMediaInfo returns for the file.
size_t DescribePathJson(const char16_t* path, char* buffer, size_t capacity, int* code);

// The descriptions of the paths of a list (NUL-terminated paths, ended by
// an empty one) as JSON lines, as many whole lines as fit with a final NUL
// (see zan_DescribeJsonList). Returns how many; *length the bytes written,
// or the first line's length when none fits.
uint32_t DescribePathListJson(const char16_t* paths, char* buffer, size_t capacity, size_t* length, int32_t* codes);

}  // namespace zan
