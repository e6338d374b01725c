#include "parsers/realmedia/RealMediaParser.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "io/ByteCursor.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/realmedia/RealAudioHeader.h"
#include "platform/Platform.h"

namespace zan {
namespace {

constexpr uint32_t kChunkHeaderBytes = 10;
// Bytes of a RealVideo type-specific block that are read; fields missing
// from a shorter block count as 0.
constexpr size_t kRealVideoBytes = 34;
// RealAudio 1.0 (14.4) codes 160 samples at 8000 Hz in 20 bytes: 1000
// bytes per second, so the data size in bytes is the duration in ms.
constexpr uint32_t kVersion3BytesPerSecond = 1000;

std::u16string AnsiText(std::string_view bytes) { return platform::AnsiToUtf16(bytes); }

// A u8-counted string; an empty one is a valid, empty string. Empty
// optional when the view ends first.
std::optional<std::string> ReadCounted8(ByteView& view) {
    const uint8_t length = view.U8();
    std::string text = view.Text(length);
    if (view.RanOut()) return std::nullopt;
    return text;
}

std::optional<std::string> ReadCounted16(ByteView& view) {
    const uint16_t length = view.BE16();
    std::string text = view.Text(length);
    if (view.RanOut()) return std::nullopt;
    return text;
}

// 16.16 fixed point from 0x10000 up; smaller values are whole frames per
// second as they stand.
double RealVideoFrameRate(uint32_t field) { return field >= 0x10000 ? field / 65536.0 : field; }

}  // namespace

RealMediaParser::RealMediaParser(SourceHandle* src) : MediaParser(src) {
    SetBool(KeyHasVideo, 0);
    SetBool(KeyHasAudio, 0);
    SetBool(KeySeekable, 1);
    SetU32(KeyMediaType, 0);
}

uint32_t RealMediaParser::LoadFile() {
    ByteView file(*source);
    const uint32_t signature = file.BE32();
    file.Seek(0);
    if (signature == rm::kRealAudioSignature) return ReadRealAudioFile(file);
    if (signature != FourCC(".RMF")) return ZAN_E_FAIL;
    const uint32_t walked = WalkChunks(file);
    if (static_cast<int32_t>(walked) < 0) return walked;
    return Finish();
}

// Each chunk is left at its own end: a size below the header or one that
// runs past the file ends the walk at the file's end, so the walk always
// advances and never leaves the file.
uint32_t RealMediaParser::WalkChunks(ByteView& file) {
    for (uint32_t n = 0; n < kMaxChunks && file.Left() >= kChunkHeaderBytes; ++n) {
        const uint32_t id = file.BE32();
        const uint32_t size = file.BE32();
        file.Skip(2);  // object version
        if (size < kChunkHeaderBytes) break;
        ByteView chunk = file.Child(size - kChunkHeaderBytes);
        uint32_t result = ZAN_OK;
        switch (id) {
            case FourCC("PROP"):
                chunk.Skip(4 + 16);  // maximum bit rate; average bit rate, packet sizes and count
                if (const uint32_t duration = chunk.BE32(); !chunk.RanOut()) {
                    durationMs = duration;
                    SetU32(KeyDuration, durationMs);
                }
                break;
            case FourCC("MDPR"): result = ReadMediaProperties(chunk); break;
            case FourCC("CONT"): result = ReadContentDescription(chunk); break;
            default: break;  // .RMF, DATA, INDX and others carry nothing we report
        }
        if (static_cast<int32_t>(result) < 0) return result;
        // A chunk smaller than the fields it must hold ends the walk.
        if (chunk.RanOut()) break;
        file.Seek(chunk.End());
    }
    return ZAN_OK;
}

uint32_t RealMediaParser::ReadMediaProperties(ByteView& chunk) {
    chunk.Skip(2 + 4);  // stream number, maximum bit rate
    avgBitRate = chunk.BE32();
    chunk.Skip(20);     // packet sizes, start time, preroll, duration
    const auto name = ReadCounted8(chunk);
    const auto mime = ReadCounted8(chunk);
    if (!name || !mime) return ZAN_E_FAIL;
    const uint32_t length = chunk.BE32();
    if (chunk.RanOut() || length > chunk.Left() || length > kMaxTypeSpecific) return ZAN_OK;
    const std::vector<uint8_t> data = chunk.Bytes(length);
    if (data.size() != length) return ZAN_OK;

    if (*mime == "audio/x-pn-realaudio") {
        if (ReadRealAudioStream(data)) audioFound = 1;
        SetU32(KeyAudioBitRate, avgBitRate);
    } else if (*mime == "video/x-pn-realvideo") {
        videoFound = 1;
        ReadRealVideo(data);
    } else if (*mime == "audio/x-pn-multirate-realaudio") {
        multirateAudio = 1;
    } else if (*mime == "video/x-pn-multirate-realvideo") {
        multirateVideo = 1;
    }
    return ZAN_OK;
}

// Title and author; the copyright and comment that follow are not read.
// Empty strings are ordinary (most tools write all four, often empty).
uint32_t RealMediaParser::ReadContentDescription(ByteView& chunk) {
    const auto title = ReadCounted16(chunk);
    if (!title) return ZAN_E_FAIL;
    SetString(KeyTitle, AnsiText(*title));
    const auto author = ReadCounted16(chunk);
    if (!author) return ZAN_E_FAIL;
    SetString(KeyArtist, AnsiText(*author));
    return ZAN_OK;
}

// RealVideo type-specific data: size (4), "VIDO" (4), codec code (4),
// width (2), height (2), bits per pixel (2), 4 bytes, frame rate (4).
void RealMediaParser::ReadRealVideo(std::span<const uint8_t> data) {
    uint8_t d[kRealVideoBytes] = {};
    std::copy_n(data.begin(), std::min(data.size(), kRealVideoBytes), d);
    const uint32_t fourcc = LoadLE32(d + 8);
    const uint16_t width = LoadBE16(d + 12);
    const uint16_t height = LoadBE16(d + 14);
    const double frameRate = RealVideoFrameRate(LoadBE32(d + 22));
    SetDouble(KeyFrameRate, frameRate);
    SetU16(KeyWidth, width);
    SetU16(KeyHeight, height);
    SetU32(KeyVideoBitRate, avgBitRate);

    StreamRecord stream(StreamVideo);
    stream.SetCodecName(FourccName(fourcc));
    stream.format.codecId = FourccCodecId(fourcc);
    VideoFormat video{};
    video.width = width;
    video.height = height;
    video.bitRate = avgBitRate;
    video.frameRate = frameRate;
    stream.SetVideo(video);
    AddStream(stream);
}

bool RealMediaParser::ReadRealAudioStream(std::span<const uint8_t> data) {
    const auto header = rm::ReadRealAudioHeader(data);
    if (!header) return false;
    const AudioFormat& wave = header->wave;
    const std::u16string_view name = WaveTagName(wave.formatTag);
    SetString(KeyAudioCodecName, name);
    SetBlob(KeyAudioFormat, &wave, 20);

    StreamRecord stream(StreamAudio);
    stream.SetCodecName(name);
    stream.SetAudio(wave);
    stream.format.codecId = WaveTagCodecId(wave.formatTag);
    stream.FormatAudio().bitRate = avgBitRate;
    AddStream(stream);
    return true;
}

uint32_t RealMediaParser::ReadRealAudioFile(ByteView& file) {
    file.Seek(4);
    const uint16_t version = file.BE16();
    if (version == 4 || version == 5) {
        std::vector<uint8_t> head(256);
        file.Seek(0);
        head.resize(file.ReadSome(head.data(), head.size()));
        if (head.size() > 100 && !ReadRealAudioStream(head)) return Finish();
        audioFound = 1;
        ByteView fields(*source);
        fields.Seek(28);
        const uint64_t bytes = fields.BE32();
        const uint64_t rate = fields.BE32();
        if (rate != 0) {
            // Whole seconds first, as the header's figures are per minute.
            const uint32_t ms = SaturateToU32(bytes * 60 / rate * 1000);
            durationMs = std::max(durationMs, ms);
            SetU32(KeyDuration, ms);
        }
        // Only version 4 files carry their title and author in the
        // header; in version 5 these bytes are codec fields.
        if (version == 4) {
            fields.Seek(56);
            fields.Skip(fields.U8());      // interleaver id
            fields.Skip(fields.U8() + 3);  // codec code and 3 bytes
            if (const auto title = ReadCounted8(fields)) {
                SetString(KeyTitle, AnsiText(*title));
                if (const auto author = ReadCounted8(fields)) SetString(KeyArtist, AnsiText(*author));
            }
        }
    } else if (version <= 3) {
        ReadVersion3File(file);
    }
    return Finish();
}

// RealAudio 1.0: always 14.4 coding, mono, 8000 Hz.
void RealMediaParser::ReadVersion3File(ByteView& file) {
    audioFound = 1;
    SetString(KeyAudioCodecName, u"Real Audio");
    AudioFormat wave{};
    wave.channels = 1;
    wave.samplesPerSec = 8000;
    wave.bitsPerSample = 16;
    SetBlob(KeyAudioFormat, &wave, 20);
    file.Seek(18);
    const uint32_t dataBytes = file.BE32();
    const uint32_t ms = SaturateToU32(uint64_t{dataBytes} * 1000 / kVersion3BytesPerSecond);
    durationMs = std::max(durationMs, ms);
    SetU32(KeyDuration, ms);

    StreamRecord stream(StreamAudio);
    stream.SetCodecName(u"Real Audio");
    stream.SetAudio(wave);
    stream.format.codecId = kCodecRealAudio;
    AddStream(stream);

    if (const auto title = ReadCounted8(file)) {
        SetString(KeyTitle, AnsiText(*title));
        if (const auto author = ReadCounted8(file)) SetString(KeyArtist, AnsiText(*author));
    }
}

uint32_t RealMediaParser::Finish() {
    if (videoFound == 0 && audioFound == 0) {
        if (multirateAudio == 0 && multirateVideo == 0) return ZAN_E_FAIL;
        SetBool(KeyMultiRate, 1);
    }
    SetBool(KeyHasVideo, videoFound);
    SetBool(KeyHasAudio, audioFound);
    if (audioFound != 0 || multirateAudio != 0) SetU32(KeyMediaType, MediaRealAudio);
    if (videoFound != 0 || multirateVideo != 0) SetU32(KeyMediaType, MediaRealMedia);
    return ZAN_OK;
}

}  // namespace zan
