#include "parsers/ogg/OggParser.h"

#include <algorithm>
#include <cstring>

#include "core/FactRecorder.h"
#include "formats/FlacPicture.h"
#include "io/ByteView.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/ogg/OggFacts.h"
#include "parsers/ogg/OggTime.h"
#include "platform/Text.h"

namespace zan {

using ogg::MajorType;
using ogg::OggLogicalStream;
using ogg::LogicalKind;

namespace {

// A page holds at most 255 packets, besides those left over from earlier
// pages of its stream.
constexpr int kMaxPacketsPerPage = 512;

// Bytes [begin, begin + size) of the source, fewer when it ends sooner.
std::vector<uint8_t> ReadRange(SourceHandle& src, uint64_t begin, uint32_t size) {
    ByteView view(src, begin, begin + size);
    std::vector<uint8_t> bytes(static_cast<size_t>(view.Size()));
    bytes.resize(view.ReadSome(bytes.data(), bytes.size()));
    return bytes;
}

}  // namespace

// libogg's page synchronisation over the bytes of one pass.
struct OggParser::Pass {
    ogg_sync_state sync{};

    explicit Pass(const std::vector<uint8_t>& bytes) {
        ogg_sync_init(&sync);
        if (bytes.empty()) return;
        char* buffer = ogg_sync_buffer(&sync, static_cast<long>(bytes.size()));
        if (buffer == nullptr) return;
        std::memcpy(buffer, bytes.data(), bytes.size());
        ogg_sync_wrote(&sync, static_cast<long>(bytes.size()));
    }
    ~Pass() { ogg_sync_clear(&sync); }
    Pass(const Pass&) = delete;
    Pass& operator=(const Pass&) = delete;
};

OggParser::OggParser(SourceHandle* src) : MediaParser(src) {
    SetU32(KeyMediaType, 0);
    SetBool(KeySeekable, 1);
}

OggParser::~OggParser() = default;

uint32_t OggParser::LoadFile() {
    SourceHandle& src = *source;
    const uint64_t fileSize = src.GetSize();
    const uint32_t headSize = static_cast<uint32_t>(std::min<uint64_t>(fileSize, kPassBytes));
    const std::vector<uint8_t> head = ReadRange(src, 0, headSize);
    // A file no longer than one pass is in memory whole: the pages of the
    // head pass are those of the tail, and their stamps are kept on the way.
    const uint64_t tailStart = fileSize > kPassBytes ? fileSize - kPassBytes : 0;
    std::vector<PageStamp> stamps;
    {
        Pass pass(head);
        ReadHeaders(pass, tailStart == 0 ? &stamps : nullptr);
    }

    if (!logicalStreams_.empty()) {
        if (tailStart != 0) {
            Pass pass(ReadRange(src, tailStart, static_cast<uint32_t>(fileSize - tailStart)));
            CollectStamps(pass, stamps);
        }
        durationMs = SaturateToU32(LatestTime(stamps) / 10000);
        SetAverageBitRate(fileSize);
    }

    const MediaTypeCode code = DecideMediaType();
    if (code == 0) return ZAN_E_FAIL;
    SetU32(KeyMediaType, code);
    return ZAN_OK;
}

// The head pass: every complete page of the first 64 KiB, until libogg
// finds no further page or loses synchronisation. With stamps, the stamp of
// every page libogg finds in the pass is kept too, as the tail pass would
// (which goes on after a loss of synchronisation).
void OggParser::ReadHeaders(Pass& pass, std::vector<PageStamp>* stamps) {
    ogg_page page;
    int got;
    while ((got = ogg_sync_pageout(&pass.sync, &page)) == 1) {
        if (stamps != nullptr) stamps->push_back({ogg_page_serialno(&page), ogg_page_granulepos(&page)});
        const int32_t serial = ogg_page_serialno(&page);
        auto it = logicalStreams_.find(serial);
        if (it == logicalStreams_.end()) {
            if (logicalStreams_.size() >= kMaxStreams) continue;
            auto stream = std::make_unique<OggLogicalStream>(serial);
            if (!stream->Ready()) continue;
            it = logicalStreams_.emplace(serial, std::move(stream)).first;
        }
        OggLogicalStream& stream = *it->second;
        if (!stream.done) ReadPage(stream, page);
        // A stream that turned out to be nothing we describe (a skeleton, a
        // text stream, a rejected header) is forgotten; a later page of the
        // same serial number starts it afresh.
        if (stream.major == MajorType::None) logicalStreams_.erase(it);
    }
    if (stamps != nullptr && got < 0) CollectStamps(pass, *stamps);
}

// The stamps of the pages of a pass; lost synchronisation only skips ahead
// to the next page.
void OggParser::CollectStamps(Pass& pass, std::vector<PageStamp>& stamps) {
    ogg_page page;
    for (;;) {
        const int got = ogg_sync_pageout(&pass.sync, &page);
        if (got == 0) break;
        if (got < 0) continue;
        stamps.push_back({ogg_page_serialno(&page), ogg_page_granulepos(&page)});
    }
}

void OggParser::ReadPage(OggLogicalStream& stream, ogg_page& page) {
    if (ogg_stream_pagein(stream.State(), &page) != 0) return;
    ogg_packet packet;
    for (int n = 0; n < kMaxPacketsPerPage && !stream.done; ++n) {
        const int got = ogg_stream_packetout(stream.State(), &packet);
        if (got == 0) break;
        if (got < 0 || packet.bytes <= 0) continue;  // a gap; the next packet follows it
        const uint8_t* data = packet.packet;
        const size_t size = static_cast<size_t>(packet.bytes);

        if (stream.flacMetadataNext) {
            TakeFlacMetadata(stream, data, size);
            if (stream.done) break;
            continue;
        }
        if (stream.commentNext) {
            TakeComment(stream, data, size);
            stream.commentNext = false;
            stream.done = !stream.flacMetadataNext;
            if (stream.done) break;
            continue;
        }
        if (ogg::IsTheoraPacket(data, size)) {
            videoFound_ = true;
            theoraFound_ = true;
            if (stream.kind == LogicalKind::Unknown) {
                if (auto theora = ogg::ParseTheoraHead(data, size)) {
                    stream.theora = *theora;
                    stream.kind = LogicalKind::Theora;
                    stream.commentNext = true;
                    AddTheoraStream(stream);
                }
            }
            break;
        }
        if (stream.kind == LogicalKind::Unknown && TakeOtherHeader(stream, data, size)) break;
        if (stream.kind == LogicalKind::Unknown) {
            // Kate (text and karaoke) streams are subtitles: listed, not
            // described further.
            if (const auto language = ogg::ReadKateLanguage(data, size)) {
                FactRecorder(attributes).AddSubtitle(u"kate", Utf8ToUtf16(*language), false);
                stream.done = true;
                break;
            }
        }
        // Header packets have the low bit of their first byte set.
        if ((data[0] & 1) == 0) {
            stream.done = true;
            break;
        }
        switch (data[0] & 7) {
            case 1:  // identification
                if (stream.kind == LogicalKind::Unknown) ReadIdentification(stream, packet);
                break;
            case 3:  // comment: 0x03 "vorbis", then the comment block (OGM streams use it too)
                if ((stream.kind == LogicalKind::Vorbis || stream.kind == LogicalKind::Ogm) && size > 7 &&
                    std::memcmp(data + 1, "vorbis", 6) == 0) {
                    SetTags(stream, data + 7, size - 7);
                }
                break;
            case 5:  // setup, the last Vorbis header: its codebooks describe
                     // nothing a host sees, and decoding them costs more than
                     // the rest of the file, so it only ends the stream's headers
                if (stream.kind == LogicalKind::Vorbis) stream.done = true;
                break;
            default:
                break;
        }
    }
}

void OggParser::ReadIdentification(OggLogicalStream& stream, ogg_packet& packet) {
    if (auto header = ogg::ParseOgmPacket(packet.packet, static_cast<size_t>(packet.bytes))) {
        stream.ogm = *header;
        stream.kind = LogicalKind::Ogm;
        AddOgmStream(stream);
        return;
    }
    if (vorbis_synthesis_headerin(stream.Info(), stream.Comment(), &packet) >= 0) {
        stream.kind = LogicalKind::Vorbis;
        vorbisFound_ = true;
        AddVorbisStream(stream);
        return;
    }
    stream.major = MajorType::None;
    stream.done = true;
}

// Opus, FLAC and Speex identification packets. Only the first header of
// these streams is needed, so the stream is done after it.
bool OggParser::TakeOtherHeader(OggLogicalStream& stream, const uint8_t* data, size_t size) {
    AudioFormat audio{};
    if (auto opus = ogg::ParseOpusHead(data, size)) {
        stream.opus = *opus;
        stream.kind = LogicalKind::Opus;
        audio.channels = opus->channels;
        // Opus always decodes at 48 kHz; the input rate only tells what the
        // encoder was given.
        audio.samplesPerSec = 48000;
        AddAudioRecord(stream, u"Opus", kCodecNone, audio);
    } else if (auto flac = ogg::ParseFlacHead(data, size)) {
        stream.flac = *flac;
        stream.kind = LogicalKind::Flac;
        audio.channels = flac->channels;
        audio.samplesPerSec = flac->rate;
        audio.bitsPerSample = flac->bitsPerSample;
        AddAudioRecord(stream, u"FLAC", kCodecFreeLossless, audio);
    } else if (auto speex = ogg::ParseSpeexHeader(data, size)) {
        stream.speex = *speex;
        stream.kind = LogicalKind::Speex;
        audio.channels = static_cast<uint16_t>(std::min<uint32_t>(speex->channels, UINT16_MAX));
        audio.samplesPerSec = speex->rate;
        if (speex->bitRate > 0) {
            audio.bitRate = static_cast<uint32_t>(speex->bitRate);
            audio.avgBytesPerSec = audio.bitRate / 8;
        }
        AddAudioRecord(stream, u"Speex", kCodecNone, audio);
    } else {
        return false;
    }
    xiphAudioFound_ = true;
    stream.commentNext = true;
    return true;
}

// The comment header that follows the identification header: "OpusTags"
// then the block; a Speex comment packet is the block alone; in FLAC the
// first metadata block after STREAMINFO is the comment block (type 4, a
// 24-bit big-endian length); Theora's is 0x81 "theora" then the block.
void OggParser::TakeComment(OggLogicalStream& stream, const uint8_t* data, size_t size) {
    switch (stream.kind) {
        case LogicalKind::Opus:
            if (size > 8 && std::memcmp(data, "OpusTags", 8) == 0) SetTags(stream, data + 8, size - 8);
            break;
        case LogicalKind::Speex:
            SetTags(stream, data, size);
            break;
        case LogicalKind::Flac:
            TakeFlacMetadata(stream, data, size);
            break;
        case LogicalKind::Theora:
            if (size > 7 && data[0] == 0x81 && std::memcmp(data + 1, "theora", 6) == 0) SetTags(stream, data + 7, size - 7);
            break;
        default:
            break;
    }
}

// A FLAC metadata block, one a packet: a header byte (bit 7: the last
// block; bits 0-6: the type, 4 the comment, 6 a picture), a 24-bit
// big-endian length, the block. The blocks end at the one marked last, at
// a packet that is no metadata block (audio frames start FF F8), or after
// the few a file holds.
void OggParser::TakeFlacMetadata(OggLogicalStream& stream, const uint8_t* data, size_t size) {
    constexpr uint32_t kMaxMetadataPackets = 64;
    constexpr uint8_t kBlockComment = 4;
    constexpr uint8_t kBlockPicture = 6;
    const uint8_t type = data[0] & 0x7F;
    const bool metadata = size >= 4 && type < 127 && data[0] != 0xFF;
    if (metadata) {
        const size_t length = std::min<size_t>(size - 4, LoadBE24(data + 1));
        if (type == kBlockComment) SetTags(stream, data + 4, length);
        if (type == kBlockPicture) {
            if (auto picture = ParseFlacPicture(std::span<const uint8_t>(data + 4, length))) {
                tags_.Picture(picture->data, picture->type);
            }
        }
    }
    const bool last = !metadata || (data[0] & 0x80) != 0 || ++stream.flacMetadataPackets >= kMaxMetadataPackets;
    stream.flacMetadataNext = !last;
    if (last) stream.done = true;
}

// The tags of a comment block (the first stream that names a field wins),
// the stream's language and the chapters.
void OggParser::SetTags(const OggLogicalStream& stream, const uint8_t* block, size_t size) {
    ogg::WriteCommentTags(block, size, tags_);
    ogg::RecordCommentFacts(block, size, stream.recordIndex, attributes);
}

void OggParser::AddAudioRecord(OggLogicalStream& stream, const char16_t* name, uint32_t codecId,
                               const AudioFormat& audio) {
    audioFound_ = true;
    stream.major = MajorType::Audio;
    StreamRecord record(StreamAudio);
    record.SetCodecName(name);
    record.format.codecId = codecId;
    record.SetAudio(audio);
    // The bit rate is a field of the format record only.
    record.InfoAudio().bitRate = 0;
    SetU32(KeyAudioBitRate, audio.bitRate);
    AddStream(record);
    stream.recordIndex = static_cast<int32_t>(streams.size()) - 1;
}

void OggParser::AddOgmStream(OggLogicalStream& stream) {
    const ogg::OgmHeader& h = stream.ogm;
    if (h.type == ogg::OgmHeader::Type::Video) {
        videoFound_ = true;
        stream.major = MajorType::Video;
        StreamRecord record(StreamVideo);
        VideoFormat video{};
        video.width = h.width;
        video.height = h.height;
        video.frameRate = ogg::OgmFrameRate(h);
        record.SetVideo(video);
        const uint32_t fourcc = LoadLE32(h.subtype);
        record.SetCodecName(FourccName(fourcc));
        record.format.codecId = FourccCodecId(fourcc);
        SetU16(KeyWidth, static_cast<uint16_t>(h.width));
        SetU16(KeyHeight, static_cast<uint16_t>(h.height));
        AddStream(record);
        stream.recordIndex = static_cast<int32_t>(streams.size()) - 1;
    } else if (h.type == ogg::OgmHeader::Type::Audio) {
        AudioFormat audio{};
        audio.formatTag = ogg::OgmAudioFormatTag(h.subtype);
        audio.channels = h.channels;
        audio.blockAlign = h.blockAlign;
        audio.avgBytesPerSec = h.avgBytesPerSec;
        audio.bitsPerSample = h.bitsPerSample;
        audio.samplesPerSec = static_cast<uint32_t>(h.samplesPerUnit);
        const uint64_t bitRate = audio.avgBytesPerSec != 0
                                     ? uint64_t{audio.avgBytesPerSec} * 8
                                     : uint64_t{audio.bitsPerSample} * audio.channels * audio.samplesPerSec;
        audio.bitRate = SaturateToU32(bitRate);
        AddAudioRecord(stream, WaveTagName(audio.formatTag), WaveTagCodecId(audio.formatTag), audio);
    }
    // Text streams (subtitles) have no record; they are listed.
    if (h.type == ogg::OgmHeader::Type::Text) FactRecorder(attributes).AddSubtitle(u"text", u"", false);
}

void OggParser::AddTheoraStream(OggLogicalStream& stream) {
    const ogg::TheoraInfo& t = stream.theora;
    stream.major = MajorType::Video;
    StreamRecord record(StreamVideo);
    VideoFormat video{};
    video.width = t.pictureWidth;
    video.height = t.pictureHeight;
    video.bitRate = t.nominalBitRate;
    video.frameRate = ogg::TheoraFrameRate(t);
    record.SetVideo(video);
    record.SetCodecName(u"Theora");
    record.format.codecId = kCodecTheora;
    SetU16(KeyWidth, static_cast<uint16_t>(std::min<uint32_t>(t.pictureWidth, UINT16_MAX)));
    SetU16(KeyHeight, static_cast<uint16_t>(std::min<uint32_t>(t.pictureHeight, UINT16_MAX)));
    SetDouble(KeyFrameRate, video.frameRate);
    AddStream(record);
    stream.recordIndex = static_cast<int32_t>(streams.size()) - 1;
    // Theora pictures are 8 bits per sample in one of three samplings.
    static constexpr const char16_t* kSampling[] = {u"4:2:0", nullptr, u"4:2:2", u"4:4:4"};
    FactRecorder facts(attributes);
    const auto index = static_cast<uint32_t>(stream.recordIndex);
    facts.BitDepth(index, 8);
    if (const char16_t* sampling = kSampling[t.pixelFormat & 0x03]) facts.ChromaSubsampling(index, sampling);
}

void OggParser::AddVorbisStream(OggLogicalStream& stream) {
    const vorbis_info& info = *stream.Info();
    AudioFormat audio{};
    audio.channels = static_cast<uint16_t>(info.channels);
    audio.samplesPerSec = static_cast<uint32_t>(info.rate);
    // A nominal bit rate of 0 or below means the encoder gave none.
    audio.bitRate = info.bitrate_nominal > 0 ? static_cast<uint32_t>(info.bitrate_nominal) : 0;
    audio.avgBytesPerSec = audio.bitRate / 8;
    AddAudioRecord(stream, u"Vorbis", kCodecVorbis, audio);
}

// The tail pass: the largest time that a page of a known stream ends at.
uint64_t OggParser::LatestTime(const std::vector<PageStamp>& stamps) const {
    uint64_t latest = 0;
    for (const PageStamp& stamp : stamps) {
        const auto it = logicalStreams_.find(stamp.serial);
        if (it == logicalStreams_.end()) continue;
        if (auto time = it->second->TimeOf(stamp.granule)) latest = std::max(latest, *time);
    }
    // A FLAC stream whose pages say nothing still has its sample count.
    if (latest == 0) {
        for (const auto& [serial, stream] : logicalStreams_) {
            if (stream->kind == LogicalKind::Flac && stream->flac.totalSamples != 0) {
                latest = std::max(latest, stream->TimeOf(static_cast<int64_t>(stream->flac.totalSamples)).value_or(0));
            }
        }
    }
    return latest;
}

// Opus and FLAC headers carry no bit rate (Speex may not either): a file
// holding that one stream and nothing else gets its average over the file,
// as a player shows it.
void OggParser::SetAverageBitRate(uint64_t fileSize) {
    if (logicalStreams_.size() != 1 || streams.size() != 1 || durationMs == 0) return;
    StreamRecord& record = streams.front();
    if (record.info.kind != StreamAudio || record.format.format.audio.bitRate != 0) return;
    const LogicalKind kind = logicalStreams_.begin()->second->kind;
    if (kind != LogicalKind::Opus && kind != LogicalKind::Flac && kind != LogicalKind::Speex) return;
    const uint32_t bitRate = SaturateToU32(ogg::MulDivRound(fileSize, 8000, durationMs));
    record.FormatAudio().bitRate = bitRate;
    record.FormatAudio().avgBytesPerSec = bitRate / 8;
    record.InfoAudio().avgBytesPerSec = bitRate / 8;
    SetU32(KeyAudioBitRate, bitRate);
}

// 526 for Theora with no audio or with Xiph audio, 521 for other video,
// 8 for audio alone.
MediaTypeCode OggParser::DecideMediaType() const {
    if (videoFound_) {
        const bool xiphAudio = vorbisFound_ || xiphAudioFound_;
        return theoraFound_ && (!audioFound_ || xiphAudio) ? MediaOggTheora : MediaOggVideo;
    }
    return audioFound_ ? MediaOggAudio : 0;
}

}  // namespace zan
