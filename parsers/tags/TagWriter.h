// Sets the tag keys of one file from the fields its tags hold, whatever
// the tag format: title 101, artist 102, genre 103, album 104, copyright
// 106, comment 107, the year of the date 109, and one cover picture (110,
// with its picture type in 111); and the facts of the keys from 300 on
// through FactRecorder: track and disc numbers and totals, album artist,
// composer, the date as stored, the comment, the encoder, compilation.
//
// A file may hold several tags (an ID3v2 tag at the start, APEv2 and ID3v1
// at the end): the richer format is read first, and a field keeps the
// first value it gets. Of several pictures the front cover is kept, else
// the first one.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/AttributeStore.h"
#include "formats/TagFields.h"

namespace zan {

class TagWriter {
public:
    // Which keys a field sets: the original tag keys and the facts, or the
    // facts only (for families that set the original keys by their own
    // rules and keep them as they were).
    enum class Keys { OriginalAndFacts, FactsOnly };

    explicit TagWriter(AttributeStore& store, Keys keys = Keys::OriginalAndFacts) : store_(store), keys_(keys) {}

    // Empty text (after blanks and NULs at its ends are dropped) sets nothing.
    void Set(TagField field, std::u16string_view text);
    void SetUtf8(TagField field, std::string_view text);
    // A field by the name that Vorbis comments, APEv2 items and CAF
    // information strings give it; names that are not read are ignored.
    void SetNamedUtf8(std::string_view name, std::string_view text);

    // Keeps the picture when it is the first one or the first front cover.
    void Picture(std::span<const uint8_t> bytes, uint32_t pictureType);
    // Whether a picture of this type would still be kept (so that a caller
    // reads the picture's bytes only then).
    bool WantsPicture(uint32_t pictureType) const;

private:
    bool SetFact(TagField field, std::u16string_view text);
    bool Taken(TagField field) const { return (taken_ & Bit(field)) != 0; }
    static uint32_t Bit(TagField field) { return 1u << static_cast<uint32_t>(field); }

    AttributeStore& store_;
    Keys keys_;
    uint32_t taken_ = 0;
    bool havePicture_ = false;
    bool haveFrontCover_ = false;
};

}  // namespace zan
