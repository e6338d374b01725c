#include "parsers/mkv/MkvTrackEntry.h"

#include <string>

#include "formats/AacConfig.h"
#include "io/Saturate.h"
#include "parsers/mkv/Ebml.h"
#include "parsers/mkv/MkvCodecs.h"
#include "parsers/mkv/MkvIds.h"

namespace zan {
namespace {

constexpr uint64_t kDefaultChannels = 1;
constexpr double kDefaultSamplingFrequency = 8000.0;
constexpr uint32_t kOpusDecodingRate = 48000;

struct VideoFields {
    std::optional<uint64_t> width, height, displayWidth, displayHeight, displayUnit;
};

struct AudioFields {
    std::optional<double> rate, outputRate;
    std::optional<uint64_t> channels, bitDepth;
};

struct EntryFields {
    std::optional<uint64_t> type;
    std::optional<uint64_t> uid;
    std::optional<uint64_t> number;
    std::optional<std::string> codecId;
    std::optional<std::string> codecPrivate;
    std::optional<ByteView> codecPrivateData;
    std::optional<uint64_t> defaultDuration;
    std::optional<VideoFields> video;
    std::optional<AudioFields> audio;
};

template <class T>
void First(std::optional<T>* slot, std::optional<T> value) {
    if (!slot->has_value()) *slot = value;
}

VideoFields ReadVideo(ByteView data) {
    VideoFields v;
    EbmlWalk walk(data);
    EbmlHeader child;
    ByteView value = data;
    while (walk.Next(&child, &value)) {
        switch (child.id) {
            case mkv::kPixelWidth: First(&v.width, ReadEbmlUInt(value)); break;
            case mkv::kPixelHeight: First(&v.height, ReadEbmlUInt(value)); break;
            case mkv::kDisplayWidth: First(&v.displayWidth, ReadEbmlUInt(value)); break;
            case mkv::kDisplayHeight: First(&v.displayHeight, ReadEbmlUInt(value)); break;
            case mkv::kDisplayUnit: First(&v.displayUnit, ReadEbmlUInt(value)); break;
            default: break;
        }
    }
    return v;
}

AudioFields ReadAudio(ByteView data) {
    AudioFields a;
    EbmlWalk walk(data);
    EbmlHeader child;
    ByteView value = data;
    while (walk.Next(&child, &value)) {
        switch (child.id) {
            case mkv::kSamplingFrequency: First(&a.rate, ReadEbmlFloat(value)); break;
            case mkv::kOutputSamplingFrequency: First(&a.outputRate, ReadEbmlFloat(value)); break;
            case mkv::kChannels: First(&a.channels, ReadEbmlUInt(value)); break;
            case mkv::kBitDepth: First(&a.bitDepth, ReadEbmlUInt(value)); break;
            default: break;
        }
    }
    return a;
}

EntryFields ReadFields(ByteView entry) {
    EntryFields f;
    EbmlWalk walk(entry);
    EbmlHeader child;
    ByteView value = entry;
    while (walk.Next(&child, &value)) {
        switch (child.id) {
            case mkv::kTrackType: First(&f.type, ReadEbmlUInt(value)); break;
            case mkv::kTrackUid: First(&f.uid, ReadEbmlUInt(value)); break;
            case mkv::kTrackNumber: First(&f.number, ReadEbmlUInt(value)); break;
            case mkv::kCodecId:
                if (!f.codecId) f.codecId = ReadEbmlString(value, MkvTrackEntry::kMaxCodecId);
                break;
            case mkv::kCodecPrivate:
                if (!f.codecPrivate) {
                    f.codecPrivateData = value;
                    f.codecPrivate = value.Text(MkvTrackEntry::kMaxFormatBlock);
                }
                break;
            case mkv::kDefaultDuration: First(&f.defaultDuration, ReadEbmlUInt(value)); break;
            case mkv::kVideo:
                if (!f.video) f.video = ReadVideo(value);
                break;
            case mkv::kAudio:
                if (!f.audio) f.audio = ReadAudio(value);
                break;
            default: break;
        }
    }
    return f;
}

uint32_t U32(std::optional<uint64_t> v) { return SaturateToU32(v.value_or(0)); }
uint16_t U16(uint64_t v) { return v > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(v); }

void NameCodec(const EntryFields& f, StreamRecord* record) {
    const std::string id = f.codecId.value_or("");
    MkvCodec codec = MkvCodecFromId(id);
    if (f.codecPrivate) {
        if (IsMkvVideoForWindows(id)) codec = MkvCodecFromBitmapHeader(*f.codecPrivate);
        if (IsMkvAudioCompression(id)) codec = MkvCodecFromWaveFormat(*f.codecPrivate);
    }
    record->SetCodecName(codec.name);
    record->format.codecId = codec.codecId;
}

StreamRecord VideoRecord(const EntryFields& f) {
    StreamRecord record(StreamVideo);
    const VideoFields& v = *f.video;
    VideoFormat video{};
    // The video block of a Matroska record gives its own size first.
    video.blockSize = sizeof(VideoFormat);
    video.width = U32(v.width);
    video.height = U32(v.height);
    const bool pixels = v.displayUnit.value_or(0) == 0;
    video.aspectX = U32(v.displayWidth ? v.displayWidth : (pixels ? v.width : std::nullopt));
    video.aspectY = U32(v.displayHeight ? v.displayHeight : (pixels ? v.height : std::nullopt));
    // Frame durations such as 41708333 ns (24000/1001 frames a second) are
    // not whole divisors of a second.
    if (f.defaultDuration.value_or(0) != 0) video.frameRate = 1e9 / static_cast<double>(*f.defaultDuration);
    record.SetVideo(video);
    NameCodec(f, &record);
    return record;
}

// See MkvTrackEntry.h; nullopt when only the track's statistics could
// tell the bit rate.
std::optional<uint32_t> AudioBitRate(const EntryFields& f, const AudioFormat& audio) {
    const std::string id = f.codecId.value_or("");
    const uint32_t pcm = SaturateToU32(uint64_t{audio.bitsPerSample} * audio.channels * audio.samplesPerSec);
    if (IsMkvPcm(id)) return pcm;
    uint32_t bitRate = 0;
    if (IsMkvAudioCompression(id) && f.codecPrivate) bitRate = MkvWaveFormatBitRate(*f.codecPrivate, pcm);
    if (IsMkvVorbis(id) && f.codecPrivateData) bitRate = MkvVorbisNominalBitRate(*f.codecPrivateData);
    if (bitRate == 0) return std::nullopt;
    return bitRate;
}

StreamRecord AudioRecord(const EntryFields& f, bool* bitRateUnknown) {
    StreamRecord record(StreamAudio);
    const AudioFields& a = *f.audio;
    AudioFormat audio{};
    // The output rate is the one heard (twice the coded rate for AAC with
    // SBR); ffprobe reports it too.
    const double rate = a.outputRate.value_or(a.rate.value_or(kDefaultSamplingFrequency));
    audio.samplesPerSec = SaturateToU32(rate);
    // An Opus stream always plays at 48 kHz. Muxers copy the input rate of
    // the Opus header into SamplingFrequency (44100 for a CD source remuxed
    // from an .opus file), which is not the rate of the decoded audio; the
    // same stream in Ogg is reported at 48 kHz too.
    if (IsMkvOpus(f.codecId.value_or(""))) audio.samplesPerSec = kOpusDecodingRate;
    // Without an output rate, HE-AAC signalled in the AudioSpecificConfig
    // still plays at its SBR rate.
    if (!a.outputRate && f.codecPrivate && IsMkvAac(f.codecId.value_or(""))) {
        AacConfig config;
        const auto* bytes = reinterpret_cast<const uint8_t*>(f.codecPrivate->data());
        if (ReadAudioSpecificConfig(bytes, f.codecPrivate->size(), &config) && config.sbr) {
            audio.samplesPerSec = config.samplesPerSec;
        }
    }
    audio.channels = U16(a.channels.value_or(kDefaultChannels));
    audio.bitsPerSample = U16(a.bitDepth.value_or(0));
    const std::optional<uint32_t> bitRate = AudioBitRate(f, audio);
    audio.bitRate = bitRate.value_or(0);
    *bitRateUnknown = !bitRate.has_value();
    record.SetAudio(audio);
    NameCodec(f, &record);
    return record;
}

}  // namespace

std::optional<MkvTrackEntry::Track> MkvTrackEntry::Read(ByteView entry) {
    const EntryFields f = ReadFields(entry);
    if (f.type == mkv::kTrackVideo && f.video) {
        return Track{VideoRecord(f), f.uid.value_or(0), f.number.value_or(0), false, MkvFrameHeader::None};
    }
    if (f.type == mkv::kTrackAudio && f.audio) {
        bool unknown = false;
        StreamRecord record = AudioRecord(f, &unknown);
        return Track{record, f.uid.value_or(0), f.number.value_or(0), unknown,
                     MkvFrameHeaderOf(f.codecId.value_or(""))};
    }
    return std::nullopt;
}

}  // namespace zan
