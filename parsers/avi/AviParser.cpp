#include "parsers/avi/AviParser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "io/CodecTables.h"
#include "io/Extent.h"
#include "io/Readers.h"
#include "io/WaveFormat.h"
#include "parsers/avi/DvFormat.h"
#include "parsers/avi/InfoTags.h"
#include "parsers/avi/RiffChunks.h"
#include "parsers/avi/VideoClass.h"

namespace zan {
namespace {

constexpr uint32_t kPcmCodecId = 0x100001;
constexpr uint32_t kRgbCodecId = 0x10019;
// Layout code of a file whose two video streams are the two views.
constexpr uint32_t kDualStreamLayout = 5;

// Milliseconds from a double, truncated toward zero; values beyond the u32
// range are held at its ends instead of being converted out of range.
uint32_t TruncateMs(double ms) {
    if (!(ms > 0.0)) return 0;
    if (ms >= 4294967295.0) return UINT32_MAX;
    return static_cast<uint32_t>(ms);
}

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
    src.Seek(0, SeekBegin);
    if (ReadBE32(src) != FourCC("RIFF")) return ZAN_E_FAIL;
    const uint32_t riffSize = ReadLE32(src);
    const uint32_t form = ReadBE32(src);
    if (form == FourCC("WAVE")) return LoadWave(riffSize);
    if (form != FourCC("AVI ")) return ZAN_E_FAIL;

    // The form type counts towards the RIFF size. Whatever the walk
    // collected stands, even when it ended early.
    WalkChunks(0, static_cast<uint32_t>(riffSize - 4), 0);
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
    const uint32_t total = static_cast<uint32_t>(bytesPerSecond) * 8u;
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
    SourceHandle& src = *source;
    uint32_t id = ReadBE32(src);
    if (id == FourCC("fact")) {
        const uint32_t size = ReadLE32(src);
        src.Skip(size);  // no pad byte
        id = ReadBE32(src);
    }
    if (id != FourCC("fmt ") && id != FourCC("fmt_")) return ZAN_E_FAIL;
    ReadLE32(src);

    const AudioFormat audio = ReadWaveFormat(src);

    const uint32_t bitRate = audio.avgBytesPerSec * 8u;
    const char16_t* name = WaveTagName(audio.formatTag);
    StreamRecord stream(StreamAudio);
    stream.SetAudio(audio);
    stream.SetCodecName(name);
    stream.format.codecId = WaveTagCodecId(audio.formatTag);
    stream.FormatAudio().bitRate = bitRate;
    SetString(KeyAudioCodecName, name);
    SetU32(KeyAudioBitRate, bitRate);
    AddStream(stream);

    durationMs = audio.avgBytesPerSec != 0
                     ? static_cast<uint32_t>(uint64_t{riffSize} * 1000 / audio.avgBytesPerSec)
                     : 0;
    SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaWav);
    SetBool(KeyHasAudio, 1);
    return ZAN_OK;
}

// A chunk that ends at or beyond the end of the source is the last one;
// the walk stops after it instead of reading on where nothing is.
void AviParser::MoveTo(uint64_t offset) {
    if (offset >= source->GetSize()) {
        sourceEnded = true;
        return;
    }
    source->Seek(static_cast<int64_t>(offset), SeekBegin);
}

// Walks the chunks of one level (the RIFF form or a list of type
// listType) over `budget` bytes, descending into lists. Every chunk is left
// at its own end, as its header gives it, whatever its reader took, so a
// header shorter than its structure keeps the walk in step. The walk fails
// only on an oversized INFO tag, and then every level stops at once.
AviParser::WalkResult AviParser::WalkChunks(uint32_t listType, uint64_t budget, uint32_t depth) {
    SourceHandle& src = *source;
    uint64_t consumed = 0;
    uint64_t lastPosition = 0;
    while (consumed < budget && !sourceEnded && chunksLeft > 0) {
        --chunksLeft;
        const uint64_t chunkStart = src.position;
        const uint32_t id = ReadBE32(src);
        consumed += 4;
        if (id == FourCC("LIST")) {
            const uint64_t padded = RiffPaddedSize(ReadLE32(src));
            const uint32_t type = ReadBE32(src);
            consumed += 8;
            const uint64_t listEnd = chunkStart + 8 + padded;
            // A list too small to hold its own type counts as empty.
            const bool empty = padded < 4;
            if (type == FourCC("movi") || empty || depth + 1 >= kMaxListDepth) {
                if (type == FourCC("movi") && !empty && videoClass == avi::kClassMpeg4) ScanMovieData(padded - 4);
                consumed = consumed + padded - 4;
                MoveTo(listEnd);
            } else {
                // A list that claims more than its parent holds is cut to
                // the parent's end.
                const uint64_t left = budget > consumed ? budget - consumed : 0;
                const WalkResult inner = WalkChunks(type, std::min(padded - 4, left), depth + 1);
                if (!inner.ok) return {false, consumed};
                consumed += inner.consumed;
            }
        } else {
            const uint64_t padded = RiffPaddedSize(ReadLE32(src));
            consumed += 4;
            const uint64_t chunkEnd = chunkStart + 8 + padded;
            if (listType == FourCC("INFO") && padded > 0) {
                if (padded > avi::kMaxInfoTagSize) return {false, consumed};
                ReadTextTag(id, padded);
            } else {
                switch (id) {
                    case FourCC("strf"): ReadStreamFormat(padded); break;
                    case FourCC("avih"): ReadMainHeader(); break;
                    case FourCC("dmlh"): mainHeader.totalFrames = ReadLE32(src); break;
                    case FourCC("strh"): ReadStreamHeader(); break;
                    default: break;  // index, padding and unknown chunks
                }
            }
            consumed += padded;
            MoveTo(chunkEnd);
        }
        if (src.position == lastPosition) break;
        lastPosition = src.position;
    }
    FinishWalk();
    return {true, consumed};
}

void AviParser::FinishWalk() {
    durationMs = longestVideoMs != 0 ? longestVideoMs : longestAudioMs;
    SetU32(KeyDuration, durationMs);
    SetU32(KeyVideoDuration, longestVideoMs);
    SetU32(KeyAudioDuration, longestAudioMs);
}

void AviParser::ReadMainHeader() {
    uint8_t bytes[avi::kMainHeaderSize];
    ReadPadded(*source, bytes, sizeof bytes);
    mainHeader = avi::MainHeader::Decode(bytes);
    SetU32(KeyFrameCount, mainHeader.totalFrames);
    if (mainHeader.microSecPerFrame != 0) {
        frameRate = 1000000.0 / mainHeader.microSecPerFrame;
        SetDouble(KeyFrameRate, frameRate);
    }
}

void AviParser::ReadStreamHeader() {
    uint8_t bytes[avi::kStreamHeaderSize];
    ReadPadded(*source, bytes, sizeof bytes);
    streamHeader = avi::StreamHeader::Decode(bytes);
}

void AviParser::ReadStreamFormat(uint64_t paddedSize) {
    switch (streamHeader.type) {
        case FourCCLE("vids"): ReadVideoFormat(); break;
        case FourCCLE("auds"): ReadAudioFormat(paddedSize); break;
        case FourCCLE("iavs"): ReadDvFormat(); break;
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

void AviParser::ReadVideoFormat() {
    StreamRecord stream(StreamVideo);
    videoPresent = 1;
    uint8_t bytes[avi::kBitmapHeaderSize];
    ReadPadded(*source, bytes, sizeof bytes);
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
    stream.SetCodecName(FourccName(fourcc));
    stream.format.codecId = FourccCodecId(fourcc);
    // The code as text names the video codec and classifies the content.
    const std::u16string fourccText = FourccText(fourcc);
    SetString(KeyVideoCodecName, fourccText);

    SetFrameRate(stream);
    if (frameRate > 0.0) {
        const uint32_t ms = TruncateMs(streamHeader.length / frameRate * 1000.0);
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
        stream.format.codecId = kRgbCodecId;
    }
    SetBool(KeyHasVideo, 1);

    // Subtitle streams ("DXSB") are described but not listed.
    if (bitmap.compression == FourCCLE("DXSB")) return;
    AddStream(stream);
    ++videoStreamCount;
}

void AviParser::ReadAudioFormat(uint64_t paddedSize) {
    StreamRecord stream(StreamAudio);
    audioPresent = 1;
    uint8_t bytes[avi::kWaveFormatSize] = {};
    ReadPadded(*source, bytes, static_cast<uint32_t>(std::min<uint64_t>(paddedSize, sizeof bytes)));
    AudioFormat audio = avi::DecodeWaveFormat(bytes);
    avi::CorrectWaveFormat(audio);

    const uint32_t bitRate = audio.avgBytesPerSec * 8u;
    const char16_t* name = WaveTagName(audio.formatTag);
    SetString(KeyAudioCodecName, name);
    stream.SetCodecName(name);
    stream.SetAudio(audio);
    stream.format.codecId = WaveTagCodecId(audio.formatTag);
    stream.FormatAudio().bitRate = bitRate;
    SetU32(KeyAudioBitRate, bitRate);
    lastAudioBitRate = bitRate;
    SetBool(KeyHasAudio, 1);

    // An estimate from the whole file at the stream's byte rate.
    if (audio.avgBytesPerSec != 0) {
        const uint32_t ms = static_cast<uint32_t>(source->GetSize() * 1000 / audio.avgBytesPerSec);
        longestAudioMs = std::max(longestAudioMs, ms);
    }
    AddStream(stream);
}

// An interleaved DV stream becomes an audio pair (unless the DV
// information says there is no audio) and a video pair.
void AviParser::ReadDvFormat() {
    uint8_t bytes[avi::kDvInfoSize];
    const uint32_t got = ReadPadded(*source, bytes, sizeof bytes);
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
        stream.format.codecId = kPcmCodecId;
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
        const uint32_t ms = TruncateMs(mainHeader.totalFrames / frameRate * 1000.0);
        longestVideoMs = std::max(longestVideoMs, ms);
    }
    SetBool(KeyHasVideo, 1);
    AddStream(stream);
}

void AviParser::ReadTextTag(uint32_t id, uint64_t paddedSize) {
    switch (id) {
        case FourCC("INAM"):
        case FourCC("DTIM"):
        case FourCC("ISFT"):
        case FourCC("SRAT"):
        case FourCC("IKEY"): break;
        default: return;  // other tags are not reported
    }
    // At most kMaxInfoTagSize bytes, and no more than the file still holds.
    const uint32_t want = static_cast<uint32_t>(ClampToSource(*source, paddedSize));
    std::vector<uint8_t> text(size_t{want} + 1, 0);
    const uint32_t got = ReadPadded(*source, text.data(), want);
    avi::ApplyInfoTag(id, text.data(), got, attributes);
}

// MPEG-4 Part 2 video: the first stream data chunks are read in one go and
// searched for the Visual Object Sequence header.
void AviParser::ScanMovieData(uint64_t listDataSize) {
    const uint64_t limit = std::min<uint64_t>(listDataSize, avi::kMovieScanLimit);
    const uint32_t want = static_cast<uint32_t>(ClampToSource(*source, limit));
    if (want == 0) return;
    std::vector<uint8_t> data(want);
    const uint32_t got = ReadPadded(*source, data.data(), want);
    if (const auto level = avi::FindMpeg4ProfileLevel(data.data(), got)) SetU32(KeyMpeg4ProfileLevel, *level);
}

}  // namespace zan
