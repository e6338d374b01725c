// FLV: a 9-byte file header ("FLV", version, flags, body offset), then
// tags, each preceded by the 32-bit size of the tag before it:
//   type (1: 8 audio, 9 video, 18 script), data size (3),
//   timestamp (3, milliseconds), timestamp extension (1, bits 31-24),
//   stream ID (3, always 0), then the data.
// The first audio tag gives the audio stream, the first video tag with a
// readable picture header the video stream, the onMetaData script tag the
// duration, frame rate and bit rate. The walk stops as soon as those are
// known; only without metadata does it run to the last tag, whose
// timestamp is then the duration. It reads tag headers and the first bytes
// of the tags it looks into, nothing else.
#pragma once

#include "core/MediaParser.h"
#include "io/ByteView.h"
#include "parsers/flash/Amf0.h"

namespace zan {

class FlvParser final : public MediaParser {
public:
    explicit FlvParser(SourceHandle* source);

    // Video or audio tags whose headers were read without giving a stream
    // before the parser stops trying to read them.
    static constexpr uint32_t kMaxHeaderTries = 32;
    // Tags walked at most: six hours of 60 fps video with 48 kHz AAC is
    // 2.3 million; a file of empty 15-byte tags ends here instead of
    // taking tens of seconds.
    static constexpr uint32_t kMaxTags = 4 * 1024 * 1024;

protected:
    uint32_t LoadFile() override;

private:
    bool WalkDone() const;
    void OnAudioTag(ByteView& tag);
    void OnVideoTag(ByteView& tag);
    void OnScriptTag(ByteView& tag);
    void NoteVideoFrame(ByteView tag, uint32_t timestamp);
    void ApplyTimestampFrameRate();
    void ApplyAudioBitRate();
    void ApplyMetadataText(const flv::Metadata& m);
    // The first video record, made when there is none yet.
    StreamRecord& VideoRecord();

    bool videoFound = false;
    bool audioFound = false;
    bool metadataSeen = false;
    bool durationFromMetadata = false;
    // What the file header's flags and the metadata announce.
    bool expectAudio = false;
    bool expectVideo = false;
    bool videoGaveUp = false;
    // An H.264 stream is known by its codec ID from its first tag, before
    // (or without) the sequence header that gives its picture size.
    bool videoNamed = false;
    // What the audio stream's bit rate comes from: linear PCM is bits x
    // channels x rate; compressed audio takes the bit rate of its MP3
    // frame header, else the metadata's audiodatarate, else none.
    bool audioPcm = false;
    uint32_t audioPcmBitRate = 0;
    uint32_t audioFrameBitRate = 0;
    bool metadataAudioRate = false;
    double metadataAudioKbps = 0;
    uint32_t videoTries = 0;
    uint32_t audioTries = 0;
    size_t audioIndex = SIZE_MAX;
    // Video frames walked and the timestamps of the first and the last.
    uint32_t videoFrames = 0;
    uint32_t firstFrameMs = 0;
    uint32_t lastFrameMs = 0;
};

// Content detector (FlvDetector.cpp): 519 for the FLV signature.
MediaTypeCode DetectFlv(SourceHandle& src, const char16_t* path);

}  // namespace zan
