// FLAC files: "fLaC", then metadata blocks (a byte of last-block flag and
// type, a 24-bit size, the payload), then the audio frames. STREAMINFO,
// which must come first, gives rate, channels, sample size and the sample
// count (the duration); VORBIS_COMMENT blocks the tags, PICTURE blocks the
// cover. An ID3v2 tag that some writers put before "fLaC" is read and
// stepped over.
#pragma once

#include <cstdint>
#include <optional>

#include "core/AudioFileParser.h"
#include "io/ByteView.h"
#include "parsers/tags/TagWriter.h"

namespace zan {

class FlacParser final : public AudioFileParser {
public:
    explicit FlacParser(SourceHandle* source);

    // Metadata blocks looked at before the walk gives up on finding the
    // last one (real files have a handful, padding included).
    static constexpr uint32_t kMaxBlocks = 1024;

    // The offset of "fLaC" after leading ID3v2 tags; nullopt for other files.
    static std::optional<uint64_t> FindStreamMarker(ByteView& file, TagWriter* tags);

protected:
    uint32_t LoadFile() override;

private:
    void ReadPicture(ByteView& block, TagWriter& tags);
};

// Content detector (FlacDetector.cpp): MediaFlac for "fLaC" at the start or after ID3v2 tags.
MediaTypeCode DetectFlac(SourceHandle& src, const char16_t* path);

}  // namespace zan
