// Elementary video streams (code 529, beyond the original table): files
// that hold one video stream without a container of their own:
//
//   IVF        a 32-byte header (codec, picture size, time base, frame
//              count), then frames (IvfHeader.h); VP8, VP9, AV1 ...
//   Y4M        a line of parameters, then raw frames (Y4mHeader.h)
//   H.264 and HEVC byte streams: NAL units after start codes, described by
//              their first sequence parameter set (AnnexBStream.h)
//
// Durations come only from what the headers give (IVF's frame count and
// time base) or from counting frames where that is cheap: a Y4M file's
// frames all have one size, and a byte stream of at most kCountLimit bytes
// is walked whole; a larger one has no duration.
#pragma once

#include <string>
#include <vector>

#include "core/MediaParser.h"
#include "io/ByteView.h"

namespace zan {

class ElementaryVideoParser final : public MediaParser {
public:
    ElementaryVideoParser(SourceHandle* source, const char16_t* path);

    // Bytes read at the start to recognise the stream and find its set.
    static constexpr uint32_t kHeadBytes = 64 * 1024;
    // A byte stream or IVF file this small is walked to count its frames.
    static constexpr uint64_t kCountLimit = 1024 * 1024;

protected:
    uint32_t LoadFile() override;

private:
    uint32_t LoadIvf(ByteView& file, const std::vector<uint8_t>& head);
    uint32_t LoadY4m(ByteView& file, const std::vector<uint8_t>& head);
    uint32_t LoadAnnexB(ByteView& file, const std::vector<uint8_t>& head);
    void Publish(StreamRecord& video, uint64_t frames, bool counted);

    bool preferHevc_ = false;
};

// Content detector (ElementaryVideoDetector.cpp): 529 for an IVF or Y4M
// signature, or a byte stream whose first sequence parameter set reads.
MediaTypeCode DetectElementaryVideo(SourceHandle& src, const char16_t* path);

}  // namespace zan
