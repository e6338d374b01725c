// The tag component step of the MPEG audio and ASF parsers: the texts and
// the picture the ID3v2 tag component (platform/ID3TagComponent.h) reads
// from a file, copied into the parser's attributes.
#pragma once

#include <string_view>

#include "core/AttributeStore.h"
#include "platform/ID3TagComponent.h"

namespace zan {

// Which texts of the component replace those the parser already set.
enum class TextPolicy {
    Every,         // every text the component returns, empty ones too
    NonEmptyOnly,  // an empty text leaves the parser's own
};

// Loads the component when needed, opens path and copies its eight texts
// into attributes 101, 104, 102, 103, 107, 106, 108 and 109 and its picture
// into 110 (bytes) and 111 (out-value). A missing component, or a file it
// cannot read, leaves the store as it was; so does a text the component
// lacks. A component of the second version of the contract also gives the
// music library's tags, recorded as the facts of the keys from 300 on
// (track and disc numbers and totals, album artist, composer, the date as
// stored, the encoder, compilation); the comment text becomes the comment
// fact too.
void RunID3PlugInStep(platform::ID3TagComponent& component, std::u16string_view path, AttributeStore& store,
                      TextPolicy policy = TextPolicy::Every);
// The same, the component reading through reader (the parser's own source,
// io/SourceReader.h); a component that predates readers reads the file at
// filePath instead, and with no file path (a host's reader) nothing.
void RunID3PlugInStep(platform::ID3TagComponent& component, const ZanReader* reader, std::u16string_view filePath,
                      AttributeStore& store, TextPolicy policy = TextPolicy::Every);

}  // namespace zan
