#include "parsers/asf/AsfStreams.h"

#include "core/AttributeKeys.h"
#include "core/FactRecorder.h"
#include "formats/WaveFormat.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "parsers/asf/AsfGuids.h"
#include "parsers/asf/AsfObjects.h"
#include "parsers/asf/AsfPackets.h"

namespace zan::asf {
namespace {

// The video format block of ASF records starts with its own size.
constexpr uint32_t kVideoBlockSize = 48;

// Codec ids that the FourCC and wave tag tables do not tell apart.
struct CodecIdOverride {
    uint32_t tag;
    uint32_t codecId;
};
constexpr CodecIdOverride kVideoIds[] = {
    {FourCCLE("MP43"), kCodecMicrosoftMpeg4VideoCodecV3},
    {FourCCLE("MP42"), kCodecMicrosoftMpeg4VideoCodecV2},
    {FourCCLE("MPG4"), kCodecMicrosoftMpeg4VideoCodecV1},
    {FourCCLE("WMVA"), kCodecWindowsMediaVideo9AdvancedProfile},
};
constexpr CodecIdOverride kAudioIds[] = {
    {0x0162, kCodecWindowsMediaAudioV9Professional},
    {0x0163, kCodecWindowsMediaAudioV9Lossless},
    {0x0075, kCodecVoxwareMetasound},
    {0x0130, kCodecAcelpNet},
};
// A recording's audio knows only the two WMA 9 ids.
constexpr size_t kDvrMsAudioIds = 2;

template <size_t N>
bool Override(const CodecIdOverride (&table)[N], size_t count, uint32_t tag, uint32_t* codecId) {
    for (size_t i = 0; i < count && i < N; ++i) {
        if (table[i].tag == tag) {
            *codecId = table[i].codecId;
            return true;
        }
    }
    return false;
}

}  // namespace

uint32_t AudioBitRate(const AudioFormat& audio) {
    if (audio.avgBytesPerSec != 0) return audio.avgBytesPerSec * 8;
    return static_cast<uint32_t>(audio.bitsPerSample) * audio.channels * audio.samplesPerSec;
}

// File Properties body: file ID (16), file size, creation date and data
// packet count (8 each), play duration and send duration (100-ns units),
// preroll (ms), flags, packet sizes and maximum bit rate.
void AsfStreams::ReadFileProperties(ByteView& body) {
    body.Skip(16 + 8 + 8 + 8);
    const uint64_t playDuration = body.LE64();
    body.Skip(8);
    const uint64_t prerollTicks = static_cast<uint64_t>(body.LE32()) * 10000;
    // The play duration includes the preroll.
    durationMs_ = playDuration > prerollTicks ? (playDuration - prerollTicks) / 10000 : 0;
    attributes_.SetU32(KeyDuration, static_cast<uint32_t>(durationMs_));
    // The preroll's high word and the flags, then the minimum and maximum
    // data packet size, which are equal: packets have one fixed size.
    body.Skip(4 + 4);
    const uint32_t minimum = body.LE32();
    const uint32_t maximum = body.LE32();
    packetSize_ = !body.RanOut() && minimum == maximum ? minimum : 0;
}

void AsfStreams::MeasureFrameRates(ByteView dataBody) {
    for (const auto& [number, record] : streams_) {
        if (record.info.kind != StreamVideo) continue;
        const auto extra = extras_.find(number);
        if (extra != extras_.end() && extra->second.frameRate != 0) continue;
        const auto rate = FrameRateFromTimes(ReadPresentationTimes(dataBody, packetSize_, static_cast<uint32_t>(number)));
        if (rate) measuredFrameRates_[number] = *rate;
    }
}

StreamRecord* AsfStreams::Record(int32_t number, StreamKind kind) {
    auto it = streams_.find(number);
    if (it == streams_.end()) {
        if (streams_.size() >= kMaxStreams) return nullptr;
        it = streams_.emplace(number, StreamRecord(kind)).first;
    } else {
        // A stream described twice keeps the later description.
        it->second = StreamRecord(kind);
    }
    return &it->second;
}

StreamExtra* AsfStreams::Extra(int32_t number) {
    auto it = extras_.find(number);
    if (it == extras_.end()) {
        if (extras_.size() >= kMaxStreams) return nullptr;
        it = extras_.emplace(number, StreamExtra{}).first;
    }
    return &it->second;
}

const StreamRecord* AsfStreams::FirstOfKind(StreamKind kind) const {
    for (const auto& [number, record] : streams_) {
        if (record.info.kind == kind) return &record;
    }
    return nullptr;
}

// Stream Properties body: stream type GUID, error correction type GUID,
// time offset (8), type-specific data length T, error correction data
// length, flags (stream number in bits 0-6), 4 spare bytes, then T bytes
// of type-specific data and the error correction data.
void AsfStreams::ReadStreamProperties(ByteView& body) {
    const Guid type = body.GuidLE();
    body.Skip(16 + 8);
    const uint32_t typeDataLength = body.LE32();
    body.Skip(4);
    const int32_t number = body.LE16() & 0x7F;
    body.Skip(4);
    ByteView data = body.Child(typeDataLength);
    if (type == kVideoMedia) {
        ReadVideoStream(number, data);
    } else if (type == kAudioMedia) {
        ReadAudioStream(number, ReadWaveFormat(data));
    } else if (type == kBinaryMedia && readBinaryAudio_) {
        ReadBinaryStream(number, data);
    }
}

// Video type-specific data: encoded width and height (4 each), a flags
// byte, the format data size (2), then a bitmap info header: its size,
// width, height (signed 32-bit), planes, bit count, compression FourCC, ...
void AsfStreams::ReadVideoStream(int32_t number, ByteView& data) {
    StreamRecord* record = Record(number, StreamVideo);
    if (record == nullptr) return;
    attributes_.SetBool(KeyHasVideo, 1);
    attributes_.SetU64(KeyVideoDuration, durationMs_);
    data.Skip(4 + 4 + 1 + 2 + 4);
    VideoFormat video{};
    video.blockSize = kVideoBlockSize;
    video.width = data.LE32();
    video.height = data.LE32();
    data.Skip(2 + 2);
    const uint32_t fourcc = data.LE32();
    record->SetVideo(video);
    if (StreamExtra* extra = Extra(number)) extra->codecTag = fourcc;
    record->SetCodecName(FourccName(fourcc));
    record->format.codecId = FourccCodecId(fourcc);
}

void AsfStreams::ReadAudioStream(int32_t number, const AudioFormat& wave) {
    StreamRecord* record = Record(number, StreamAudio);
    if (record == nullptr) return;
    attributes_.SetBool(KeyHasAudio, 1);
    attributes_.SetU64(KeyAudioDuration, durationMs_);
    record->SetAudio(wave);
    record->FormatAudio().bitRate = AudioBitRate(wave);
    if (StreamExtra* extra = Extra(number)) extra->codecTag = wave.formatTag;
    record->SetCodecName(WaveTagName(wave.formatTag));
    record->format.codecId = WaveTagCodecId(wave.formatTag);
}

// Binary Media type-specific data of a recording's audio stream: media
// type GUID, subtype GUID, three u32 values (fixed-size samples, temporal
// compression, sample size), format type GUID, format size, then the
// format block, here a wave format. Other binary streams are not listed.
void AsfStreams::ReadBinaryStream(int32_t number, ByteView& data) {
    if (data.GuidLE() != kBinaryAudioMediaType) return;
    data.Skip(16 + 12 + 16);
    const uint32_t formatSize = data.LE32();
    ByteView format = data.Child(formatSize);
    if (data.RanOut() || format.Size() < 16) return;
    ReadAudioStream(number, ReadWaveFormat(format));
}

// Extended Stream Properties body: start and end time (8 each), data bit
// rate, buffer size, initial buffer fullness, the alternate bit rate,
// buffer size and fullness, maximum object size, flags (4 each), stream
// number, language index (2 each), average time per frame (8, 100-ns
// units), stream name count, payload extension system count (2 each),
// the names, the extension systems, then optionally an embedded Stream
// Properties Object.
void AsfStreams::ReadExtendedStreamProperties(ByteView& body) {
    body.Skip(8 + 8);
    const uint32_t bitRate = body.LE32();
    body.Skip(4 + 24);
    const int32_t number = body.LE16();
    const uint16_t languageIndex = body.LE16();
    const uint32_t timePerFrame = static_cast<uint32_t>(body.LE64());
    const uint16_t nameCount = body.LE16();
    const uint16_t extensionCount = body.LE16();
    if (StreamExtra* extra = Extra(number)) {
        extra->bitRate = bitRate;
        extra->frameRate = timePerFrame == 0 ? 0 : static_cast<uint32_t>(10000000.0 / timePerFrame);
        if (!body.RanOut()) extra->languageIndex = languageIndex;
    }
    for (uint32_t i = 0; i < nameCount && !body.RanOut(); ++i) {
        body.Skip(2);
        body.Skip(body.LE16());
    }
    for (uint32_t i = 0; i < extensionCount && !body.RanOut(); ++i) {
        body.Skip(16 + 2);
        body.Skip(body.LE32());
    }
    if (body.RanOut()) return;
    // The embedded Stream Properties Object: its GUID is not compared, its
    // size bounds it like any other object.
    if (!body.Has(kStreamPropertiesSize)) return;
    const uint64_t start = body.Position();
    body.Skip(16);
    const uint64_t size = body.LE64();
    if (size < kStreamPropertiesSize) return;
    body.Seek(start + kObjectHeaderSize);
    ByteView embedded = body.Child(size - kObjectHeaderSize);
    ReadStreamProperties(embedded);
}

// Codec List body: a spare GUID, an entry count, then per entry: type (2),
// name length in units (2), name, description length in units (2),
// description, information length in bytes (2), information.
void AsfStreams::ReadCodecList(ByteView& body) {
    body.Skip(16);
    const uint32_t count = body.LE32();
    // Each entry takes at least its four length and type fields.
    constexpr uint64_t kMinEntry = 8;
    for (uint32_t i = 0; i < count && body.Has(kMinEntry) && codecs_.size() < kMaxCodecEntries; ++i) {
        CodecListEntry entry;
        entry.kind = body.LE16();
        entry.name = ReadUtf16Prefix(body, uint64_t{body.LE16()} * 2, kMaxCodecNameUnits);
        body.Skip(uint64_t{body.LE16()} * 2);
        const uint16_t infoLength = body.LE16();
        if (infoLength == 2) {
            entry.information = body.LE16();
        } else if (infoLength == 4) {
            entry.information = body.LE32();
        } else {
            body.Skip(infoLength);
        }
        if (body.RanOut()) break;
        codecs_.push_back(std::move(entry));
    }
}

const std::u16string* AsfStreams::CodecListName(uint16_t kind, uint32_t information) const {
    for (const CodecListEntry& entry : codecs_) {
        if (entry.kind == kind && entry.information == information) return &entry.name;
    }
    return nullptr;
}

void AsfStreams::CompleteRecords(CodecIdRules rules) {
    for (auto& [number, record] : streams_) {
        const auto measured = measuredFrameRates_.find(number);
        if (measured != measuredFrameRates_.end() && record.info.kind == StreamVideo) {
            record.InfoVideo().frameRate = record.FormatVideo().frameRate = measured->second;
        }
        const auto it = extras_.find(number);
        if (it == extras_.end()) continue;
        const StreamExtra& extra = it->second;
        if (record.info.kind == StreamVideo) {
            record.InfoVideo().bitRate = record.FormatVideo().bitRate = extra.bitRate;
            if (measured == measuredFrameRates_.end()) {
                record.InfoVideo().frameRate = record.FormatVideo().frameRate = extra.frameRate;
            }
            if (const std::u16string* name = CodecListName(1, extra.codecTag)) record.SetCodecName(*name);
            if (rules == CodecIdRules::Asf) Override(kVideoIds, std::size(kVideoIds), extra.codecTag, &record.format.codecId);
        } else {
            if (const std::u16string* name = CodecListName(2, extra.codecTag)) record.SetCodecName(*name);
            const size_t count = rules == CodecIdRules::Asf ? std::size(kAudioIds) : kDvrMsAudioIds;
            Override(kAudioIds, count, extra.codecTag, &record.format.codecId);
        }
    }
}

void AsfStreams::SetFirstVideoAttributes() {
    const StreamRecord* video = FirstOfKind(StreamVideo);
    if (video == nullptr) return;
    const VideoFormat& v = video->info.format.video;
    attributes_.SetU16(KeyWidth, static_cast<uint16_t>(v.width));
    attributes_.SetU16(KeyHeight, static_cast<uint16_t>(v.height));
    attributes_.SetU32(KeyVideoBitRate, v.bitRate);
    attributes_.SetDouble(KeyFrameRate, v.frameRate);
    // An estimate: whole seconds times whole frames per second.
    const uint64_t frames = (durationMs_ / 1000) * static_cast<uint64_t>(v.frameRate);
    attributes_.SetU32(KeyFrameCount, static_cast<uint32_t>(frames));
    attributes_.SetString(KeyVideoCodecName, std::u16string_view(reinterpret_cast<const char16_t*>(video->info.codecName)));
}

void AsfStreams::SetFirstAudioAttributes() {
    const StreamRecord* audio = FirstOfKind(StreamAudio);
    if (audio == nullptr) return;
    const AudioFormat& a = audio->info.format.audio;
    attributes_.SetU32(KeyAudioBitRate, AudioBitRate(a));
    attributes_.SetString(KeyAudioCodecName, std::u16string_view(reinterpret_cast<const char16_t*>(audio->info.codecName)));
    attributes_.SetBlob(KeyAudioFormat, audio->info.format.bytes, 20);
}

void AsfStreams::ReadLanguageList(ByteView& body) {
    const uint16_t count = body.LE16();
    for (uint32_t i = 0; i < count && !body.RanOut() && languages_.size() < kMaxLanguages; ++i) {
        const uint8_t bytes = body.U8();
        languages_.push_back(ReadUtf16Prefix(body, bytes, bytes / 2));
    }
}

void AsfStreams::Finish(CodecIdRules rules, std::vector<StreamRecord>& out) {
    CompleteRecords(rules);
    SetFirstVideoAttributes();
    SetFirstAudioAttributes();
    FactRecorder facts(attributes_);
    for (const auto& [number, record] : streams_) {
        // The language of the stream's entry in the language list.
        const auto extra = extras_.find(number);
        if (extra != extras_.end() && extra->second.languageIndex && *extra->second.languageIndex < languages_.size()) {
            facts.Language(static_cast<uint32_t>(out.size()), languages_[*extra->second.languageIndex]);
        }
        out.push_back(record);
    }
}

}  // namespace zan::asf
