/*
 * Recognizes FLAC data and turns its metadata into attributes and one audio summary. LoadFile lets
 * FindStreamMarker leave the view just behind the marker, then walks the metadata blocks, handing
 * comments and pictures to one TagWriter. Where that walk stops matters, because whatever is left
 * of the view is counted as audio for the average bit rate.
 */
#include "parsers/flac/FlacParser.h"

#include <algorithm>
#include <vector>

#include "formats/FlacPicture.h"
#include "formats/FlacStreamInfo.h"
#include "io/CodecIds.h"
#include "io/Readers.h"
#include "parsers/tags/TagReaders.h"

namespace zan {
namespace {

enum BlockType : uint8_t { kStreamInfo = 0, kVorbisComment = 4, kPicture = 6 };
constexpr uint8_t kLastBlock = 0x80;

}  // namespace

FlacParser::FlacParser(SourceHandle* src) : AudioFileParser(src) {}

// With a writer, leading ID3v2 tags are read into it; with null they are only skipped. On success
// the view stands right after the marker, where LoadFile starts reading blocks.
std::optional<uint64_t> FlacParser::FindStreamMarker(ByteView& file, TagWriter* tags) {
    const uint64_t start = tags != nullptr ? ReadLeadingId3v2Tags(file, *tags) : SkipLeadingId3v2Tags(file);
    file.Seek(start);
    if (file.BE32() != FourCC("fLaC")) return std::nullopt;
    return start;
}

// The picture's type comes first: a block is read whole only when its
// picture would be kept.
void FlacParser::ReadPicture(ByteView& block, TagWriter& tags) {
    const uint32_t type = block.BE32();
    if (block.RanOut() || !tags.WantsPicture(type)) return;
    // The check above consumed the type, and the picture is parsed from the payload's first byte.
    block.Seek(block.Begin());
    const std::vector<uint8_t> bytes = block.Bytes(static_cast<size_t>(std::min<uint64_t>(block.Size(), kMaxTagRead)));
    if (const auto picture = ParseFlacPicture(bytes)) tags.Picture(picture->data, picture->type);
}

uint32_t FlacParser::LoadFile() {
    ByteView file(*source);
    TagWriter tags(attributes);
    if (!FindStreamMarker(file, &tags)) return ZAN_E_FAIL;

    std::optional<FlacStreamInfo> info;
    for (uint32_t i = 0; i < kMaxBlocks && !file.AtEnd(); ++i) {
        const uint8_t head = file.U8();
        const uint32_t size = file.BE24();
        if (file.RanOut()) break;
        ByteView block = file.Take(size);
        // A head byte of 0x84, for example, is type 4 with the last-block flag set.
        const uint8_t type = head & 0x7F;
        if (i == 0) {
            // STREAMINFO must come first.
            uint8_t bytes[FlacStreamInfo::kSize];
            if (type != kStreamInfo || !block.Read(bytes, sizeof bytes)) return ZAN_E_FAIL;
            info = ParseFlacStreamInfo(bytes);
            if (!info) return ZAN_E_FAIL;
        } else if (type == kVorbisComment) {
            WriteVorbisComments(block.Bytes(static_cast<size_t>(std::min<uint64_t>(block.Size(), kMaxTagRead))), tags);
        } else if (type == kPicture) {
            ReadPicture(block, tags);
        }
        // Tested after the payload is handled, so tags in the last block still count.
        if ((head & kLastBlock) != 0) break;
    }
    // Still empty when the file ends before the first block header is complete.
    if (!info) return ZAN_E_FAIL;

    // The frames follow the last metadata block; their bytes over the
    // duration give the average bit rate.
    const uint64_t audioBytes = file.Left();
    AudioSummary audio;
    audio.codecName = u"FLAC";
    audio.codecId = kCodecFreeLossless;
    audio.channels = info->channels;
    audio.sampleRate = info->sampleRate;
    audio.bitsPerSample = info->bitsPerSample;
    audio.bitRate = BitRate(audioBytes, info->totalSamples, info->sampleRate);
    audio.durationMs = DurationMs(info->totalSamples, info->sampleRate);
    Report(MediaFlac, audio);
    return ZAN_OK;
}

}  // namespace zan
