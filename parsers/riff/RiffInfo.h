// The tags of a RIFF "INFO" list (formats/RiffInfo.h) as attributes: the
// text tags decoded from the ANSI code page, the raw ones as bytes, and the
// facts of a music library that some of them give (the comment, date,
// encoder, track and composer).
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/AttributeStore.h"
#include "formats/RiffInfo.h"
#include "io/ByteView.h"

namespace zan {

// Sets the attribute of one tag from the `got` bytes of its data, and its
// fact. A text tag without data sets nothing. Without `raw`, a raw tag
// gives its fact only.
void ApplyRiffInfoTag(const RiffInfoTag& tag, const uint8_t* data, size_t got, AttributeStore& attributes,
                      bool raw = true);

// Reads the text tags of an INFO list whose sub-chunks `list` holds (after
// the list type), as WAV files report them: the raw tags are not, but
// their facts are. Tags over maxTagSize bytes are passed over.
void ReadRiffInfoTexts(ByteView list, uint32_t maxTagSize, AttributeStore& attributes);

}  // namespace zan
