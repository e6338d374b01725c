#include "parsers/wtv/WtvMediaType.h"

#include <string>

#include "formats/MpegSubtypes.h"
#include "formats/VideoInfoHeader.h"
#include "formats/WaveFormat.h"
#include "io/CodecTables.h"
#include "parsers/asf/AsfStreams.h"
#include "parsers/wtv/WtvGuids.h"

namespace zan::wtv {
namespace {

constexpr uint64_t kProtectedTrailer = 32;

std::optional<VideoInfoLayout> LayoutOf(const Guid& formatType) {
    if (formatType == kFormatVideoInfo) return VideoInfoLayout::VideoInfo;
    if (formatType == kFormatVideoInfo2) return VideoInfoLayout::VideoInfo2;
    if (formatType == kFormatMpeg1Video) return VideoInfoLayout::Mpeg1Video;
    if (formatType == kFormatMpeg2Video) return VideoInfoLayout::Mpeg2Video;
    return std::nullopt;
}

// The codec of a video stream: the subtype names it (MPEG-1, MPEG-2, VC-1
// ..., or a four-character code in its first field), else the bitmap
// header's compression code.
void NameVideoCodec(const Guid& subtype, uint32_t compression, StreamRecord& record) {
    const SubtypeCodec known = VideoSubtypeCodec(subtype);
    if (known.codecId != 0) {
        record.SetCodecName(known.name);
        record.format.codecId = known.codecId;
        return;
    }
    const uint32_t fourcc = IsFourccSubtype(subtype) ? subtype.Data1 : compression;
    record.SetCodecName(fourcc != 0 ? FourccName(fourcc) : std::u16string(u"Unknown"));
    record.format.codecId = FourccCodecId(fourcc);
}

StreamRecord DecodeVideo(const Guid& subtype, const Guid& formatType, ByteView& format) {
    StreamRecord record(StreamVideo);
    uint32_t compression = 0;
    if (const auto layout = LayoutOf(formatType)) {
        if (const auto header = ReadVideoInfoHeader(format, *layout)) {
            VideoFormat video{};
            video.width = header->width;
            video.height = header->height;
            video.bitRate = header->bitRate;
            video.aspectX = header->aspectX;
            video.aspectY = header->aspectY;
            video.frameRate = header->FrameRate();
            record.SetVideo(video);
            compression = header->compression;
        }
    }
    NameVideoCodec(subtype, compression, record);
    return record;
}

// The codec of an audio stream: the wave format's tag, else the tag in a
// four-character subtype, else the subtype itself (AC-3, AAC ...).
StreamRecord DecodeAudio(const Guid& subtype, const Guid& formatType, ByteView& format) {
    StreamRecord record(StreamAudio);
    AudioFormat audio{};
    if (formatType == kFormatWaveFormatEx) audio = ReadWaveFormat(format);
    if (format.RanOut()) audio = AudioFormat{};
    uint16_t tag = audio.formatTag;
    if (tag == 0 && IsFourccSubtype(subtype) && subtype.Data1 <= 0xFFFF) tag = static_cast<uint16_t>(subtype.Data1);
    if (tag != 0) {
        record.SetCodecName(WaveTagName(tag));
        record.format.codecId = WaveTagCodecId(tag);
    } else {
        const SubtypeCodec known = AudioSubtypeCodec(subtype);
        record.SetCodecName(known.name);
        record.format.codecId = known.codecId;
    }
    record.SetAudio(audio);
    record.FormatAudio().bitRate = asf::AudioBitRate(audio);
    return record;
}

}  // namespace

std::optional<std::u16string_view> SubtitleCodec(const MediaType& type) {
    if (type.major == kMediaTypeMpeg2Pes && type.subtype == kSubtypeDvbSubtitle) return u"dvb_subtitle";
    if (type.major == kMediaTypeCaption && type.subtype == kSubtypeTeletext) return u"dvb_teletext";
    if (type.major == kMediaTypeCaption && type.subtype == kSubtypeCaptionData) return u"eia_608";
    return std::nullopt;
}

std::optional<StreamRecord> DecodeMediaType(MediaType type, ByteView& format) {
    ByteView block = format;
    if (type.subtype == kSubtypeProtected && type.formatType == kFormatProtected) {
        if (format.Size() < kProtectedTrailer) return std::nullopt;
        ByteView trailer(format.Source(), format.End() - kProtectedTrailer, format.End());
        type.subtype = trailer.GuidLE();
        type.formatType = trailer.GuidLE();
        block = format.Child(format.Size() - kProtectedTrailer);
    }
    if (type.major == kMediaTypeVideo) return DecodeVideo(type.subtype, type.formatType, block);
    if (type.major == kMediaTypeAudio) return DecodeAudio(type.subtype, type.formatType, block);
    return std::nullopt;
}

}  // namespace zan::wtv
