// ASF files: WMV, WMA and ASF. Load walks the objects of the Header Object
// and the top-level objects after it (the Data Object is skipped by its
// size; an index object ends the walk), runs the ID3v2 tag component on
// the file, and reports media type 514 (video), 3 (audio only) or, with
// the "Wmv3D" switch, 2050 for stereoscopic video. A video stream whose
// frame rate the header does not state gets it from the presentation
// times in the first packets of the Data Object (see AsfPackets.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/ID3TagStep.h"
#include "core/MediaParser.h"
#include "parsers/asf/AsfMusicTags.h"
#include "parsers/asf/AsfObjects.h"
#include "parsers/asf/AsfStereo.h"
#include "parsers/asf/AsfStreams.h"

namespace zan {

class AsfParser final : public MediaParser {
public:
    AsfParser(SourceHandle* source, const char16_t* path);

    // Paths of this many units or more are not handed to the tag component.
    static constexpr size_t kMaxTagPathUnits = 1023;

    const asf::StereoState& Stereo() const { return stereo_; }

protected:
    uint32_t LoadFile() override;

private:
    asf::Step VisitObject(const asf::Object& object, ByteView& body);
    void ReadHeaderExtension(ByteView& body);
    void ReadContentDescription(ByteView& body);
    void ReadExtendedContentDescription(ByteView& body);
    void ReadMetadata(ByteView& body);
    void RunTagStep();
    void ReportOutcome();

    std::u16string path_;
    // The Data Object's body, for the frame rates the header may not give.
    std::optional<ByteView> dataBody_;
    asf::AsfStreams streams_;
    asf::StereoState stereo_;
    asf::AsfMusicTags musicTags_{attributes};
    platform::ID3TagComponent tagComponent_;
};

// Content detector (AsfDetector.cpp): 514, 3 or 2050 by the header's streams.
MediaTypeCode DetectAsf(SourceHandle& src, const char16_t* path);

}  // namespace zan
