// The bit depth and colour of a visual sample entry, from its child boxes:
// the colour box ("colr") first, then what the codec's configuration
// record says ("hvcC", "av1C", "vpcC", and the sequence parameter set of
// "avcC" or "hvcC") where the colour box leaves a value unspecified.
#pragma once

#include <cstdint>

#include "formats/VideoConfigRecords.h"
#include "parsers/mp4/Mp4EntryBoxes.h"

namespace zan {

VideoCodingFacts ReadEntryVideoFacts(const Mp4EntryBoxes& children, uint32_t entryType);

}  // namespace zan
