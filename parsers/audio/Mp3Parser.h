// MPEG audio elementary streams (MPEG-1, MPEG-2 and MPEG-2.5, Layers I to
// III): ID3v2 tags at the front and an ID3v1 tag at the end, then the first
// frame, confirmed by the frames that follow it, each where the one before
// ends and with the same version, layer, rate and channel mode. The
// stream description comes from that header; bit rate and duration from a
// Xing or VBRI header in the first frame, or from the audio size at the
// header's constant bit rate.
//
// The class holds at most one stream, so its stream slots see a single
// record: count 0 or 1, index 0 only.
#pragma once

#include <string>

#include "core/ID3TagStep.h"
#include "core/MediaParser.h"
#include "io/ByteView.h"

namespace zan {

class Mp3Parser final : public MediaParser {
public:
    Mp3Parser(SourceHandle* source, const char16_t* path);

    // The frame search reads at most this many bytes from the start of the audio.
    static constexpr uint32_t kWindowSize = 512000;
    // Paths are copied up to this many UTF-16 units.
    static constexpr size_t kMaxPath = 1023;

    // File offset of the first frame found (after the tags).
    uint64_t AudioStart() const { return audioStart; }
    // The confirmed frame header, as a big-endian value.
    uint32_t LastHeader() const { return lastHeader; }

protected:
    uint32_t LoadFile() override;

private:
    // ID3v2 tags from the start of the file; false when a tag body runs past
    // the end of the file.
    bool ReadId3v2Tags();
    bool ReadId3v1Tag();
    void ReadTrailingFacts();
    void ReadCoverOfLaterTags();
    // Finds, confirms and checks the first frame in the window read at
    // audioStart; moves audioStart to the first frame of the chain.
    bool FindFirstFrame();
    void Describe(bool hasId3v1);
    static bool IsExecutable(ByteView file);

    uint32_t lastHeader = 0;
    uint64_t audioStart = 0;
    uint64_t firstTagEnd = 0;  // end of the first ID3v2 tag, 0 without one
    std::u16string path;
    platform::ID3TagComponent tagComponent;
};

// Content detector (MpegAudioDetector.cpp): 9 for Layer III frames, 2 for
// Layers I and II.
MediaTypeCode DetectMpegAudio(SourceHandle& src, const char16_t* path);

}  // namespace zan
