// WTV recordings (code 525). A WTV file is a small file system of 4 KiB
// sectors (WtvDirectory.h, WtvFile.h) whose files hold the recording: the
// "timeline" with the stream descriptions and the samples of every stream
// (WtvTimeline.h), the metadata (WtvMetadata.h) and a seek index whose
// last entry gives the duration. Only those three files are read, and of
// the timeline only its head.
#pragma once

#include "core/MediaParser.h"
#include "parsers/wtv/WtvMetadata.h"
#include "parsers/wtv/WtvTimeline.h"

namespace zan {

class WtvParser final : public MediaParser {
public:
    explicit WtvParser(SourceHandle* source);

protected:
    uint32_t LoadFile() override;

private:
    void AddStreams(const wtv::WtvTimeline& timeline);
    void SetTags(const wtv::Metadata& metadata);
};

// Content detector (WtvDetector.cpp): 525 for the WTV signature.
MediaTypeCode DetectWtv(SourceHandle& src, const char16_t* path);

}  // namespace zan
