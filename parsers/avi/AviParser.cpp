#include "parsers/avi/AviParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/FactRecorder.h"
#include "formats/RiffChunkWalker.h"
#include "formats/WaveFormat.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/avi/DvFormat.h"
#include "parsers/avi/RiffChunks.h"
#include "parsers/avi/VideoClass.h"
#include "parsers/avi/VideoCodecs.h"
#include "parsers/riff/RiffInfo.h"

namespace zan {
namespace {

// Layout code of a file whose two video streams are the two views.
constexpr uint32_t kDualStreamLayout = 5;

}  // namespace

AviParser::AviParser(SourceHandle* src) : MediaParser(src), videoClass(avi::kClassOrdinary) {
    SetU32(KeyMediaType, 0);
    SetBool(KeySeekable, 1);
    SetBool(KeyHasVideo, 0);
    SetBool(KeyHasAudio, 0);
    SetU32(KeyVideoClass, avi::kClassOrdinary);
    ReadStereoSwitch(u"Avi3D");
}

uint32_t AviParser::LoadFile() {
    SourceHandle& src = *source;
    ByteView head(src, 0, 12);
    if (head.BE32() != FourCC("RIFF")) return ZAN_E_FAIL;
    const uint32_t riffSize = head.LE32();
    const uint32_t form = head.BE32();
    if (form == FourCC("WAVE")) return LoadWave(riffSize);
    if (form != FourCC("AVI ")) return ZAN_E_FAIL;

    // The form type counts towards the RIFF size. Whatever the walk
    // collected stands, even when it ended early.
    const uint64_t formEnd = 12 + uint64_t{static_cast<uint32_t>(riffSize - 4)};
    WalkChunks(ByteView(src, 12, formEnd), 0, 0);
    if (videoPresent == 0 && audioPresent == 0) return ZAN_E_FAIL;
    if (stereoEnabled != 0 && videoStreamCount >= 2) {
        ReportStereo();
    } else {
        SetU32(KeyMediaType, MediaAvi);
    }
    if (videoPresent != 0 && durationMs != 0) ReportVideoBitRate();
    return ZAN_OK;
}

// Two or more video streams with the switch on: the streams are the views
// of a stereoscopic picture, each the size of the last one read.
void AviParser::ReportStereo() {
    SetU32(KeyMediaType, MediaStereoAvi);
    SetU32(KeyStereoLayout, kDualStreamLayout);
    const auto readBack = [this](uint32_t key, uint32_t viewKey) {
        uint32_t type = 0;
        uint32_t size = 0;
        void* data = nullptr;
        if (attributes.GetItem(key, &type, &data, &size) != ZAN_OK || data == nullptr) return;
        uint16_t value;
        std::memcpy(&value, data, sizeof value);
        SetU16(viewKey, value);
    };
    readBack(KeyWidth, KeyViewWidth);
    readBack(KeyHeight, KeyViewHeight);
}

// The overall rate of the file less the audio rate is taken as the video
// rate, for every video stream. An audio rate above the overall rate (a
// file shorter than its headers say) gives 0 rather than a wrapped value.
void AviParser::ReportVideoBitRate() {
    const uint64_t bytesPerSecond = source->GetSize() * 1000 / durationMs;
    const uint32_t total = SaturateToU32(bytesPerSecond * 8);
    const uint32_t videoRate = total > lastAudioBitRate ? total - lastAudioBitRate : 0;
    SetU32(KeyVideoBitRate, videoRate);
    for (StreamRecord& stream : streams) {
        if (stream.info.kind != StreamVideo) continue;
        stream.InfoVideo().bitRate = videoRate;
        stream.FormatVideo().bitRate = videoRate;
    }
}

// RIFF WAVE: an optional "fact" chunk, then the format chunk, which must
// come next. The duration is taken from the RIFF size; the data chunk is
// not looked at.
uint32_t AviParser::LoadWave(uint32_t riffSize) {
    ByteView file(*source);
    file.Seek(12);
    uint32_t id = file.BE32();
    if (id == FourCC("fact")) {
        const uint32_t size = file.LE32();
        file.Skip(size);  // no pad byte
        id = file.BE32();
    }
    if (id != FourCC("fmt ") && id != FourCC("fmt_")) return ZAN_E_FAIL;
    // Fields past the format chunk's size read as 0.
    ByteView format = file.Child(file.LE32());
    uint8_t header[kExtensibleHeaderSize] = {};
    const size_t got = format.ReadSome(header, sizeof header);
    const AudioFormat audio = LoadWaveFormat(header);
    const WaveCodec codec = WaveCodecOf(CodecFormatTag(header, got), audio.bitsPerSample);

    const uint32_t bitRate = SaturateToU32(uint64_t{audio.avgBytesPerSec} * 8);
    const char16_t* name = codec.name;
    StreamRecord stream(StreamAudio);
    stream.SetAudio(audio);
    stream.SetCodecName(name);
    stream.format.codecId = codec.codecId;
    stream.FormatAudio().bitRate = bitRate;
    SetString(KeyAudioCodecName, name);
    SetU32(KeyAudioBitRate, bitRate);
    AddStream(stream);

    durationMs = audio.avgBytesPerSec != 0 ? SaturateToU32(uint64_t{riffSize} * 1000 / audio.avgBytesPerSec) : 0;
    SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaWav);
    SetBool(KeyHasAudio, 1);
    return ZAN_OK;
}

// Walks the chunks of one level (the RIFF form or a list of type
// listType), descending into lists. Every chunk is read through a view cut
// to its own size and to the list that holds it, and left at its end as
// its header gives it, whatever its reader took: a header shorter than its
// structure keeps the walk in step, and a chunk or list that claims more
// than its list holds ends at the list's end, from where the walk of the
// level above goes on. The walk fails only on an oversized INFO tag, and
// then every level stops at once.
bool AviParser::WalkChunks(ByteView list, uint32_t listType, uint32_t depth) {
    RiffChunkWalker walker(list);
    RiffChunkHeader header;
    while (chunksLeft > 0 && walker.Next(&header)) {
        --chunksLeft;
        const uint32_t id = header.id;
        const uint64_t padded = RiffPaddedSize(header.size);
        ByteView chunk = walker.PaddedData();
        if (id == FourCC("LIST")) {
            // A list too small to hold its own type counts as empty.
            const bool empty = padded < 4;
            const uint32_t type = empty ? 0 : chunk.BE32();
            if (type == FourCC("movi") || empty || depth + 1 >= kMaxListDepth) {
                if (type == FourCC("movi") && videoClass == avi::kClassMpeg4) {
                    ScanMovieData(chunk);
                } else if (type == FourCC("movi") && h264StreamNumber != kNoStream) {
                    ScanMovieForH264(chunk);
                }
            } else if (!WalkChunks(chunk.Rest(), type, depth + 1)) {
                return false;
            }
        } else if (listType == FourCC("INFO") && padded > 0) {
            if (padded > avi::kMaxInfoTagSize) return false;
            ReadTextTag(id, chunk);
        } else {
            switch (id) {
                case FourCC("strf"): ReadStreamFormat(chunk); break;
                case FourCC("avih"): ReadMainHeader(chunk); break;
                case FourCC("dmlh"): mainHeader.totalFrames = chunk.LE32(); break;
                case FourCC("strh"): ReadStreamHeader(chunk); break;
                default: break;  // index, padding and unknown chunks
            }
        }
        walker.Advance();
    }
    FinishWalk();
    return true;
}

void AviParser::FinishWalk() {
    durationMs = longestVideoMs != 0 ? longestVideoMs : longestAudioMs;
    SetU32(KeyDuration, durationMs);
    SetU32(KeyVideoDuration, longestVideoMs);
    SetU32(KeyAudioDuration, longestAudioMs);
}

void AviParser::ReadMainHeader(ByteView& chunk) {
    uint8_t bytes[avi::kMainHeaderSize] = {};
    chunk.ReadSome(bytes, sizeof bytes);
    mainHeader = avi::MainHeader::Decode(bytes);
    SetU32(KeyFrameCount, mainHeader.totalFrames);
    if (mainHeader.microSecPerFrame != 0) {
        frameRate = 1000000.0 / mainHeader.microSecPerFrame;
        SetDouble(KeyFrameRate, frameRate);
    }
}

void AviParser::ReadStreamHeader(ByteView& chunk) {
    uint8_t bytes[avi::kStreamHeaderSize] = {};
    chunk.ReadSome(bytes, sizeof bytes);
    streamHeader = avi::StreamHeader::Decode(bytes);
    ++streamHeaders;
}

void AviParser::ReadStreamFormat(ByteView& chunk) {
    switch (streamHeader.type) {
        case FourCCLE("vids"): ReadVideoFormat(chunk); break;
        case FourCCLE("auds"): ReadAudioFormat(chunk); break;
        case FourCCLE("iavs"): ReadDvFormat(chunk); break;
        default: break;
    }
}

// The stream header's rate over its scale, when the scale is set; the
// frame rate found last stays in force otherwise.
void AviParser::SetFrameRate(StreamRecord& stream) {
    if (streamHeader.scale == 0) return;
    frameRate = static_cast<double>(streamHeader.rate) / static_cast<double>(streamHeader.scale);
    SetDouble(KeyFrameRate, frameRate);
    stream.InfoVideo().frameRate = frameRate;
    stream.FormatVideo().frameRate = frameRate;
}

void AviParser::ReadVideoFormat(ByteView& chunk) {
    StreamRecord stream(StreamVideo);
    videoPresent = 1;
    uint8_t bytes[avi::kBitmapHeaderSize] = {};
    chunk.ReadSome(bytes, sizeof bytes);
    const avi::BitmapInfoHeader bitmap = avi::BitmapInfoHeader::Decode(bytes);
    SetU16(KeyBitCount, bitmap.bitCount);

    // A compression code with a 0xFF byte is not a real code: the frame
    // rectangle and handler of the stream header are used instead.
    uint32_t width;
    uint32_t height;
    uint32_t fourcc;
    if (!bitmap.CompressionHasFF()) {
        width = static_cast<uint32_t>(bitmap.width);
        // Top-down bitmaps store their height negated.
        height = static_cast<uint32_t>(std::abs(static_cast<int64_t>(bitmap.height)));
        fourcc = bitmap.compression;
    } else {
        width = streamHeader.frameRight;
        height = streamHeader.frameBottom;
        fourcc = streamHeader.handler;
    }
    SetU16(KeyWidth, static_cast<uint16_t>(width));
    SetU16(KeyHeight, static_cast<uint16_t>(height));
    stream.InfoVideo().width = stream.FormatVideo().width = width;
    stream.InfoVideo().height = stream.FormatVideo().height = height;
    const avi::VideoCodec codec = avi::VideoCodecOf(fourcc);
    stream.SetCodecName(codec.name);
    stream.format.codecId = codec.codecId;
    // The code as text names the video codec and classifies the content.
    const std::u16string fourccText = FourccText(fourcc);
    SetString(KeyVideoCodecName, fourccText);

    SetFrameRate(stream);
    if (frameRate > 0.0) {
        const uint32_t ms = SaturateToU32(streamHeader.length / frameRate * 1000.0);
        longestVideoMs = std::max(longestVideoMs, ms);
    }

    if (const uint32_t contentClass = avi::ClassifyVideoFourcc(fourccText); contentClass != 0) {
        SetU32(KeyVideoClass, contentClass);
        videoClass = contentClass;
    }
    if (fourccText.empty()) {
        // Uncompressed RGB (compression code 0).
        SetString(KeyVideoCodecName, u"RGB");
        stream.SetCodecName(u"RGB");
        stream.format.codecId = kCodecRgb;
    }
    SetBool(KeyHasVideo, 1);

    // Subtitle streams ("DXSB": bitmaps of the XSUB format) are described
    // but are no stream records; they are listed as subtitle tracks.
    if (bitmap.compression == FourCCLE("DXSB")) {
        FactRecorder(attributes).AddSubtitle(u"xsub", u"", false);
        return;
    }
    const auto recordIndex = static_cast<uint32_t>(streams.size());
    AddStream(stream);
    ++videoStreamCount;
    if (codec.codecId == kCodecH264 && h264StreamNumber == kNoStream && streamHeaders != 0) {
        ReadH264ParameterSets(chunk, recordIndex);
    }
}

// The bit depth and colour of an H.264 stream: from parameter sets after
// the bitmap header when the writer put them there, else (noted for the
// movie data scan) from the stream's first frame.
void AviParser::ReadH264ParameterSets(ByteView& chunk, uint32_t recordIndex) {
    std::vector<uint8_t> extra(static_cast<size_t>(std::min<uint64_t>(chunk.Left(), avi::kSpsScanLimit)));
    if (!extra.empty()) extra.resize(chunk.ReadSome(extra.data(), extra.size()));
    if (const auto facts = avi::FindH264SpsFacts(extra)) {
        h264RecordIndex = recordIndex;
        RecordH264Facts(*facts);
        return;
    }
    h264StreamNumber = streamHeaders - 1;
    h264RecordIndex = recordIndex;
}

void AviParser::RecordH264Facts(const VideoCodingFacts& facts) {
    FactRecorder recorder(attributes);
    recorder.BitDepth(h264RecordIndex, facts.bitDepth);
    recorder.Colour(h264RecordIndex, facts.colour);
    h264StreamNumber = kNoStream;
}

void AviParser::ReadAudioFormat(ByteView& chunk) {
    StreamRecord stream(StreamAudio);
    audioPresent = 1;
    uint8_t bytes[kExtensibleHeaderSize] = {};
    const size_t got = chunk.ReadSome(bytes, sizeof bytes);
    AudioFormat audio = avi::DecodeWaveFormat(bytes);
    avi::CorrectWaveFormat(audio);
    // An extensible header names its codec by the sub-format.
    const WaveCodec codec = WaveCodecOf(CodecFormatTag(bytes, got), audio.bitsPerSample);

    const uint32_t bitRate = SaturateToU32(uint64_t{audio.avgBytesPerSec} * 8);
    const char16_t* name = codec.name;
    SetString(KeyAudioCodecName, name);
    stream.SetCodecName(name);
    stream.SetAudio(audio);
    stream.format.codecId = codec.codecId;
    stream.FormatAudio().bitRate = bitRate;
    SetU32(KeyAudioBitRate, bitRate);
    lastAudioBitRate = bitRate;
    SetBool(KeyHasAudio, 1);

    // An estimate from the whole file at the stream's byte rate.
    if (audio.avgBytesPerSec != 0) {
        const uint32_t ms = SaturateToU32(source->GetSize() * 1000 / audio.avgBytesPerSec);
        longestAudioMs = std::max(longestAudioMs, ms);
    }
    AddStream(stream);
}

// An interleaved DV stream becomes an audio pair (unless the DV
// information says there is no audio) and a video pair.
void AviParser::ReadDvFormat(ByteView& chunk) {
    uint8_t bytes[avi::kDvInfoSize] = {};
    const size_t got = chunk.ReadSome(bytes, sizeof bytes);
    const avi::DvInfo dv = avi::DvInfo::Decode(bytes);
    if (got == sizeof bytes && dv.HasAudio()) {
        // DV audio is 16-bit stereo PCM. It raises neither the audio flag
        // nor attribute 11.
        AudioFormat audio{};
        audio.samplesPerSec = dv.AudioSampleRate();
        audio.bitsPerSample = 16;
        audio.channels = 2;
        audio.blockAlign = 4;
        audio.avgBytesPerSec = audio.samplesPerSec * 4;
        const uint32_t bitRate = audio.avgBytesPerSec * 8u;
        SetString(KeyAudioCodecName, u"PCM");
        SetU32(KeyAudioBitRate, bitRate);
        lastAudioBitRate = bitRate;
        StreamRecord stream(StreamAudio);
        stream.SetCodecName(u"PCM");
        stream.SetAudio(audio);
        stream.format.codecId = kCodecPcm;
        stream.FormatAudio().bitRate = bitRate;
        AddStream(stream);
    }

    StreamRecord stream(StreamVideo);
    SetU32(KeyVideoClass, avi::kClassDvType1);
    videoClass = avi::kClassDvType1;
    videoPresent = 1;
    SetFrameRate(stream);
    const std::u16string handlerText = FourccText(streamHeader.handler);
    stream.SetCodecName(FourccName(streamHeader.handler));
    stream.format.codecId = FourccCodecId(streamHeader.handler);
    const avi::DvPictureSize size = avi::DvPictureSizeFor(handlerText, frameRate);
    if (size.width != 0) {
        SetU16(KeyWidth, static_cast<uint16_t>(size.width));
        SetU16(KeyHeight, static_cast<uint16_t>(size.height));
        stream.InfoVideo().width = stream.FormatVideo().width = size.width;
        stream.InfoVideo().height = stream.FormatVideo().height = size.height;
    }
    // The stream header of an interleaved stream counts DV frames in the
    // main header.
    if (frameRate > 0.0) {
        const uint32_t ms = SaturateToU32(mainHeader.totalFrames / frameRate * 1000.0);
        longestVideoMs = std::max(longestVideoMs, ms);
    }
    SetBool(KeyHasVideo, 1);
    AddStream(stream);
}

void AviParser::ReadTextTag(uint32_t id, ByteView& chunk) {
    const RiffInfoTag* tag = FindRiffInfoTag(id);
    if (tag == nullptr) return;  // other tags are not reported
    // At most kMaxInfoTagSize bytes, and no more than the file holds.
    std::vector<uint8_t> data(static_cast<size_t>(chunk.Size()));
    const size_t got = chunk.ReadSome(data.data(), data.size());
    ApplyRiffInfoTag(*tag, data.data(), got, attributes);
}

// MPEG-4 Part 2 video: the first stream data chunks are read in one go and
// searched for the Visual Object Sequence header.
void AviParser::ScanMovieData(ByteView& movie) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(movie.Left(), avi::kMovieScanLimit));
    if (want == 0) return;
    std::vector<uint8_t> data(want);
    const size_t got = movie.ReadSome(data.data(), want);
    if (const auto level = avi::FindMpeg4ProfileLevel(data.data(), got)) SetU32(KeyMpeg4ProfileLevel, *level);
}

// H.264 video whose parameter sets are in the frames: the head of the
// movie data, where the stream's first key frame opens with them.
void AviParser::ScanMovieForH264(ByteView& movie) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(movie.Left(), avi::kSpsScanLimit));
    if (want == 0) return;
    std::vector<uint8_t> data(want);
    const size_t got = movie.ReadSome(data.data(), want);
    if (const auto facts = avi::FindH264SpsFactsInMovie(data.data(), got, h264StreamNumber)) RecordH264Facts(*facts);
}

}  // namespace zan
