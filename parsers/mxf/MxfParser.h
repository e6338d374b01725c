// MXF files (code 527, beyond the original table): the header partition at
// the start of the file (after a run-in of at most 64 KiB) holds the header
// metadata (MxfMetadata.h) that describes the packages, tracks and essence;
// MxfStreams.h turns it into stream records. Only when the header's
// metadata is open or incomplete, or gives no stream or no duration, the
// footer partition is read too (found through the header's footer offset,
// else through the random index pack at the end of the file): its own
// header metadata when it has some, and the durations of its index table
// segments. The essence itself is never read.
#pragma once

#include <optional>

#include "core/MediaParser.h"
#include "parsers/mxf/MxfPartition.h"
#include "parsers/mxf/MxfStreams.h"

namespace zan {

class MxfParser final : public MediaParser {
public:
    explicit MxfParser(SourceHandle* source);

protected:
    uint32_t LoadFile() override;

private:
    std::optional<mxf::Partition> FindFooter(ByteView& file, const mxf::Partition& header, uint64_t runIn);
    std::optional<uint64_t> IndexDurationMs(ByteView& file, const mxf::Partition& footer);
    void Publish(const mxf::Description& description);
};

// Content detector (MxfDetector.cpp): 527 for a header partition pack at
// the start of the file or after a run-in.
MediaTypeCode DetectMxf(SourceHandle& src, const char16_t* path);

}  // namespace zan
