// AMR and AMR-WB in the storage format of RFC 4867 section 5: a magic line,
// for the multichannel variants a channel description, then speech frames
// that each start with a one-byte header. The first frame's type is taken
// as the mode of the whole file; the duration is estimated from the file
// size at that mode's frame size and 50 frames per second.
//
// The class holds at most one stream: its stream slots see a single
// record, and asking for the record before Load made it gives
// ZAN_E_POINTER.
#pragma once

#include "core/MediaParser.h"

namespace zan {

class AmrParser final : public MediaParser {
public:
    explicit AmrParser(SourceHandle* source);

    uint32_t ZAN_STDCALL GetStreamInfo(uint32_t index, ZanStreamInfo* out) override;
    uint32_t ZAN_STDCALL GetStreamFormat(uint32_t index, ZanStreamFormat* out) override;

    // The longest magic line, "#!AMR-WB_MC1.0\n".
    static constexpr uint32_t kMagicBytes = 15;

protected:
    uint32_t LoadFile() override;
};

// Index of the magic line that starts bytes (0 "#!AMR\n", 1 "#!AMR-WB\n",
// 2 "#!AMR_MC1.0\n", 3 "#!AMR-WB_MC1.0\n", tested in that order), -1 when
// none does.
int AmrMagicIndex(const uint8_t* bytes, size_t size);

// Content detector (AmrDetector.cpp): 11 for a magic line at the start.
MediaTypeCode DetectAmr(SourceHandle& src, const char16_t* path);

}  // namespace zan
