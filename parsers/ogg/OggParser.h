// Ogg files: Vorbis, Opus, FLAC and Speex audio, OGM and DirectShow stream
// headers, Theora video. Stream headers are looked for in the first 64 KiB
// only and the duration comes from the granule positions of the pages in
// the last 64 KiB; nothing else of the file is read. The comment headers
// give the tags (101 to 109) and a cover picture (110, 111), as a
// METADATA_BLOCK_PICTURE comment or, in FLAC, a PICTURE metadata block.
//
// Reported codes: 8 for audio only, 526 for Theora video (alone or with a
// Xiph audio codec), 521 for other video (OGM, DirectShow, or Theora with
// OGM audio).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/MediaParser.h"
#include "parsers/ogg/OggLogicalStream.h"
#include "parsers/tags/TagWriter.h"

namespace zan {

class OggParser final : public MediaParser {
public:
    explicit OggParser(SourceHandle* source);
    ~OggParser() override;

    // Bytes read at the head of the file and at its tail.
    static constexpr uint32_t kPassBytes = 65536;
    // Logical streams examined at once; pages of further serial numbers
    // are not looked at.
    static constexpr size_t kMaxStreams = 64;

protected:
    uint32_t LoadFile() override;

private:
    struct Pass;
    // The serial number and granule position of one page.
    struct PageStamp {
        int32_t serial;
        int64_t granule;
    };

    void ReadHeaders(Pass& pass, std::vector<PageStamp>* stamps);
    static void CollectStamps(Pass& pass, std::vector<PageStamp>& stamps);
    void ReadPage(ogg::OggLogicalStream& stream, ogg_page& page);
    void ReadIdentification(ogg::OggLogicalStream& stream, ogg_packet& packet);
    bool TakeOtherHeader(ogg::OggLogicalStream& stream, const uint8_t* data, size_t size);
    void TakeComment(ogg::OggLogicalStream& stream, const uint8_t* data, size_t size);
    void TakeFlacMetadata(ogg::OggLogicalStream& stream, const uint8_t* data, size_t size);
    void SetTags(const ogg::OggLogicalStream& stream, const uint8_t* block, size_t size);
    void AddOgmStream(ogg::OggLogicalStream& stream);
    void AddTheoraStream(ogg::OggLogicalStream& stream);
    void AddVorbisStream(ogg::OggLogicalStream& stream);
    void AddAudioRecord(ogg::OggLogicalStream& stream, const char16_t* name, uint32_t codecId,
                        const AudioFormat& audio);
    uint64_t LatestTime(const std::vector<PageStamp>& stamps) const;
    void SetAverageBitRate(uint64_t fileSize);
    MediaTypeCode DecideMediaType() const;

    std::map<int32_t, std::unique_ptr<ogg::OggLogicalStream>> logicalStreams_;
    bool videoFound_ = false;
    bool audioFound_ = false;
    bool theoraFound_ = false;
    bool vorbisFound_ = false;
    // Opus, FLAC or Speex audio was found (the Xiph codecs besides Vorbis).
    bool xiphAudioFound_ = false;
    // The tags of every stream: the first stream that names a field gives it.
    TagWriter tags_{attributes};
};

// Content detector (OggDetector.cpp): 8, 521 or 526 as the parser decides.
MediaTypeCode DetectOgg(SourceHandle& src, const char16_t* path);

}  // namespace zan
