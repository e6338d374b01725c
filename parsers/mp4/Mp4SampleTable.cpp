#include "parsers/mp4/Mp4SampleTable.h"

#include <vector>

#include "core/AttributeKeys.h"
#include "core/FactRecorder.h"
#include "formats/MpegAudioHeader.h"
#include "io/ByteCursor.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Codecs.h"
#include "parsers/mp4/Mp4Descriptors.h"
#include "parsers/mp4/Mp4EntryBoxes.h"
#include "parsers/mp4/Mp4VideoFacts.h"

namespace zan {
namespace {

// Every sample entry starts with size (4), type (4), reserved (6) and data
// reference index (2).
//
// Sound entry, then: version (2), revision (2), vendor (4), channels (2),
// sample size (2), compression id (2), packet size (2), sample rate (16.16),
// and child boxes from offset 36.
constexpr size_t kSoundFixed = 36;
// Visual entry, then: pre-defined and reserved (16), width (2), height (2),
// resolutions, reserved, frame count, compressor name, depth, pre-defined
// (50), and child boxes from offset 86.
constexpr size_t kVisualFixed = 86;

constexpr uint32_t kMsAdpcm = 0x6D730002;     // "ms" + WAVE tag 0x0002
constexpr uint32_t kImaAdpcm = 0x6D730011;    // "ms" + WAVE tag 0x0011
constexpr uint16_t kWaveTagMpegLayer3 = 0x0055;

// Child boxes of a sound entry follow its 36 fixed bytes. A QuickTime
// sound description of version 1 adds 16 bytes (samples per packet, bytes
// per packet, bytes per frame, bytes per sample), one of version 2 36 (its
// own fields for rate, channels and sample layout). ISO files write version
// 0, and the version 1 of ISO keeps the 36 bytes, so the QuickTime offset
// is taken only where a box fits there.
constexpr size_t kQuickTimeV1Extra = 16;
constexpr size_t kQuickTimeV2Extra = 36;

uint64_t SoundChildrenOffset(const uint8_t* e, ByteView entry) {
    const uint16_t version = LoadBE16(e + 16);
    const size_t extra = version == 1 ? kQuickTimeV1Extra : version == 2 ? kQuickTimeV2Extra : 0;
    if (extra == 0) return kSoundFixed;
    const uint64_t at = kSoundFixed + extra;
    if (!entry.Seek(entry.Begin() + at)) return kSoundFixed;
    const uint32_t boxSize = entry.BE32();
    return !entry.RanOut() && boxSize >= 8 && boxSize <= entry.Size() - at ? at : kSoundFixed;
}

// A FourCC("....") value with its bytes in file order, as the shared
// table compares them.
constexpr uint32_t FileOrder(uint32_t type) {
    return (type >> 24) | ((type >> 8) & 0xFF00u) | ((type << 8) & 0xFF0000u) | (type << 24);
}
}  // namespace

bool Mp4SampleTable::Walk(ByteView body) {
    BoxWalk walk(&ctx_.walkDepth);
    const bool ok = walk.Children(body, [&](const BoxHeader& child, ByteView& payload) {
        if (child.type == FourCC("stsd")) {
            SampleDescriptions(payload);
        } else if (child.type == FourCC("stts")) {
            FrameRate(payload);
        } else if (child.type == FourCC("stco") || child.type == FourCC("co64")) {
            FirstChunkOffset(payload, child.type == FourCC("co64"));
        }
        return true;
    });
    NameMpegAudio();
    return ok;
}

// The codec of a sample entry: the shared table, else the family's own.
void Mp4SampleTable::SetEntryCodec(StreamRecord& record, uint32_t type) {
    if (const Mp4Codec* codec = FindMp4Codec(type)) {
        record.SetCodecName(codec->name);
        record.format.codecId = codec->codecId;
        return;
    }
    const uint32_t fileOrder = FileOrder(type);
    record.SetCodecName(FourccName(fileOrder));
    record.format.codecId = FourccCodecId(fileOrder);
}

// "stco" / "co64": version and flags (4), entry count (4), then 32- or
// 64-bit chunk offsets; only the first is kept.
void Mp4SampleTable::FirstChunkOffset(ByteView& box, bool wide) {
    box.BE32();
    const uint32_t count = box.BE32();
    const uint64_t offset = wide ? box.BE64() : box.BE32();
    if (count != 0 && !box.RanOut()) firstChunk_ = offset;
}

// MPEG audio in "mp4a": the version and layer of the frame header at the
// first chunk (one small read), when there is one.
void Mp4SampleTable::NameMpegAudio() {
    if (!pendingMpegAudio_ || !firstChunk_ || *pendingMpegAudio_ >= ctx_.streams.size()) return;
    ByteView file(*ctx_.src);
    if (!file.Seek(*firstChunk_)) return;
    uint8_t header[4];
    if (!file.Read(header, sizeof header) || !IsMpegAudioCandidate(header)) return;
    const MpegAudioHeader frame(LoadBE32(header));
    StreamRecord& record = ctx_.streams[*pendingMpegAudio_];
    record.SetCodecName(frame.CodecName());
    record.format.codecId = frame.CodecId();
    // The frame, not the entry (which writers fill with 2 channels), tells
    // the channel count and rate.
    for (AudioFormat* audio : {&record.InfoAudio(), &record.FormatAudio()}) {
        audio->channels = static_cast<uint16_t>(frame.Channels());
        if (frame.SampleRate() != 0) audio->samplesPerSec = frame.SampleRate();
        audio->blockAlign = static_cast<uint16_t>(uint32_t{audio->channels} * audio->bitsPerSample / 8);
        audio->avgBytesPerSec = uint32_t{audio->blockAlign} * audio->samplesPerSec;
    }
}

// FLAC, ALAC and Opus entries: rate, channels and sample size from their
// configuration box ("dfLa", "alac" - in QuickTime files inside "wave" -,
// "dOps"); returns the bit rate it gives (ALAC's average), else 0.
// The bit rate of an entry whose configuration gives none: the "btrt"
// box's; for PCM, and for an MPEG-4 audio entry whose descriptor gives
// none, what sample size, channels and rate multiply to; 0 for other
// compressed audio, whose product would be that of the decoded samples.
uint32_t Mp4SampleTable::BitRateWithoutConfig(const Mp4EntryBoxes& children, uint32_t type, const AudioFormat& audio) {
    if (const Mp4EntryBoxes::Box* btrt = children.Find(FourCC("btrt"))) {
        const uint32_t rate = ReadBtrtBitRate(btrt->payload.data(), btrt->payload.size());
        if (rate != 0) return rate;
    }
    if (IsPcmEntry(type) || type == FourCC("mp4a")) return audio.avgBytesPerSec * 8;
    return 0;
}

uint32_t Mp4SampleTable::ApplySoundConfig(const Mp4EntryBoxes& children, uint32_t type, AudioFormat* audio) {
    const uint32_t boxType = type == FourCC("fLaC") ? FourCC("dfLa") : type == FourCC("alac") ? FourCC("alac") : FourCC("dOps");
    const Mp4EntryBoxes::Box* box = children.Find(boxType);
    if (box == nullptr) return 0;
    const uint8_t* p = box->payload.data();
    const size_t left = box->payload.size();
    SoundConfig config;
    const bool ok = type == FourCC("fLaC")   ? ReadDfla(p, left, &config)
                    : type == FourCC("alac") ? ReadAlacConfig(p, left, &config)
                                             : ReadDops(p, left, &config);
    if (!ok) return 0;
    audio->samplesPerSec = config.samplesPerSec;
    audio->channels = config.channels;
    if (config.bitsPerSample != 0) audio->bitsPerSample = config.bitsPerSample;
    return config.bitRate;
}

// "stsd": version and flags (4), entry count (4), entries. Only the first
// entry is read; a second one marks the video as not supported (a track
// whose samples change their coding on the way).
void Mp4SampleTable::SampleDescriptions(ByteView& stsd) {
    stsd.BE32();
    const uint32_t count = stsd.BE32();
    if (count == 0 || stsd.RanOut()) return;

    ByteView entryView = stsd.Rest();
    const uint64_t inSource = entryView.Size();
    const uint32_t entrySize = entryView.BE32();
    entryView.Seek(entryView.Begin());
    const bool sound = ctx_.facts.trackKind == TrackKind::Audio;
    const uint64_t fixed = sound ? kSoundFixed : kVisualFixed;
    // The entry as far as the file holds it, within the read limit; the
    // fixed fields are always there (what the file lacks reads as 0).
    uint64_t want = entrySize < inSource ? entrySize : inSource;
    if (want > kMaxEntryBytes) want = kMaxEntryBytes;
    if (want < fixed) want = fixed;
    std::vector<uint8_t> entry(static_cast<size_t>(want), 0);
    const size_t got = entryView.ReadSome(entry.data(), entry.size());
    if (got < 8) return;
    entry.resize(got > fixed ? got : static_cast<size_t>(fixed));  // short fixed fields read as 0
    // The child boxes: as far as the entry size, the file and the read
    // limit go.
    uint64_t childrenEnd = entrySize < inSource ? entrySize : inSource;
    if (childrenEnd > kMaxEntryBytes) childrenEnd = kMaxEntryBytes;
    const ByteView box(entryView.Source(), entryView.Begin(), entryView.Begin() + childrenEnd);

    if (sound) {
        SoundEntry(entry.data(), box);
    } else {
        VisualEntry(entry.data(), box);
    }
    if (count > 1) ctx_.facts.videoSupported = false;
}

void Mp4SampleTable::SoundEntry(const uint8_t* e, ByteView entry) {
    Mp4Facts& facts = ctx_.facts;
    const uint32_t type = LoadBE32(e + 4);
    switch (type) {
        case FourCC("mp4a"):
            facts.audioSupported = true;
            facts.mp4aSeen = true;
            break;
        case FourCC("samr"):
        case FourCC("sawb"):
            facts.audioSupported = true;
            facts.amrSeen = true;
            break;
        case FourCC("raw "):
        case FourCC("twos"):
        case FourCC("sowt"):
            facts.audioSupported = true;
            facts.pcmSeen = true;
            break;
        case FourCC("ulaw"):
        case kMsAdpcm:
        case kImaAdpcm:
            facts.audioSupported = true;
            facts.otherAudioSeen = true;
            break;
        default:
            break;
    }
    facts.audioPresent = true;

    StreamRecord record(StreamAudio);
    AudioFormat audio{};
    audio.channels = LoadBE16(e + 24);
    audio.bitsPerSample = LoadBE16(e + 26);
    audio.samplesPerSec = LoadBE32(e + 32) >> 16;
    uint32_t bitRate = 0;

    const Mp4EntryBoxes children(&ctx_.walkDepth, entry, SoundChildrenOffset(e, entry),
                                 {FourCC("esds"), FourCC("dac3"), FourCC("dec3"), FourCC("dfLa"), FourCC("alac"),
                                  FourCC("dOps"), FourCC("btrt")},
                                 kMaxEntryBytes);
    bool mpegAudio = false;
    if (type == FourCC("mp4a")) {
        // "esds": version and flags (4), then the descriptors. QuickTime
        // files put it inside the "wave" box.
        const Mp4EntryBoxes::Box* esds = children.Find(FourCC("esds"));
        if (esds != nullptr && esds->payload.size() >= 4) {
            ByteCursor c(esds->payload.data() + 4, esds->payload.size() - 4);
            DecoderConfig config;
            if (ReadEsDecoderConfig(c, &config)) {
                bitRate = config.BitRate();
                mpegAudio = IsMpegAudioObjectType(config.objectType);
                AudioSpecificInfo info;
                if (!mpegAudio && ReadAudioSpecificInfo(c, &info)) {
                    audio.channels = info.channels;
                    if (info.samplesPerSec != 0) audio.samplesPerSec = info.samplesPerSec;
                }
            }
        }
    } else if (type == FourCC("ac-3") || type == FourCC("ec-3")) {
        // The decoder configuration box gives channels and sample rate.
        const bool ac3 = type == FourCC("ac-3");
        const Mp4EntryBoxes::Box* box = children.Find(FourCC(ac3 ? "dac3" : "dec3"));
        Ac3Config config;
        if (box != nullptr) {
            const uint8_t* p = box->payload.data();
            const size_t left = box->payload.size();
            if (ac3 ? ReadDac3(p, left, &config) : ReadDec3(p, left, &config)) {
                audio.channels = config.channels;
                audio.samplesPerSec = config.samplesPerSec;
                bitRate = config.bitRate;
            }
        }
    } else if (type == FourCC("fLaC") || type == FourCC("alac") || type == FourCC("Opus")) {
        bitRate = ApplySoundConfig(children, type, &audio);
    } else if (type == FourCC("samr") || type == FourCC("sawb")) {
        // The AMR decoder configuration box follows the fixed fields.
        audio.channels = 1;
        const uint32_t next = children.FirstType();
        if (next != FourCC("damr") && next != FourCC("dawp")) facts.audioSupported = false;
    }

    audio.blockAlign = static_cast<uint16_t>(uint32_t{audio.channels} * audio.bitsPerSample / 8);
    audio.avgBytesPerSec = uint32_t{audio.blockAlign} * audio.samplesPerSec;
    record.SetAudio(audio);
    if (bitRate == 0) bitRate = BitRateWithoutConfig(children, type, audio);
    record.FormatAudio().bitRate = bitRate;
    ctx_.attributes.SetU32(KeyAudioBitRate, bitRate);
    SetEntryCodec(record, type);
    if (mpegAudio) {
        // MPEG-1/2 audio in an "mp4a" entry: named by the layer of its first
        // frame once the chunk offsets are known, "MPEG Layer-3" until then.
        record.SetCodecName(WaveTagName(kWaveTagMpegLayer3));
        record.format.codecId = kCodecMpegLayer3;
        pendingMpegAudio_ = ctx_.streams.size();
        firstChunk_.reset();
    }
    ctx_.streams.push_back(record);
}

void Mp4SampleTable::VisualEntry(const uint8_t* e, ByteView entry) {
    Mp4Facts& facts = ctx_.facts;
    const uint32_t type = LoadBE32(e + 4);
    switch (type) {
        case FourCC("mp4v"): facts.videoSupported = true; facts.mp4vSeen = true; break;
        case FourCC("avc1"): facts.videoSupported = true; facts.avc1Seen = true; break;
        case FourCC("s263"): facts.videoSupported = true; facts.s263Seen = true; break;
        case FourCC("jpeg"): facts.videoSupported = true; facts.jpegSeen = true; break;
        default: break;
    }
    facts.videoPresent = true;

    StreamRecord record(StreamVideo);
    VideoFormat video{};
    video.width = LoadBE16(e + 32);
    video.height = LoadBE16(e + 34);
    record.SetVideo(video);
    SetEntryCodec(record, type);

    const Mp4EntryBoxes children(&ctx_.walkDepth, entry, kVisualFixed,
                                 {FourCC("avcC"), FourCC("esds"), FourCC("colr"), FourCC("hvcC"), FourCC("av1C"),
                                  FourCC("vpcC")},
                                 kMaxEntryBytes);
    const VideoCodingFacts coding = ReadEntryVideoFacts(children, type);
    FactRecorder recorder(ctx_.attributes);
    const uint32_t stream = static_cast<uint32_t>(ctx_.streams.size());
    recorder.BitDepth(stream, coding.bitDepth);
    recorder.Colour(stream, coding.colour);
    if (type == FourCC("avc1")) {
        for (const Mp4EntryBoxes::Box& box : children.All()) {
            if (box.type == FourCC("avcC")) {
                ByteCursor c(box.payload.data(), box.payload.size());
                ReadAvcConfigurationRecord(c, ctx_.attributes);
            } else if (box.type == FourCC("mvcC")) {
                facts.multiview = true;
            }
        }
    } else if (type == FourCC("mp4v")) {
        // "esds": version and flags (4), the descriptors, and after the
        // decoder configuration the decoder specific information: the
        // visual object sequence header.
        const Mp4EntryBoxes::Box* esds = children.Find(FourCC("esds"));
        if (esds != nullptr && esds->payload.size() >= 4) {
            const uint8_t* descriptors = esds->payload.data() + 4;
            const size_t size = esds->payload.size() - 4;
            ByteCursor c(descriptors, size);
            DecoderConfig config;
            if (ReadEsDecoderConfig(c, &config)) {
                record.InfoVideo().bitRate = config.BitRate();
                record.FormatVideo().bitRate = config.BitRate();
                if (c.Position() < size) {
                    ReadMpeg4VisualProfile(descriptors + c.Position(), size - c.Position(), esds->size,
                                           ctx_.attributes);
                }
            }
        }
    }

    ctx_.streams.push_back(record);
    ctx_.attributes.SetU16(KeyWidth, static_cast<uint16_t>(video.width));
    ctx_.attributes.SetU16(KeyHeight, static_cast<uint16_t>(video.height));
}

// "stts": version and flags (4), entry count (4), then (sample count,
// sample delta) pairs. Frame rate = time scale * samples / total duration.
void Mp4SampleTable::FrameRate(ByteView& stts) {
    stts.BE32();
    const uint32_t declared = stts.BE32();
    const uint64_t fit = stts.Left() / 8;
    uint64_t entries = declared < fit ? declared : fit;
    if (entries > kMaxTimeEntries) entries = kMaxTimeEntries;

    // 64-bit sums: a long track with a fine time scale passes 2^32 units.
    uint64_t samples = 0;
    uint64_t total = 0;
    uint8_t chunk[4096];
    while (entries > 0) {
        const uint32_t n = static_cast<uint32_t>(entries < sizeof(chunk) / 8 ? entries : sizeof(chunk) / 8);
        if (!stts.Read(chunk, size_t{n} * 8)) break;
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t count = LoadBE32(chunk + 8 * i);
            const uint32_t delta = LoadBE32(chunk + 8 * i + 4);
            samples += count;
            total += uint64_t{count} * delta;
        }
        entries -= n;
    }

    const uint32_t timeScale = ctx_.facts.lastTimeScale;
    const double rate = timeScale != 0 && total != 0
                            ? static_cast<double>(timeScale) * static_cast<double>(samples) / static_cast<double>(total)
                            : 0.0;
    if (ctx_.facts.trackKind != TrackKind::Video) return;
    ctx_.attributes.SetDouble(KeyFrameRate, rate);
    for (StreamRecord& record : ctx_.streams) {
        if (record.info.kind == StreamVideo && record.info.format.video.frameRate == 0) {
            record.InfoVideo().frameRate = rate;
        }
        if (record.format.kind == StreamVideo && record.format.format.video.frameRate == 0) {
            record.FormatVideo().frameRate = rate;
        }
    }
}

}  // namespace zan
