// The JSON description of one file, schema version ZAN_JSON_SCHEMA (the
// schema is docs/zanmediainfo.schema.json): written from a Description,
// so it does not matter where the file's bytes came from.
//
// The text is written once into a small buffer on the stack, and copied
// into the caller's when it fits there; an object larger than that small
// buffer (a cover picture) is measured that way and then written straight
// into the caller's buffer. A buffer that is too small never receives a
// part of the object, and nothing is allocated for the text itself.
#pragma once

#include <cstddef>

#include "core/Description.h"
#include "core/JsonWriter.h"

namespace zan {

class DescriptionJson {
public:
    explicit DescriptionJson(const Description& description) : d_(description) {}

    // Length of the object in bytes (no terminator).
    size_t Measure() const;
    // Writes the object and a NUL when length + 1 <= capacity and returns
    // the length; otherwise writes nothing (a NUL at buffer[0] when
    // capacity is not 0) and returns the length needed.
    size_t Write(char* buffer, size_t capacity) const;

    // The stack buffer of Write: larger than nearly every object without a
    // picture (those of the test files take 0.5 to 2 KB).
    static constexpr size_t kScratchBytes = 4096;

private:
    void Object(JsonWriter& w) const;
    void Error(JsonWriter& w) const;
    void Streams(JsonWriter& w) const;
    void Stream(JsonWriter& w, uint32_t index, uint32_t infoCount, uint32_t formatCount) const;
    void StreamFacts(JsonWriter& w, uint32_t index) const;
    void Subtitles(JsonWriter& w) const;
    void Chapters(JsonWriter& w) const;
    void Tags(JsonWriter& w) const;
    void Capture(JsonWriter& w) const;
    void Attributes(JsonWriter& w) const;
    void Times(JsonWriter& w) const;
    void MissingComponents(JsonWriter& w) const;

    // A stored value as the JSON value of its type; false (nothing
    // written) when the key is not set.
    bool Value(JsonWriter& w, uint32_t key) const;
    // Key name and value, when the key is set.
    void Member(JsonWriter& w, const char* name, uint32_t key) const;
    const AttrValue* Find(uint32_t key) const;

    const Description& d_;
};

}  // namespace zan
