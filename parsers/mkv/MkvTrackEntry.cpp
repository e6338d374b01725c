#include "parsers/mkv/MkvTrackEntry.h"

#include <string>

#include "formats/AacConfig.h"
#include "formats/AvcDecoderConfig.h"
#include "formats/VideoConfigRecords.h"
#include "io/ByteCursor.h"
#include "platform/Text.h"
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
    std::optional<uint64_t> bitsPerChannel, range, primaries, transfer, matrix;
    std::optional<uint64_t> projectionType;
    std::optional<double> roll;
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
    std::optional<std::string> language, languageBcp47;
    std::optional<uint64_t> flagDefault, flagForced;
    std::optional<VideoFields> video;
    std::optional<AudioFields> audio;
};

// Keeps the first value that could be read. An empty value leaves the slot open, so a later child
// of the same kind can still fill it.
template <class T>
void First(std::optional<T>* slot, std::optional<T> value) {
    if (!slot->has_value()) *slot = value;
}

// Colour: the code points of ISO/IEC 23091-2, the bits per channel, and
// Range (0 unspecified, 1 broadcast, 2 full, 3 as the matrix and
// transfer define it).
void ReadColour(ByteView data, VideoFields* v) {
    EbmlWalk walk(data);
    EbmlHeader child;
    ByteView value = data;
    while (walk.Next(&child, &value)) {
        switch (child.id) {
            case mkv::kBitsPerChannel: First(&v->bitsPerChannel, ReadEbmlUInt(value)); break;
            case mkv::kColourRange: First(&v->range, ReadEbmlUInt(value)); break;
            case mkv::kPrimaries: First(&v->primaries, ReadEbmlUInt(value)); break;
            case mkv::kTransferCharacteristics: First(&v->transfer, ReadEbmlUInt(value)); break;
            case mkv::kMatrixCoefficients: First(&v->matrix, ReadEbmlUInt(value)); break;
            default: break;
        }
    }
}

// Projection: its type (0 rectangular) and the roll, counterclockwise
// degrees about the forward vector.
void ReadProjection(ByteView data, VideoFields* v) {
    EbmlWalk walk(data);
    EbmlHeader child;
    ByteView value = data;
    while (walk.Next(&child, &value)) {
        if (child.id == mkv::kProjectionType) First(&v->projectionType, ReadEbmlUInt(value));
        if (child.id == mkv::kProjectionPoseRoll) First(&v->roll, ReadEbmlFloat(value));
    }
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
            case mkv::kColour: ReadColour(value, &v); break;
            case mkv::kProjection: ReadProjection(value, &v); break;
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
            case mkv::kLanguage:
                if (!f.language) f.language = ReadEbmlString(value, 64);
                break;
            case mkv::kLanguageBcp47:
                if (!f.languageBcp47) f.languageBcp47 = ReadEbmlString(value, 64);
                break;
            case mkv::kFlagDefault: First(&f.flagDefault, ReadEbmlUInt(value)); break;
            case mkv::kFlagForced: First(&f.flagForced, ReadEbmlUInt(value)); break;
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
// Clamps rather than wraps: 70000 gives 65535, where the cast alone would give 4464.
uint16_t U16(uint64_t v) { return v > UINT16_MAX ? UINT16_MAX : static_cast<uint16_t>(v); }

// The CodecID gives the first answer. For the two wrapper ids the real codec is named inside
// CodecPrivate, so that answer is then replaced; without a CodecPrivate the first one stands.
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
    // Each axis falls back on its own, and only when the unit is pixels. A 1440x1080 picture with
    // DisplayWidth 1920 and no DisplayHeight gives 1920 by 1080. In another unit a missing display
    // size stays 0, since a pixel count could not be set against it.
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

// ffprobe's names of the subtitle codecs.
struct SubtitleCodec {
    const char* id;
    const char16_t* name;
};
constexpr SubtitleCodec kSubtitleCodecs[] = {
    {"S_TEXT/UTF8", u"subrip"},           {"S_TEXT/ASCII", u"text"},
    {"S_TEXT/SSA", u"ass"},               {"S_TEXT/ASS", u"ass"},
    {"S_SSA", u"ass"},                    {"S_ASS", u"ass"},
    {"S_TEXT/WEBVTT", u"webvtt"},         {"D_WEBVTT/SUBTITLES", u"webvtt"},
    {"D_WEBVTT/CAPTIONS", u"webvtt"},     {"D_WEBVTT/DESCRIPTIONS", u"webvtt"},
    {"S_VOBSUB", u"dvd_subtitle"},        {"S_HDMV/PGS", u"hdmv_pgs_subtitle"},
    {"S_HDMV/TEXTST", u"hdmv_text_subtitle"}, {"S_DVBSUB", u"dvb_subtitle"},
    {"S_ARIBSUB", u"arib_caption"},
};

std::u16string SubtitleCodecName(const std::string& id) {
    const std::u16string wide = Utf8ToUtf16(id);
    for (const SubtitleCodec& c : kSubtitleCodecs) {
        if (EqualsNoCase(wide, Utf8ToUtf16(c.id))) return c.name;
    }
    return wide;
}

// The language as ISO 639-2 where the entry gives it so: Language when it
// names one; without Language its default, "eng", unless LanguageBCP47
// names another language (writers store both, and leave out Language when
// it is "eng": "en" with no Language is English). Otherwise the BCP 47
// tag. "und" (undetermined) is no language.
std::string Language(const EntryFields& f) {
    const std::string tag = f.languageBcp47.value_or("");
    const bool haveTag = !tag.empty() && tag != "und";
    if (f.language) {
        if (!f.language->empty() && *f.language != "und") return *f.language;
        return haveTag ? tag : std::string();
    }
    const std::string primary = tag.substr(0, tag.find('-'));
    if (!haveTag || primary == "en" || primary == "eng") return "eng";
    return tag;
}

// The configuration record in the codec private data of AVC, HEVC, AV1
// and VP9 (for VP9 a list of features: ID (1), length (1), value; ID 3 is
// the bit depth). Theora, whose private data are its three headers, and
// VP8, which has none, code 8-bit samples only.
VideoCodingFacts CodecPrivateFacts(const EntryFields& f) {
    VideoCodingFacts facts;
    const std::string id = f.codecId.value_or("");
    if (id == "V_VP8") {
        facts.bitDepth = 8;
        return facts;
    }
    if (!f.codecPrivateData) return facts;
    ByteView data = *f.codecPrivateData;
    const std::vector<uint8_t> bytes = data.Bytes(static_cast<size_t>(std::min<uint64_t>(data.Size(), MkvTrackEntry::kMaxVideoConfig)));
    const std::span<const uint8_t> record(bytes);
    if (id == "V_MPEG4/ISO/AVC") {
        ByteCursor c(bytes.data(), bytes.size());
        AvcDecoderConfig config;
        ReadAvcDecoderConfig(c, &config);
        if (!config.sps.empty()) ReadH264SpsFacts(config.sps, &facts);
    } else if (id == "V_MPEGH/ISO/HEVC") {
        const std::span<const uint8_t> sps = HevcConfigSps(record);
        if (sps.empty() || !ReadHevcSpsFacts(sps, &facts)) ReadHevcConfigBitDepth(record, &facts.bitDepth);
    } else if (id == "V_AV1") {
        ReadAv1ConfigRecord(record, &facts);
    } else if (id == "V_THEORA") {
        facts.bitDepth = 8;
    } else if (id == "V_VP9") {
        for (size_t at = 0; at + 2 <= bytes.size(); at += 2 + bytes[at + 1]) {
            if (bytes[at] == 3 && bytes[at + 1] == 1 && at + 2 < bytes.size()) facts.bitDepth = bytes[at + 2];
        }
    }
    return facts;
}

MkvTrackEntry::Facts TrackFacts(const EntryFields& f) {
    MkvTrackEntry::Facts facts;
    facts.language = Language(f);
    facts.isDefault = f.flagDefault.value_or(1) != 0;
    facts.forced = f.flagForced.value_or(0) != 0;
    if (f.type != mkv::kTrackVideo || !f.video) return facts;
    const VideoFields& v = *f.video;
    const VideoCodingFacts coding = CodecPrivateFacts(f);
    facts.bitDepth = v.bitsPerChannel ? U32(v.bitsPerChannel) : coding.bitDepth;
    ColourDescription& colour = facts.colour;
    if (v.primaries) colour.primaries = U32(v.primaries);
    if (v.transfer) colour.transfer = U32(v.transfer);
    if (v.matrix) colour.matrix = U32(v.matrix);
    if (v.range == 1u) colour.fullRange = 0;
    if (v.range == 2u) colour.fullRange = 1;
    colour.FillFrom(coding.colour);
    // The roll of a flat (rectangular) projection in quarter turns.
    uint32_t turn = 0;
    if (v.roll && v.projectionType.value_or(0) == 0) {
        const double roll = *v.roll;
        if (roll == roll && roll > -720 && roll < 720 && roll == static_cast<int>(roll) && static_cast<int>(roll) % 90 == 0) {
            turn = static_cast<uint32_t>((720 - static_cast<int>(roll)) % 360);
            facts.rotation = turn;
        } else {
            facts.rotation = 0;
        }
    }
    // The display size in pixels (DisplayUnit 0), else the picture's height
    // and the width the display aspect ratio gives it.
    uint32_t width = U32(v.width), height = U32(v.height);
    const bool pixels = v.displayUnit.value_or(0) == 0;
    if (v.displayWidth && v.displayHeight && *v.displayWidth != 0 && *v.displayHeight != 0) {
        if (pixels) {
            width = U32(v.displayWidth);
            height = U32(v.displayHeight);
        } else {
            width = SaturateToU32(static_cast<double>(height) * static_cast<double>(*v.displayWidth) /
                                  static_cast<double>(*v.displayHeight) + 0.5);
        }
    }
    if (turn == 90 || turn == 270) std::swap(width, height);
    facts.displayWidth = width;
    facts.displayHeight = height;
    return facts;
}

}  // namespace

std::optional<MkvTrackEntry::Track> MkvTrackEntry::Read(ByteView entry) {
    const EntryFields f = ReadFields(entry);
    Track track;
    track.uid = f.uid.value_or(0);
    track.number = f.number.value_or(0);
    if (f.type == mkv::kTrackVideo && f.video) {
        track.record = VideoRecord(f);
    } else if (f.type == mkv::kTrackAudio && f.audio) {
        track.record = AudioRecord(f, &track.bitRateUnknown);
        track.frameHeader = MkvFrameHeaderOf(f.codecId.value_or(""));
    } else if (f.type == mkv::kTrackSubtitle) {
        track.subtitle = true;
        track.subtitleCodec = SubtitleCodecName(f.codecId.value_or(""));
    } else {
        return std::nullopt;
    }
    track.facts = TrackFacts(f);
    return track;
}

}  // namespace zan
