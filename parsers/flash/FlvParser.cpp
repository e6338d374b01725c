#include "parsers/flash/FlvParser.h"

#include <algorithm>
#include <cmath>

#include "core/FactRecorder.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/flash/FlvAudio.h"
#include "parsers/flash/FlvVideo.h"
#include "parsers/tags/TagWriter.h"
#include "platform/Text.h"

namespace zan {
namespace {

constexpr uint32_t kFileHeaderSize = 9;
constexpr uint8_t kFlagAudio = 0x04;
constexpr uint8_t kFlagVideo = 0x01;

constexpr uint8_t kTagAudio = 8;
constexpr uint8_t kTagVideo = 9;
constexpr uint8_t kTagScript = 18;

constexpr uint8_t kFrameTypeCommand = 5;
constexpr uint8_t kAvcPacketNalu = 1;

// Previous tag size (4) and the tag header (11).
constexpr uint64_t kTagLead = 15;

// The bytes of a tag looked at: enough for every audio and picture header
// and for an AVC configuration record with its parameter sets.
constexpr size_t kAudioHeadBytes = 64;
constexpr size_t kPictureHeadBytes = 16;
constexpr size_t kAvcHeadBytes = 64 * 1024;

// Metadata numbers are doubles written by anything: a frame rate that is
// not a positive finite number is no frame rate.
double SaneFrameRate(double fps) { return std::isfinite(fps) && fps > 0 && fps < 1e6 ? fps : 0.0; }

}  // namespace

FlvParser::FlvParser(SourceHandle* src) : MediaParser(src) { SetU32(KeyMediaType, 0); }

StreamRecord& FlvParser::VideoRecord() {
    auto it = std::find_if(streams.begin(), streams.end(),
                           [](const StreamRecord& s) { return s.info.kind == StreamVideo; });
    if (it != streams.end()) return *it;
    AddStream(StreamRecord(StreamVideo));
    return streams.back();
}

// With the duration known, the walk ends once the streams the file
// announces (header flags, metadata keys) are found. A file that announces
// none (flags 0, metadata without stream keys) may hold either kind or
// both: both are looked for until the walk ends.
bool FlvParser::WalkDone() const {
    if (!durationFromMetadata || (!videoFound && !audioFound)) return false;
    const bool announced = expectAudio || expectVideo;
    const bool wantVideo = !announced || expectVideo;
    const bool wantAudio = !announced || expectAudio;
    return (videoFound || videoGaveUp || !wantVideo) && (audioFound || !wantAudio);
}

uint32_t FlvParser::LoadFile() {
    ByteView file(*source);
    if (file.Text(3) != "FLV") {
        SetU32(KeyMediaType, 0);
        return ZAN_E_FAIL;
    }
    file.U8();  // version
    const uint8_t flags = file.U8();
    const uint32_t bodyOffset = file.BE32();
    expectAudio = (flags & kFlagAudio) != 0;
    expectVideo = (flags & kFlagVideo) != 0;
    // The body cannot start inside the file header.
    file.Seek(std::max(bodyOffset, kFileHeaderSize));

    for (uint32_t tags = 0; tags < kMaxTags && !WalkDone() && file.Has(kTagLead); ++tags) {
        // Previous tag size (not used), then the tag header, in one read.
        uint8_t lead[kTagLead];
        if (!file.Read(lead, sizeof lead)) break;
        // A tag header of zeros: the rest of a file that was set to its size
        // before it was written (a recording, a copy or download still under
        // way). No writer makes a tag of type 0, and walking such a run as
        // empty tags would read all of it.
        if (std::all_of(lead + 4, lead + sizeof lead, [](uint8_t b) { return b == 0; })) break;
        const uint8_t type = lead[4];
        const uint32_t dataSize = LoadBE24(lead + 5);
        const uint32_t timestamp = LoadBE24(lead + 8);
        const uint32_t extension = lead[11];
        // The extension byte holds bits 31-24: without it timestamps wrap
        // after 4.66 hours.
        if (!durationFromMetadata) durationMs = (extension << 24) | timestamp;

        ByteView tag = file.Take(dataSize);
        if (type == kTagVideo) NoteVideoFrame(ByteView(tag), (extension << 24) | timestamp);
        if (type == kTagAudio && !audioFound) {
            OnAudioTag(tag);
        } else if (type == kTagVideo && !videoFound && !videoGaveUp) {
            OnVideoTag(tag);
        } else if (type == kTagScript && !metadataSeen) {
            OnScriptTag(tag);
        }
        if (file.RanOut()) break;  // the tag is cut by the end of the file
    }

    // An AAC stream whose sequence header never came still is a stream, and
    // so is an H.264 stream without one.
    if (!videoFound && !videoNamed && audioIndex == SIZE_MAX) return ZAN_E_FAIL;
    ApplyTimestampFrameRate();
    ApplyAudioBitRate();
    SetU32(KeyMediaType, MediaFlv);
    return ZAN_OK;
}

// Video tags that carry a picture: not a video info/command frame (frame
// type 5), and for AVC a NAL unit packet (packet type 1) rather than the
// sequence header or its end.
void FlvParser::NoteVideoFrame(ByteView tag, uint32_t timestamp) {
    const uint8_t first = tag.U8();
    if (tag.RanOut() || (first >> 4) == kFrameTypeCommand) return;
    if ((first & 0x0F) == flv::kCodecAvc && tag.U8() != kAvcPacketNalu) return;
    if (tag.RanOut()) return;
    if (videoFrames == 0) firstFrameMs = timestamp;
    lastFrameMs = timestamp;
    ++videoFrames;
}

// Without a frame rate in the metadata (ffmpeg's -flvflags no_metadata,
// or no metadata at all) the rate is the average over the frames walked;
// tag timestamps are decoding times in milliseconds.
void FlvParser::ApplyTimestampFrameRate() {
    if (videoFrames < 2 || lastFrameMs <= firstFrameMs) return;
    auto it = std::find_if(streams.begin(), streams.end(),
                           [](const StreamRecord& s) { return s.info.kind == StreamVideo; });
    if (it == streams.end() || it->InfoVideo().frameRate != 0) return;
    const double fps = (videoFrames - 1) * 1000.0 / (lastFrameMs - firstFrameMs);
    it->InfoVideo().frameRate = it->FormatVideo().frameRate = SaneFrameRate(fps);
}

void FlvParser::ApplyAudioBitRate() {
    if (audioIndex == SIZE_MAX) return;
    uint32_t bitRate = 0;
    if (audioPcm) {
        bitRate = audioPcmBitRate;
    } else if (audioFrameBitRate != 0) {
        bitRate = audioFrameBitRate;
    } else if (metadataAudioRate) {
        bitRate = SaturateToU32Rounded(metadataAudioKbps * 1000.0);
    }
    streams[audioIndex].FormatAudio().bitRate = bitRate;
    SetU32(KeyAudioBitRate, bitRate);
}

void FlvParser::OnAudioTag(ByteView& tag) {
    uint8_t head[kAudioHeadBytes] = {};
    const size_t n = tag.ReadSome(head, sizeof head);
    if (n == 0) return;
    flv::AudioHeader header = flv::ReadAudioFlags(head[0]);
    bool complete = true;
    flv::ApplyMp3FrameHeader(head[0], head + 1, n - 1, &header);
    if ((head[0] >> 4) == flv::kSoundAac) {
        // Wait for the sequence header, which normally is the first tag.
        complete = flv::ApplyAacSequenceHeader(head + 1, n - 1, &header) || ++audioTries >= kMaxHeaderTries;
    }
    if (audioIndex == SIZE_MAX) {
        AddStream(StreamRecord(StreamAudio));
        audioIndex = streams.size() - 1;
    }
    StreamRecord& s = streams[audioIndex];
    s.SetCodecName(header.codecName);
    s.format.codecId = header.codecId;
    s.SetAudio(flv::AudioFormatOf(header));
    audioPcm = header.pcm;
    audioPcmBitRate = uint32_t{header.bitsPerSample} * header.channels * header.samplesPerSec;
    audioFrameBitRate = header.frameBitRate;
    audioFound = complete;
}

void FlvParser::OnVideoTag(ByteView& tag) {
    const uint8_t first = tag.U8();
    if (tag.RanOut()) return;
    const uint8_t codec = first & 0x0F;
    // A picture header is a few bytes; an AVC sequence header (packet
    // type 0) goes on with the parameter sets.
    std::vector<uint8_t> head = tag.Bytes(static_cast<size_t>(std::min<uint64_t>(tag.Left(), kPictureHeadBytes)));
    if (codec == flv::kCodecAvc && !head.empty() && head[0] == 0) {
        const std::vector<uint8_t> rest =
            tag.Bytes(static_cast<size_t>(std::min<uint64_t>(tag.Left(), kAvcHeadBytes - head.size())));
        head.insert(head.end(), rest.begin(), rest.end());
    }
    flv::VideoHeader header;
    if (flv::IsDecodableVideo(codec) && flv::ReadVideoHeader(codec, head.data(), head.size(), attributes, &header)) {
        videoFound = true;
    } else if (codec == flv::kCodecAvc && !videoNamed) {
        // H.264 by its codec ID; the sequence header, when it comes within
        // the tries, adds the picture size.
        videoNamed = true;
        ++videoTries;
        header = flv::VideoCodecOnly(codec);
    } else if (++videoTries >= kMaxHeaderTries) {
        // A stream whose picture headers cannot be read: named when the
        // codec is known, and no longer looked for.
        videoGaveUp = true;
        header = flv::VideoCodecOnly(codec);
        if (header.codecName == nullptr) return;
        videoFound = true;
    } else {
        return;
    }
    StreamRecord& s = VideoRecord();
    s.SetCodecName(header.codecName);
    s.format.codecId = header.codecId;
    if (header.width != 0 || header.height != 0) {
        s.InfoVideo().width = s.FormatVideo().width = header.width;
        s.InfoVideo().height = s.FormatVideo().height = header.height;
    }
    if (header.coding.bitDepth != 0) {
        const uint32_t index = static_cast<uint32_t>(&s - streams.data());
        FactRecorder facts(attributes);
        facts.BitDepth(index, header.coding.bitDepth);
        facts.Colour(index, header.coding.colour);
    }
}

// The descriptive text of the metadata; the first value of each key wins.
// The facts of a music library too (the encoder, the date as stored, the
// comment ...), beside the original keys.
void FlvParser::ApplyMetadataText(const flv::Metadata& m) {
    for (const auto& [key, text] : m.text) {
        if (text.empty() || attributes.FindValue(key) != nullptr) continue;
        SetString(key, Utf8ToUtf16(text));
    }
    TagWriter facts(attributes, TagWriter::Keys::FactsOnly);
    for (const auto& [field, text] : m.facts) facts.SetUtf8(field, text);
}

void FlvParser::OnScriptTag(ByteView& tag) {
    const flv::Metadata m = flv::ReadScriptTag(tag);
    if (!m.seen) return;
    metadataSeen = true;
    expectAudio = expectAudio || m.hasAudioKeys;
    expectVideo = expectVideo || m.announcesVideo;
    metadataAudioRate = m.hasAudioDataRate;
    metadataAudioKbps = m.audioDataRate;
    ApplyMetadataText(m);
    if (m.hasDuration) {
        // NaN, negative and huge values are clamped before the conversion.
        const uint32_t ms = SaturateToU32Rounded(m.duration * 1000.0);
        if (ms != 0) {
            durationMs = ms;
            durationFromMetadata = true;
        }
    }
    if (!m.hasVideoKeys) return;
    // One record per stream: a video tag read before the metadata keeps
    // its picture size, the metadata adds what the tag cannot tell.
    StreamRecord& s = VideoRecord();
    VideoFormat& info = s.InfoVideo();
    VideoFormat& format = s.FormatVideo();
    if (info.width == 0 && info.height == 0) {
        info.width = format.width = SaturateToU32(m.width);
        info.height = format.height = SaturateToU32(m.height);
    }
    info.bitRate = format.bitRate = SaturateToU32Rounded(m.videoDataRate * 1000.0);
    info.frameRate = format.frameRate = SaneFrameRate(m.frameRate);
}

}  // namespace zan
