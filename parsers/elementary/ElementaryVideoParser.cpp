/*
 * Loads a file that holds a single video stream, as IVF, Y4M or an H.264 or HEVC byte stream.
 * LoadFile picks the format from the first bytes and hands the same head to one of three loaders,
 * each of which fills a stream record, records picture facts and tries to find a frame count. All
 * three end in Publish, which derives duration and bit rate and sets the common keys. A loader
 * that cannot read its header fails before it publishes anything.
 */
#include "parsers/elementary/ElementaryVideoParser.h"

#include <algorithm>

#include "core/ColourCodes.h"
#include "formats/Av1SequenceHeader.h"
#include "formats/Vp9FrameHeader.h"
#include "core/FactRecorder.h"
#include "core/StreamKeys.h"
#include "io/CodecIds.h"
#include "io/CodecTables.h"
#include "io/Readers.h"
#include "io/Saturate.h"
#include "parsers/elementary/AnnexBStream.h"
#include "parsers/elementary/IvfHeader.h"
#include "parsers/elementary/Y4mHeader.h"
#include "platform/FileName.h"
#include "platform/Text.h"

namespace zan {
namespace {

using elementary::AnnexBCodec;

// A frame walk over a file this large stops (a file of millions of empty
// frames).
constexpr uint64_t kMaxCountedFrames = 1u << 20;

// A row with kCodecNone still gives the stream its name; the shared FourCC lookups serve only
// codes that have no row here.
struct IvfCodec {
    uint32_t fourcc;
    const char16_t* name;
    uint32_t codecId;
};

constexpr IvfCodec kIvfCodecs[] = {
    {FourCCLE("VP80"), u"VP8", kCodecNone},
    {FourCCLE("VP90"), u"VP9", kCodecNone},
    {FourCCLE("AV01"), u"AV1", kCodecNone},
    {FourCCLE("H264"), u"H.264", kCodecH264},
    {FourCCLE("HEVC"), u"HEVC", kCodecNone},
};

// Euclid's algorithm: 2560 and 1440 leave the remainders 1120, 320, 160 and 0, so the result is
// 160.
uint32_t Gcd(uint64_t a, uint64_t b) {
    while (b != 0) {
        const uint64_t t = a % b;
        a = b;
        b = t;
    }
    return static_cast<uint32_t>(a);
}

// The name only decides which codec ReadAnnexB tries first; a misleading extension does not rule
// out the other one. A null path counts as no hint.
bool NameSaysHevc(const char16_t* path) {
    if (path == nullptr) return false;
    const std::u16string_view ext = GetExtension(path);
    return EqualsNoCase(ext, u"hevc") || EqualsNoCase(ext, u"265") || EqualsNoCase(ext, u"h265");
}

// Values the stream does not state keep the defaults of ColourDescription. H.264 can state its
// range without a colour description, so the two are tested apart; for HEVC all four values are
// taken together.
ColourDescription ColourOf(const elementary::AnnexBInfo& info) {
    ColourDescription c;
    if (info.codec == AnnexBCodec::H264) {
        if (info.h264.colourPresent) {
            c.primaries = info.h264.colourPrimaries;
            c.transfer = info.h264.transfer;
            c.matrix = info.h264.matrix;
        }
        if (info.h264.signalTypePresent) c.fullRange = info.h264.fullRange ? 1 : 0;
    } else if (info.hevc.vuiRead && info.hevc.colourPresent) {
        c.primaries = info.hevc.colourPrimaries;
        c.transfer = info.hevc.transfer;
        c.matrix = info.hevc.matrix;
        c.fullRange = info.hevc.fullRange ? 1 : 0;
    }
    return c;
}

// The arguments are flags for halving a direction, not divisors: 1 and 0 halve only the width,
// which is 4:2:2. Halving only the height has no name here and gives an empty string.
const char16_t* ChromaName(uint32_t subsamplingX, uint32_t subsamplingY, bool monochrome) {
    if (monochrome) return u"4:0:0";
    if (subsamplingX == 1 && subsamplingY == 1) return u"4:2:0";
    if (subsamplingX == 1 && subsamplingY == 0) return u"4:2:2";
    if (subsamplingX == 0 && subsamplingY == 0) return u"4:4:4";
    return u"";
}

// The facts a VP9 key frame or an AV1 sequence header at the start of the
// first frame tells: bit depth, chroma sampling, colour.
void FirstFrameFacts(uint32_t fourcc, std::span<const uint8_t> frame, FactRecorder& facts) {
    if (fourcc == FourCCLE("VP90")) {
        const auto key = ReadVp9KeyFrame(frame);
        // Without a readable key frame no fact is recorded, and the stream is still published from
        // the IVF header.
        if (!key) return;
        facts.BitDepth(0, key->bitDepth);
        facts.ChromaSubsampling(0, ChromaName(key->subsamplingX, key->subsamplingY, false));
        ColourDescription c;
        c.fullRange = key->fullRange ? 1 : 0;
        facts.Colour(0, c);
    } else if (fourcc == FourCCLE("AV01")) {
        const auto seq = FindAv1SequenceHeader(frame);
        if (!seq) return;
        facts.BitDepth(0, seq->bitDepth);
        facts.ChromaSubsampling(0, ChromaName(seq->subsamplingX, seq->subsamplingY, seq->monochrome));
        ColourDescription c;
        // The colour codes are optional in a sequence header, while the range is recorded either
        // way.
        if (seq->colourPresent) {
            c.primaries = seq->colourPrimaries;
            c.transfer = seq->transfer;
            c.matrix = seq->matrix;
        }
        c.fullRange = seq->fullRange ? 1 : 0;
        facts.Colour(0, c);
    } else if (fourcc == FourCCLE("VP80")) {
        // VP8 has just this one sample format, so its frame need not be read.
        facts.BitDepth(0, 8);
        facts.ChromaSubsampling(0, u"4:2:0");
    }
}

}  // namespace

ElementaryVideoParser::ElementaryVideoParser(SourceHandle* src, const char16_t* path)
    : MediaParser(src), preferHevc_(NameSaysHevc(path)) {
    SetU32(KeyMediaType, 0);
    SetBool(KeyHasVideo, 0);
    SetBool(KeySeekable, 0);
}

uint32_t ElementaryVideoParser::LoadFile() {
    if (source == nullptr) return ZAN_E_FAIL;
    ByteView file(*source);
    const std::vector<uint8_t> head = file.Bytes(static_cast<size_t>(std::min<uint64_t>(file.Size(), kHeadBytes)));
    if (elementary::IsIvf(head)) return LoadIvf(file, head);
    if (elementary::IsY4m(head)) return LoadY4m(file, head);
    // A matching start code is only a hint; LoadAnnexB still fails when no parameter set in the
    // head can be read.
    if (elementary::StartsLikeAnnexB(head)) return LoadAnnexB(file, head);
    return ZAN_E_FAIL;
}

// The duration and the stream attributes of the one video stream; frames
// and the duration only when they are known.
void ElementaryVideoParser::Publish(StreamRecord& video, uint64_t frames, bool counted) {
    // The record holds the video format twice, in info.format and in format.format. This reference
    // reads the first; the bit rate below has to go into both.
    const VideoFormat& v = video.info.format.video;
    if (counted && v.frameRate > 0) {
        durationMs = SaturateToU32Rounded(static_cast<double>(frames) * 1000.0 / v.frameRate);
        // A rate the loader has set is kept. The test for 0 also protects the division, as a very
        // short stream can round to 0 ms.
        if (durationMs != 0 && video.format.format.video.bitRate == 0) {
            // Bytes times 8000 over milliseconds gives bits a second: 1250000 bytes in 10000 ms
            // are 1000000. The size is that of the whole file, headers included.
            const uint32_t rate = SaturateToU32(source->GetSize() * 8000 / durationMs);
            video.info.format.video.bitRate = video.format.format.video.bitRate = rate;
        }
    }
    // The stream is added after the rate is filled in, so that the stream and the keys tell the
    // same.
    AddStream(video);
    SetVideoStreamKeys(attributes, video);
    if (counted) SetU32(KeyFrameCount, SaturateToU32(frames));
    // A frame count is worth publishing alone, but a duration needs a frame rate too.
    if (counted && v.frameRate > 0) SetU32(KeyDuration, durationMs);
    SetU32(KeyMediaType, MediaVideoStream);
}

uint32_t ElementaryVideoParser::LoadIvf(ByteView& file, const std::vector<uint8_t>& head) {
    const auto ivf = elementary::ReadIvfHeader(head);
    if (!ivf) return ZAN_E_FAIL;
    StreamRecord video(StreamVideo);
    const IvfCodec* codec = nullptr;
    for (const IvfCodec& c : kIvfCodecs) {
        if (c.fourcc == ivf->fourcc) codec = &c;
    }
    video.SetCodecName(codec != nullptr ? std::u16string(codec->name) : FourccName(ivf->fourcc));
    video.format.codecId = codec != nullptr ? codec->codecId : FourccCodecId(ivf->fourcc);
    VideoFormat v{};
    v.width = ivf->width;
    v.height = ivf->height;
    v.frameRate = ivf->FrameRate();
    video.SetVideo(v);

    // The first frame, after its 12-byte header, as far as the head holds it.
    const size_t firstFrame = ivf->headerSize + elementary::kIvfFrameHeaderSize;
    // The test leaves at least one byte of the frame and also covers the 4-byte size read next.
    // With a 32-byte header the frame starts at offset 44.
    if (head.size() > firstFrame) {
        // The stated size may reach past the head, so it is cut to the bytes at hand.
        const size_t size = std::min<size_t>(LoadLE32(head.data() + ivf->headerSize), head.size() - firstFrame);
        FactRecorder facts(attributes);
        FirstFrameFacts(ivf->fourcc, std::span<const uint8_t>(head).subspan(firstFrame, size), facts);
    }
    uint64_t frames = ivf->frameCount;
    bool counted = frames != 0;
    if (!counted && file.Size() <= kCountLimit) {
        // No count in the header (a capture cut short): walk the frame
        // headers.
        file.Seek(file.Begin() + ivf->headerSize);
        while (file.Has(elementary::kIvfFrameHeaderSize) && frames < kMaxCountedFrames) {
            const uint32_t size = file.LE32();
            // These 8 bytes are the time stamp. A frame whose data cannot be skipped in full ends
            // the walk uncounted.
            file.Skip(8);
            if (!file.Skip(size)) break;
            ++frames;
        }
        counted = frames != 0;
    }
    Publish(video, frames, counted);
    return ZAN_OK;
}

uint32_t ElementaryVideoParser::LoadY4m(ByteView& file, const std::vector<uint8_t>& head) {
    const auto y4m = elementary::ReadY4mHeader(head);
    if (!y4m) return ZAN_E_FAIL;
    // An unknown chroma tag does not fail the load: size, frame rate and shape are still
    // published, but without a frame size there is no count.
    const auto chroma = elementary::Y4mChromaOf(y4m->chroma);
    StreamRecord video(StreamVideo);
    video.SetCodecName(u"Uncompressed");
    VideoFormat v{};
    v.width = y4m->width;
    v.height = y4m->height;
    v.frameRate = y4m->FrameRate();
    if (y4m->aspectNum != 0 && y4m->aspectDen != 0) {
        // The display shape: the picture's size in square samples.
        const uint64_t x = uint64_t{y4m->width} * y4m->aspectNum;
        // For 720x576 with samples of 16:15 the products are 11520 and 8640; their divisor 2880
        // reduces them to 4:3.
        const uint64_t y = uint64_t{y4m->height} * y4m->aspectDen;
        const uint32_t g = Gcd(x, y);
        // Both numbers are set or neither, so a shape is never half filled in.
        if (x / g <= UINT32_MAX && y / g <= UINT32_MAX) {
            v.aspectX = static_cast<uint32_t>(x / g);
            v.aspectY = static_cast<uint32_t>(y / g);
        }
    }
    uint64_t frames = 0;
    bool counted = false;
    if (chroma) {
        const uint64_t frameBytes = elementary::Y4mFrameBytes(*y4m, *chroma);
        // The limit is 536870 bytes. At 352x288 in 8-bit 4:2:0 a frame has 152064 bytes, which at
        // 25 frames a second is 30412800 bits. A larger frame leaves the rate at 0, and Publish
        // takes it from the file size if the frames were counted.
        if (v.frameRate > 0 && frameBytes <= UINT32_MAX / 8 / 1000) {
            v.bitRate = SaturateToU32(static_cast<double>(frameBytes) * 8.0 * v.frameRate);
        }
        // Every frame is "FRAME\n" and the picture when the first one is:
        // the size gives the count; the last frame's line confirms it.
        constexpr uint64_t kFrameLine = 6;
        const uint64_t first = y4m->lineLength;
        const uint64_t step = frameBytes + kFrameLine;
        // A frame line may carry parameters of its own, which would make the step wrong; such a
        // file gets no count.
        const bool plainLine = head.size() >= first + kFrameLine &&
                               std::string_view(reinterpret_cast<const char*>(head.data()) + first, kFrameLine) ==
                                   "FRAME\n";
        if (frameBytes != 0 && plainLine) {
            // The division drops an incomplete last frame.
            frames = (file.Size() - first) / step;
            // This goes to the line of the last whole frame. With no frames the subtraction would
            // wrap around, hence the test. If the text there differs, the steps were not even and
            // the count is discarded.
            file.Seek(file.Begin() + first + (frames == 0 ? 0 : frames - 1) * step);
            counted = frames != 0 && file.Text(kFrameLine) == "FRAME\n";
        }
    }
    // The record takes the format only now, when shape and bit rate are in it.
    video.SetVideo(v);
    if (chroma) {
        FactRecorder facts(attributes);
        facts.BitDepth(0, chroma->bitDepth);
        facts.ChromaSubsampling(0, chroma->name);
    }
    Publish(video, frames, counted);
    return ZAN_OK;
}

uint32_t ElementaryVideoParser::LoadAnnexB(ByteView& file, const std::vector<uint8_t>& head) {
    const auto info = elementary::ReadAnnexB(head, preferHevc_);
    if (!info) return ZAN_E_FAIL;
    StreamRecord video(StreamVideo);
    const bool h264 = info->codec == AnnexBCodec::H264;
    video.SetCodecName(h264 ? u"H.264" : u"HEVC");
    video.format.codecId = h264 ? kCodecH264 : kCodecNone;
    VideoFormat v{};
    v.width = info->Width();
    v.height = info->Height();
    v.frameRate = info->FrameRate();
    video.SetVideo(v);

    uint64_t frames = 0;
    bool counted = false;
    // Field-coded H.264 would count fields.
    const bool frameCoded = !h264 || info->h264.frameMbsOnly;
    if (file.Size() <= kCountLimit && frameCoded) {
        // The head has already been read, so the position goes back to the start. The size limit
        // keeps this buffer to 1 MiB.
        file.Seek(file.Begin());
        const std::vector<uint8_t> whole = file.Bytes(static_cast<size_t>(file.Size()));
        frames = elementary::CountPictures(whole, info->codec);
        // No picture found means unknown, not an empty stream.
        counted = frames != 0;
    }
    if (h264) {
        SetU32(KeyH264Profile, info->h264.profile);
        SetU32(KeyH264Level, info->h264.level);
        SetBlob(KeySps, info->sps.data(), static_cast<uint32_t>(info->sps.size()));
    }
    const std::u16string name = info->ProfileName();
    if (!name.empty()) SetString(KeyProfileName, name);
    FactRecorder facts(attributes);
    facts.BitDepth(0, info->BitDepth());
    static constexpr const char16_t* kChroma[] = {u"4:0:0", u"4:2:0", u"4:2:2", u"4:4:4"};
    const uint32_t format = h264 ? info->h264.chromaFormat : info->hevc.chromaFormat;
    // The parsed chroma format is the index into the table, so a value above 3 must not reach it.
    if (format < 4) facts.ChromaSubsampling(0, kChroma[format]);
    facts.Colour(0, ColourOf(*info));
    Publish(video, frames, counted);
    return ZAN_OK;
}

}  // namespace zan
