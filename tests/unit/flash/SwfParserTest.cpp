// SWF parser: the movie header (rectangle, frame rate, frame count), sound
// stream heads, the tag walk, compressed bodies (zlib and LZMA) with their
// bounds, hostile headers, the detector and real files (tests/media/flash).
#include <gtest/gtest.h>
#include <lzma.h>
#include <zlib.h>

#include <chrono>

#include "parsers/flash/SwfBody.h"
#include "parsers/flash/SwfParser.h"
#include "common/Harness.h"
#include "unit/flash/FlashTestSupport.h"

namespace zan {
namespace {

using namespace flashtest;

struct Rect {
    uint32_t nbits = 15;
    int32_t xmin = 0, xmax = 11000, ymin = 0, ymax = 8000;
};

// Movie header after the 8-byte file header: rectangle, rate, count.
Bytes MovieHeader(const Rect& r, uint8_t fraction, uint8_t whole, uint16_t frames) {
    zantest::Bits w;
    w.Put(5, r.nbits);
    for (const int32_t v : {r.xmin, r.xmax, r.ymin, r.ymax}) w.Put(static_cast<int>(r.nbits), static_cast<uint32_t>(v));
    return Bytes().Append(w.Done(false)).U8(fraction).U8(whole).LE16(frames);
}

Bytes SwfTag(uint16_t code, const Bytes& body, bool longHeader = false) {
    Bytes b;
    if (longHeader || body.size() >= 0x3F) {
        b.LE16(static_cast<uint16_t>(code << 6 | 0x3F)).LE32(static_cast<uint32_t>(body.size()));
    } else {
        b.LE16(static_cast<uint16_t>(code << 6 | body.size()));
    }
    return b.Append(body);
}

Bytes SoundHead(uint16_t code, uint8_t settings) { return SwfTag(code, Bytes().U8(settings).U8(settings).LE16(1152)); }

Bytes Fws(const Bytes& body) { return Bytes().Text("FWS").U8(10).LE32(static_cast<uint32_t>(8 + body.size())).Append(body); }

Bytes Cws(const Bytes& body, uint32_t claimed = 0) {
    uLongf size = compressBound(static_cast<uLong>(body.size()));
    std::vector<uint8_t> packed(size);
    EXPECT_EQ(compress2(packed.data(), &size, body.data(), static_cast<uLong>(body.size()), 9), Z_OK);
    packed.resize(size);
    Bytes b = Bytes().Text("CWS").U8(10).LE32(claimed != 0 ? claimed : static_cast<uint32_t>(8 + body.size()));
    for (uint8_t c : packed) b.U8(c);
    return b;
}

Bytes Zws(const Bytes& body, uint32_t claimed = 0) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 1);
    lzma_stream s = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&s, &options), LZMA_OK);
    std::vector<uint8_t> out(body.size() + body.size() / 2 + 1024);
    s.next_in = body.data();
    s.avail_in = body.size();
    s.next_out = out.data();
    s.avail_out = out.size();
    EXPECT_EQ(lzma_code(&s, LZMA_FINISH), LZMA_STREAM_END);
    out.resize(out.size() - s.avail_out);
    lzma_end(&s);
    // The alone header: properties (5), 64-bit size (8); SWF keeps the
    // properties and the compressed length before them.
    Bytes b = Bytes().Text("ZWS").U8(13).LE32(claimed != 0 ? claimed : static_cast<uint32_t>(8 + body.size()));
    b.LE32(static_cast<uint32_t>(out.size() - 13));
    for (size_t i = 0; i < 5; ++i) b.U8(out[i]);
    for (size_t i = 13; i < out.size(); ++i) b.U8(out[i]);
    return b;
}

// ---- movie header ------------------------------------------------------------

struct HeaderCase {
    const char* label;
    Rect rect;
    uint8_t fraction, whole;
    uint16_t frames;
    uint32_t width, height;
    double fps;
    uint32_t ms;
};

class SwfMovieHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(SwfMovieHeader, GivesSizeRateAndDuration) {
    const HeaderCase& c = GetParam();
    auto l = zantest::Load<SwfParser>(Fws(MovieHeader(c.rect, c.fraction, c.whole, c.frames).Append(SwfTag(0, {}))));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), 522u);
    ASSERT_EQ(l.StreamCount(), 1u);
    ZanStreamFormat format{};
    const auto info = StreamOfKind(l, ZAN_STREAM_VIDEO, &format);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.video.width, c.width);
    EXPECT_EQ(info->format.video.height, c.height);
    EXPECT_EQ(format.format.video.width, c.width);
    EXPECT_DOUBLE_EQ(info->format.video.frameRate, c.fps);
    EXPECT_EQ(format.codecId, 0u);
    EXPECT_EQ(info->codecName[0], 0);
    EXPECT_EQ(l.Duration(), c.ms);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SwfMovieHeader,
    ::testing::Values(HeaderCase{"Twips550x400", {}, 0x00, 0x18, 240, 550, 400, 24.0, 10000},
                      HeaderCase{"Rate29_5", {}, 0x80, 0x1D, 59, 550, 400, 29.5, 2000},
                      HeaderCase{"RateZero", {}, 0, 0, 100, 550, 400, 0.0, 0},
                      // Each edge is truncated to whole pixels before the difference.
                      HeaderCase{"Offset", {16, -110, 6410, 30, 4830}, 0, 25, 25, 325, 240, 25.0, 1000},
                      HeaderCase{"NbitsZero", {0, 0, 0, 0, 0}, 0, 12, 12, 0, 0, 12.0, 1000},
                      HeaderCase{"Nbits31", {31, 0, 1000000000, 0, 20000}, 0, 1, 1, 50000000, 1000, 1.0, 1000},
                      // An inverted rectangle has no size.
                      HeaderCase{"Inverted", {15, 2000, 1000, 3000, 0}, 0, 1, 0, 0, 0, 1.0, 0},
                      // 65535 frames at 1/256 fps: past 32 bits of milliseconds.
                      HeaderCase{"DurationSaturates", {}, 1, 0, 65535, 550, 400, 1.0 / 256, UINT32_MAX}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(SwfParser, HeaderCutShortReadsAsZeros) {
    const Bytes full = Fws(MovieHeader({}, 0, 24, 240));
    for (size_t cut = 3; cut < full.size(); ++cut) {
        const std::vector<uint8_t> part(full.vec().begin(), full.vec().begin() + static_cast<std::ptrdiff_t>(cut));
        auto l = zantest::Load<SwfParser>(part);
        ASSERT_TRUE(l.ok()) << cut;
        EXPECT_EQ(l.U32(KeyMediaType), 522u);
        EXPECT_EQ(l.StreamCount(), 1u);
    }
}

TEST(SwfParser, BadSignaturesFail) {
    for (const Bytes& b : {Bytes{}, Bytes().Text("FW"), Bytes().Text("FWX").Zeros(20), Bytes().Text("XWS").Zeros(20)}) {
        auto l = zantest::Load<SwfParser>(b);
        EXPECT_FALSE(l.ok());
        EXPECT_EQ(l.U32(KeyMediaType), 0u);
    }
}

TEST(SwfParser, ConstructorAttributes) {
    auto l = zantest::Load<SwfParser>(Bytes{});
    EXPECT_EQ(l.U32(KeyMediaType), 0u);
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    ASSERT_EQ(l->GetItem(KeySeekable, &type, &data, &size), 0u);
    EXPECT_EQ(*static_cast<const uint32_t*>(data), 0u);
}

// ---- sound stream heads --------------------------------------------------------

struct SoundCase {
    const char* label;
    uint16_t tag;
    uint8_t settings;
    const char* name;  // nullptr: no name
    uint32_t codecId;
    uint32_t rate;
    uint16_t channels;
    // Linear PCM: bits x channels x rate; compressed sound: none in the
    // head (MP3 takes it from its first block).
    uint32_t bitRate;
};

class SwfSoundHead : public ::testing::TestWithParam<SoundCase> {};

TEST_P(SwfSoundHead, GivesTheAudioStream) {
    const SoundCase& c = GetParam();
    Bytes body = MovieHeader({}, 0, 12, 12);
    body.Append(SwfTag(9, Bytes{0, 0, 0}));  // SetBackgroundColor
    body.Append(SoundHead(c.tag, c.settings));
    auto l = zantest::Load<SwfParser>(Fws(body));
    ASSERT_TRUE(l.ok());
    ASSERT_EQ(l.StreamCount(), 2u);
    ZanStreamFormat format{};
    const auto info = StreamOfKind(l, ZAN_STREAM_AUDIO, &format);
    ASSERT_TRUE(info);
    EXPECT_EQ(zantest::CodecName(*info), c.name ? c.name : "");
    EXPECT_EQ(format.codecId, c.codecId);
    const uint16_t align = static_cast<uint16_t>(2 * c.channels);
    EXPECT_EQ(info->format.audio.samplesPerSec, c.rate);
    EXPECT_EQ(info->format.audio.channels, c.channels);
    EXPECT_EQ(info->format.audio.bitsPerSample, 16);
    EXPECT_EQ(info->format.audio.blockAlign, align);
    EXPECT_EQ(info->format.audio.avgBytesPerSec, align * c.rate);
    EXPECT_EQ(format.format.audio.avgBytesPerSec, align * c.rate);
    EXPECT_EQ(format.format.audio.bitRate, c.bitRate);
    EXPECT_EQ(l.U32(KeyAudioBitRate), c.bitRate);
}

INSTANTIATE_TEST_SUITE_P(
    Heads, SwfSoundHead,
    ::testing::Values(SoundCase{"Head2Mp3Stereo44k", 45, 0x2F, "MPEG-Layer 3", 0x100007, 44100, 2, 0},
                      // Rate codes 1 and 2 are 11025 and 22050 Hz.
                      SoundCase{"HeadAdpcmMono11k", 18, 0x16, "ADPCM", 0x100003, 11025, 1, 0},
                      SoundCase{"HeadMp3Mono22k", 18, 0x2A, "MPEG-Layer 3", 0x100007, 22050, 1, 0},
                      SoundCase{"HeadOtherIsMp3", 18, 0x02, "MPEG-Layer 3", 0x100007, 5500, 1, 0},
                      SoundCase{"Head2Pcm", 45, 0x03, "PCM", 0x100001, 5500, 2, 176000},
                      SoundCase{"Head2PcmLittleEndian", 45, 0x3E, "PCM", 0x100001, 44100, 1, 705600},
                      SoundCase{"Head2Nellymoser", 45, 0x6A, "Nellymoser", 0x100029, 22050, 1, 0},
                      SoundCase{"Head2Speex", 45, 0xB2, nullptr, 0, 5500, 1, 0}),
    [](const auto& info) { return std::string(info.param.label); });

// MP3 sound takes the bit rate of the first frame of its first block
// (sample count, seek samples, frames), when that block follows the head
// within the tags looked at.
TEST(SwfParser, Mp3BitRateFromTheFirstSoundBlock) {
    const Bytes frame = Bytes().BE32(0xFFF38000).Zeros(20);  // MPEG-2 Layer III, 64 kbit/s, 22050 Hz
    struct Case {
        const char* label;
        uint16_t head;
        uint32_t tagsBetween;
        Bytes block;
        uint32_t bitRate;
    };
    const Case cases[] = {
        {"Head", 18, 0, Bytes().LE16(576).LE16(0).Append(frame), 64000},
        {"Head2AfterOtherTags", 45, 10, Bytes().LE16(576).LE16(0).Append(frame), 64000},
        {"NoFrameHeader", 45, 0, Bytes().LE16(576).LE16(0).Zeros(24), 0},
        {"BlockCutShort", 45, 0, Bytes().LE16(576).LE16(0).U8(0xFF), 0},
        {"BlockTooFarAway", 45, SwfParser::kMaxTagsToFirstBlock, Bytes().LE16(576).LE16(0).Append(frame), 0},
    };
    for (const Case& c : cases) {
        Bytes body = MovieHeader({}, 0, 12, 12);
        body.Append(SoundHead(c.head, 0x2A));
        for (uint32_t i = 0; i < c.tagsBetween; ++i) body.Append(SwfTag(9, Bytes{0, 0, 0}));
        body.Append(SwfTag(19, c.block)).Append(SwfTag(1, {})).Append(SwfTag(0, {}));
        auto l = zantest::Load<SwfParser>(Fws(body));
        ASSERT_TRUE(l.ok()) << c.label;
        ZanStreamFormat format{};
        ASSERT_TRUE(StreamOfKind(l, ZAN_STREAM_AUDIO, &format)) << c.label;
        EXPECT_EQ(format.format.audio.bitRate, c.bitRate) << c.label;
        EXPECT_EQ(l.U32(KeyAudioBitRate), c.bitRate) << c.label;
    }
}

TEST(SwfParser, LongTagHeaderBeforeTheSoundHeadIsSkippedByItsLength) {
    Bytes body = MovieHeader({}, 0, 12, 12);
    // A short body in a long header, and a long body (a fake sound head
    // code inside it must not be seen).
    body.Append(SwfTag(9, Bytes{1, 2, 3}, true));
    Bytes inner = SoundHead(18, 0x16);
    inner.Zeros(100);
    body.Append(SwfTag(6, inner));
    body.Append(SoundHead(45, 0x2F));
    auto l = zantest::Load<SwfParser>(Fws(body));
    ASSERT_TRUE(l.ok());
    const auto info = StreamOfKind(l, ZAN_STREAM_AUDIO);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->format.audio.samplesPerSec, 44100u);
}

TEST(SwfParser, WithoutSoundHeadThereIsOneVideoStream) {
    Bytes body = MovieHeader({}, 0, 12, 12);
    body.Append(SwfTag(1, {})).Append(SwfTag(1, {})).Append(SwfTag(0, {}));
    auto l = zantest::Load<SwfParser>(Fws(body));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.StreamCount(), 1u);
}

// ffmpeg's SWF muxer patches the file length and frame count at the end
// only for a movie with video written to a seekable file; otherwise the
// header keeps 100 MiB and 600 s of frames (6000 at 10 fps). A header that
// claims more bytes than the file holds gives way to the tags: the samples
// of the MP3 sound stream blocks, else the frames shown. Without video
// ffmpeg writes one frame per block, so the frames would say 400 ms here.
TEST(SwfParser, UnpatchedHeaderGivesWayToTheSoundOrTheFramesShown) {
    struct Case {
        const char* label;
        bool placeholder;
        uint8_t soundSettings;  // 0: no sound stream
        uint32_t ms;
    };
    for (const Case c : {Case{"Mp3Sound", true, 0x2A, 300}, Case{"AdpcmSound", true, 0x1A, 400},
                         Case{"NoSound", true, 0, 400}, Case{"PatchedHeader", false, 0x2A, 600000}}) {
        Bytes body = MovieHeader({15, 0, 6400, 0, 4000}, 0, 10, 6000);
        if (c.soundSettings != 0) body.Append(SoundHead(45, c.soundSettings));
        for (int frame = 0; frame < 4; ++frame) {
            // 2205 samples at 22050 Hz in all but the last block, which is short.
            body.Append(SwfTag(19, Bytes().LE16(frame < 3 ? 2205 : 0).LE16(0).Zeros(40), true)).Append(SwfTag(1, {}));
        }
        body.Append(SwfTag(0, {}));
        // A ShowFrame after the End tag is not part of the movie.
        body.Append(SwfTag(1, {}));
        const uint32_t length = c.placeholder ? 100u * 1024 * 1024 : static_cast<uint32_t>(8 + body.size());
        auto l = zantest::Load<SwfParser>(Bytes().Text("FWS").U8(9).LE32(length).Append(body));
        ASSERT_TRUE(l.ok()) << c.label;
        EXPECT_EQ(l.Duration(), c.ms) << c.label;
    }
}

// The compressed twins of such a movie keep the placeholder length; other
// claims of a compressed body are not checked against what it holds.
TEST(SwfParser, CompressedBodyWithThePlaceholderLengthIsCounted) {
    Bytes body = MovieHeader({15, 0, 6400, 0, 4000}, 0, 10, 6000);
    body.Append(SoundHead(45, 0x2A));
    for (int frame = 0; frame < 3; ++frame) {
        body.Append(SwfTag(19, Bytes().LE16(2205).LE16(0).Zeros(40), true)).Append(SwfTag(1, {}));
    }
    body.Append(SwfTag(0, {}));
    for (const bool lzma : {false, true}) {
        for (const uint32_t claimed : {100u * 1024 * 1024, 200u * 1024 * 1024}) {
            auto l = zantest::Load<SwfParser>(lzma ? Zws(body, claimed) : Cws(body, claimed));
            ASSERT_TRUE(l.ok());
            EXPECT_EQ(l.Duration(), claimed == 100u * 1024 * 1024 ? 300u : 600000u) << lzma << " " << claimed;
        }
    }
}

TEST(SwfParser, SoundHeadSearchEndsAfterTheTagLimit) {
    for (const uint32_t before : {SwfParser::kMaxTags - 1, SwfParser::kMaxTags}) {
        Bytes body = MovieHeader({}, 0, 12, 12);
        for (uint32_t i = 0; i < before; ++i) body.LE16(1 << 6);  // ShowFrame
        body.Append(SoundHead(45, 0x2F));
        auto l = zantest::Load<SwfParser>(Fws(body));
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l.StreamCount(), before < SwfParser::kMaxTags ? 2u : 1u) << before;
    }
}

TEST(SwfParser, TagLengthsPastTheEndStopTheWalk) {
    for (const uint32_t length : {0xFFFFFFFFu, 0x10000u, 3u}) {
        Bytes body = MovieHeader({}, 0, 12, 12);
        body.LE16(static_cast<uint16_t>(6 << 6 | 0x3F)).LE32(length).Zeros(2);
        auto l = zantest::Load<SwfParser>(Fws(body));
        ASSERT_TRUE(l.ok()) << length;
        EXPECT_EQ(l.StreamCount(), 1u);
    }
}

// ---- compressed bodies -----------------------------------------------------------

Bytes TwinBody() {
    Bytes body = MovieHeader({15, 0, 6400, 0, 4800}, 0, 30, 90);
    Bytes big;
    for (int i = 0; i < 200000; ++i) big.U8(static_cast<uint8_t>(i * 7));
    body.Append(SwfTag(9, Bytes{0, 0, 0}));
    body.Append(SwfTag(6, big));  // a 200 KB bitmap before the sound
    body.Append(SoundHead(45, 0x2E));
    body.Append(SwfTag(1, {})).Append(SwfTag(0, {}));
    return body;
}

TEST(SwfParser, CompressedTwinsReportWhatTheUncompressedFileReports) {
    const Bytes body = TwinBody();
    for (const Bytes& file : {Fws(body), Cws(body), Zws(body)}) {
        auto l = zantest::Load<SwfParser>(file);
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l->Compressed(), file[0] != 'F');
        EXPECT_EQ(l.U32(KeyMediaType), 522u);
        EXPECT_EQ(l.Duration(), 3000u);
        const auto video = StreamOfKind(l, ZAN_STREAM_VIDEO);
        const auto audio = StreamOfKind(l, ZAN_STREAM_AUDIO);
        ASSERT_TRUE(video && audio) << file[0];
        EXPECT_EQ(video->format.video.width, 320u);
        EXPECT_EQ(video->format.video.height, 240u);
        EXPECT_DOUBLE_EQ(video->format.video.frameRate, 30.0);
        EXPECT_EQ(zantest::CodecName(*audio), "MPEG-Layer 3");
        EXPECT_EQ(audio->format.audio.samplesPerSec, 44100u);
        EXPECT_EQ(audio->format.audio.channels, 1);
    }
}

TEST(SwfParser, CompressedLengthFieldIsOnlyABound) {
    // Claimed lengths far past the body, or too small to mean anything:
    // no allocation follows them and the stream's end ends the walk.
    const Bytes body = TwinBody();
    for (const uint32_t claimed : {0xFFFFFFFFu, 1u, 0u}) {
        for (const Bytes& file : {Cws(body, claimed), Zws(body, claimed)}) {
            auto l = zantest::Load<SwfParser>(file);
            ASSERT_TRUE(l.ok());
            EXPECT_EQ(l.StreamCount(), 2u) << claimed << " " << file[0];
        }
    }
}

TEST(SwfParser, BodyThatInflatesWithoutEndIsCutAtTheBound) {
    // 20 MB of ShowFrame tags and no sound head, from a small file: the
    // walk decodes no more than the body bound.
    Bytes body = MovieHeader({}, 0, 24, 1);
    const Bytes showFrame = SwfTag(1, {});
    const size_t target = 20u << 20;
    while (body.size() < target) body.Append(showFrame);
    for (const Bytes& file : {Cws(body), Zws(body)}) {
        EXPECT_LT(file.size(), 2u << 20);
        const auto start = std::chrono::steady_clock::now();
        auto l = zantest::Load<SwfParser>(file);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(l.StreamCount(), 1u);
    }
    MemorySource memory(Cws(body).vec());
    SourceHandle handle(&memory);
    swf::CompressedBody inflated(handle, swf::Compression::Zlib, 0xFFFFFFFF);
    EXPECT_EQ(inflated.GetSize(), swf::CompressedBody::kMaxBodyBytes);
    std::vector<uint8_t> chunk(4096);
    uint32_t got = 0;
    inflated.Seek(static_cast<int64_t>(inflated.GetSize() - 10), SeekBegin);
    ASSERT_NE(inflated.Read(chunk.data(), 4096, &got), 0u);
    EXPECT_EQ(got, 10u);
    EXPECT_LE(inflated.Decoded(), swf::CompressedBody::kMaxBodyBytes);
    EXPECT_EQ(inflated.Read(chunk.data(), 4096, &got), 0u);
}

TEST(SwfParser, DamagedCompressedBodiesGiveWhatCameBeforeTheDamage) {
    const Bytes body = TwinBody();
    for (Bytes file : {Cws(body), Zws(body)}) {
        // Garbage from the middle of the stream on.
        for (size_t i = file.size() / 2; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i * 31);
        auto l = zantest::Load<SwfParser>(file);
        ASSERT_TRUE(l.ok());
        EXPECT_EQ(StreamOfKind(l, ZAN_STREAM_VIDEO)->format.video.width, 320u);
    }
    // Not a stream at all: the header reads as zeros.
    auto l = zantest::Load<SwfParser>(Bytes().Text("CWS").U8(10).LE32(1000).Fill(64, 0xEE));
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(StreamOfKind(l, ZAN_STREAM_VIDEO)->format.video.width, 0u);
}

TEST(SwfParser, LzmaDictionaryIsCutToTheBody) {
    // A dictionary of 4 GB in the properties at 12 (after the lc/lp/pb
    // byte): the decoder gets one as large as the body, and decodes.
    Bytes file = Zws(TwinBody());
    for (size_t i = 13; i < 17; ++i) file[i] = 0xFF;
    auto l = zantest::Load<SwfParser>(file);
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(StreamOfKind(l, ZAN_STREAM_VIDEO)->format.video.width, 320u);
    EXPECT_EQ(l.StreamCount(), 2u);
}

TEST(SwfDetector, SignaturesOfTheThreeKinds) {
    struct Case {
        const char* bytes;
        MediaTypeCode code;
    };
    for (const Case c : {Case{"FWS\x06", 522}, Case{"CWS\x0A", 522}, Case{"ZWS\x0D", 522}, Case{"FLV\x01", 0},
                         Case{"FW", 0}, Case{"", 0}}) {
        MemorySource memory(c.bytes, std::strlen(c.bytes));
        SourceHandle handle(&memory);
        EXPECT_EQ(DetectSwf(handle, u"/x.swf"), c.code) << c.bytes;
    }
}

// ---- real files --------------------------------------------------------------------

// ffmpeg's SWF muxer, and its zlib and LZMA twins (their streams are in the
// oracle of tests/media): the header and the first 16 KB of compressed
// bytes are read.
TEST(SwfRealFiles, HeaderAndTheFirstCompressedBytesAreRead) {
    for (const char* file : {"flv1_mp3_320x240.swf", "flv1_mp3_320x240_cws.swf", "flv1_mp3_320x240_zws.swf"}) {
        auto l = zantest::LoadFile<SwfParser>(zantest::MediaFile(std::string("flash/") + file));
        ASSERT_TRUE(l.ok()) << file;
        EXPECT_LE(l.SystemReads(), 4u) << file;
    }
}

}  // namespace
}  // namespace zan
