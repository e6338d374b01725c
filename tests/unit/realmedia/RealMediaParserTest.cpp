// RealMedia and RealAudio: the chunk walk, media properties of RealAudio
// and RealVideo streams, content descriptions, stand-alone RealAudio files
// of versions 3 to 5, and files made by ffmpeg.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/MediaFiles.h"
#include "unit/audio/AudioTestSupport.h"
#include "common/TestSupport.h"
#include "core/AttributeKeys.h"
#include "io/CodecIds.h"
#include "parsers/realmedia/RealMediaParser.h"

namespace zan::audiotest {
namespace {

using B = zantest::Bytes;

// A chunk: id, size of the whole chunk, object version 0, payload.
B RmChunk(std::string_view id, const B& payload) {
    // The declared size counts the ten header bytes as well: four of id, four of size and two of
    // version. FileHeader's payload of 8 bytes therefore declares 18. Tests that need a wrong size
    // write the chunk by hand, because this helper makes the size match the payload.
    return B().Text(id).BE32(static_cast<uint32_t>(payload.size() + 10)).BE16(0).Append(payload);
}

// The payload stays 0 and 4 however many chunks RmFile appends afterwards.
B FileHeader() { return RmChunk(".RMF", B().BE32(0).BE32(4)); }

B Prop(uint32_t durationMs) {
    // The duration is the sixth 32-bit field, 20 bytes into the payload. The fields before it hold
    // fixed values, so a parser that read a neighbour would report 10 or 0 instead of the duration
    // passed in.
    return RmChunk("PROP", B().BE32(100000).BE32(90000).BE32(1000).BE32(500).BE32(10).BE32(durationMs)
                               .BE32(0).BE32(0).BE32(0).BE16(2).BE16(0));
}

B Cont(std::string_view title, std::string_view author, std::string_view copyright = "",
       std::string_view comment = "") {
    B b;
    for (std::string_view s : {title, author, copyright, comment}) b.BE16(static_cast<uint16_t>(s.size())).Text(s);
    return RmChunk("CONT", b);
}

B Mdpr(uint32_t avgBitRate, std::string_view mime, const B& typeSpecific) {
    B b;
    // This fixed part is 30 bytes long, which BadCases relies on for its offsets. The first rate
    // is twice the average, so a test that expects avgBitRate also proves that the second field
    // was read.
    b.BE16(0).BE32(avgBitRate * 2).BE32(avgBitRate).BE32(0).BE32(0).BE32(0).BE32(0).BE32(0);
    // Both strings have a one-byte length, unlike the 16-bit lengths in Cont, so a mime longer
    // than 255 characters would not fit. The stream name is always the same seven bytes including
    // its length, which keeps the offsets after it predictable.
    b.U8(6).Text("stream").U8(static_cast<uint8_t>(mime.size())).Text(mime);
    b.BE32(static_cast<uint32_t>(typeSpecific.size())).Append(typeSpecific);
    return RmChunk("MDPR", b);
}

B RealVideo(std::string_view fourcc, uint16_t width, uint16_t height, uint32_t frameRate) {
    // The leading 34 is the length of the whole block, including that field itself: four 4-byte
    // fields, three 2-byte ones and three more 4-byte ones around the frame rate make 34 only when
    // counted together, so a field added here must change it too.
    return B().BE32(34).Text("VIDO").Text(fourcc).BE16(width).BE16(height).BE16(12).BE32(0).BE32(frameRate)
        .BE32(0x10000000).BE32(0x20100000);
}

// A version 4 RealAudio header with the given codec code.
B RealAudio4(std::string_view fourcc, uint16_t rate, uint16_t channels, uint32_t bytes = 0, uint32_t perMinute = 0) {
    B b;
    b.Text(".ra").U8(0xFD).BE16(4).BE16(0).Text(".ra4").BE32(0).BE16(4).BE32(0x4E).BE16(0).BE32(0);
    b.BE32(bytes).BE32(perMinute).BE32(0);      // offsets 28, 32, 36
    b.BE16(1).BE16(0x1A1).BE16(0).BE16(0);      // 40 sub-packet height, 42 frame size
    b.BE16(rate).BE16(0).BE16(16).BE16(channels);  // 48 rate, 52 sample size, 54 channels
    // Both codes carry a length byte, so the codec code can only be found by stepping over the
    // interleaver. With these lengths the interleaver's length byte is at 56, the code starts at
    // 62 and the block ends at 66.
    b.U8(4).Text("Int4").U8(4).Text(fourcc);
    return b;
}

// A version 5 header: 54 rate, 58 sample size, 60 channels, 62
// interleaver, 66 codec code.
B RealAudio5(std::string_view fourcc, uint16_t rate, uint16_t channels) {
    B b;
    b.Text(".ra").U8(0xFD).BE16(5).BE16(0).Text(".ra5").BE32(0).BE16(5).BE32(0x46).BE16(0).BE32(0);
    b.BE32(0).BE32(0).BE32(0).BE16(1).BE16(0x250).BE16(0).BE16(0);
    // The six zero bytes move the rate from offset 48 in version 4 to 54 here. The interleaver and
    // the codec code are plain four-byte fields without length bytes.
    b.Zeros(6).BE16(rate).BE16(0).BE16(16).BE16(channels).Text("genr").Text(fourcc).Zeros(4);
    return b;
}

B RmFile(std::initializer_list<B> chunks) {
    B b = FileHeader();
    // An empty list gives the 18-byte file header alone, which BadCases uses as the start of files
    // whose damaged chunk it appends by hand.
    for (const B& c : chunks) b.Append(c);
    return b;
}

TEST(RealMediaParser, AudioAndVideoStreamsInChunkOrder) {
    // A DATA chunk closes the list, as the headers come before the packets. The two MDPR chunks
    // differ in kind and rate, so swapped streams or mixed-up bit rates would show in the checks
    // below.
    const B file = RmFile({Prop(61000), Cont("Title", "Author"),
                           Mdpr(64000, "audio/x-pn-realaudio", RealAudio4("cook", 44100, 2)),
                           Mdpr(300000, "video/x-pn-realvideo", RealVideo("RV40", 320, 240, 0x001E0000)),
                           RmChunk("DATA", B().Zeros(100))});
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    ASSERT_EQ(l.StreamCount(), 2u);
    // The video stream decides this code. A file whose only stream is audio reports
    // MediaRealAudio, as OtherStreamTypesAndFileInfoAreNotStreams expects.
    EXPECT_EQ(l.U32(KeyMediaType), MediaRealMedia);
    EXPECT_EQ(l.Duration(), 61000u);
    EXPECT_EQ(l.Text16(KeyTitle), u"Title");
    EXPECT_EQ(l.Text16(KeyArtist), u"Author");
    EXPECT_EQ(l.Text16(KeyAudioCodecName), u"Real") << "the name of tag 0x2004";

    const ZanStreamInfo audio = l.Stream(0);
    EXPECT_EQ(audio.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(audio.format.audio.formatTag, 0x2004);
    EXPECT_EQ(audio.format.audio.samplesPerSec, 44100u);
    EXPECT_EQ(audio.format.audio.channels, 2);
    EXPECT_EQ(audio.format.audio.blockAlign, 0x1A1);
    EXPECT_EQ(l.Format(0).codecId, kCodecRealAudio);
    EXPECT_EQ(l.Format(0).format.audio.bitRate, 64000u);

    ZanStreamInfo video{};
    ASSERT_EQ(l->GetStreamInfo(1, &video), 0u);
    EXPECT_EQ(video.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(video.format.video.width, 320u);
    EXPECT_EQ(video.format.video.height, 240u);
    // 0x001E0000 is 16.16 fixed point: 0x1E0000 / 65536 = 30.
    EXPECT_DOUBLE_EQ(video.format.video.frameRate, 30.0);
    EXPECT_EQ(l.Format(1).codecId, kCodecRealVideo);
    EXPECT_EQ(l.U32(KeyVideoBitRate), 300000u);
    EXPECT_EQ(l.U32(KeyAudioBitRate), 64000u);
}

struct FrameRateCase {
    // The raw 32-bit value written into the VIDO block.
    uint32_t field;
    double expected;
};

class RealVideoFrameRate : public ::testing::TestWithParam<FrameRateCase> {};

// The key must exist for every case, including a field of 0: GetItem has to succeed and give 0.0,
// not report the key as absent.
TEST_P(RealVideoFrameRate, FixedPointFromOneFramePerSecond) {
    const B file = RmFile({Mdpr(1000, "video/x-pn-realvideo", RealVideo("RV30", 16, 16, GetParam().field))});
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    ASSERT_EQ(l->GetItem(KeyFrameRate, &type, &data, &size), 0u);
    EXPECT_DOUBLE_EQ(*static_cast<const double*>(data), GetParam().expected);
}

// Values below 0x10000 count as whole frames per second, so 25 stays 25.0, while 0x10000 is the
// first fixed-point value and gives 1.0. 0x0017F9DB is 1571291, or about 23.976 after division by
// 65536. The case names use the field in decimal, since a test name may hold only letters, digits
// and underscores and must be unique in the suite.
INSTANTIATE_TEST_SUITE_P(Fields, RealVideoFrameRate,
                         ::testing::Values(FrameRateCase{0x001E0000, 30.0}, FrameRateCase{25, 25.0},
                                           FrameRateCase{0x00010000, 1.0}, FrameRateCase{0x0017F9DB, 0x0017F9DB / 65536.0},
                                           FrameRateCase{0, 0.0}),
                         [](const auto& info) { return "field_" + std::to_string(info.param.field); });

// A multi-rate entry alone is enough for the load to succeed with zero streams, whereas a file
// with no MDPR at all fails, as the no_streams row of BadCases shows. The media type still follows
// the mime's audio or video part.
TEST(RealMediaParser, OnlyMultiRateStreamsLoadWithoutRecords) {
    struct Case {
        const char* mime;
        uint32_t code;
    } cases[] = {{"audio/x-pn-multirate-realaudio", MediaRealAudio},
                 {"video/x-pn-multirate-realvideo", MediaRealMedia}};
    for (const Case& c : cases) {
        auto l = zantest::Load<RealMediaParser>(RmFile({Mdpr(1000, c.mime, B().Zeros(8))}).vec());
        ASSERT_TRUE(l.ok()) << c.mime;
        EXPECT_EQ(l.StreamCount(), 0u);
        EXPECT_EQ(l.U32(KeyMultiRate), 1u);
        EXPECT_EQ(l.U32(KeyMediaType), c.code);
    }
}

TEST(RealMediaParser, EmptyContentStringsAreEmptyNotFailures) {
    // The MDPR after the CONT proves that four zero lengths do not stop the walk: the audio stream
    // behind them must still be found.
    const B file = RmFile({Cont("", ""), Mdpr(8000, "audio/x-pn-realaudio", RealAudio4("lpcJ", 8000, 1))});
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Text16(KeyTitle), u"");
    EXPECT_EQ(l.Text16(KeyArtist), u"");
    EXPECT_EQ(l.Stream(0).format.audio.formatTag, 0x2002) << "lpcJ is the 14.4 codec";
}

TEST(RealMediaParser, OtherStreamTypesAndFileInfoAreNotStreams) {
    // The file information entry comes first, so the real stream must still get through after it
    // and be the only one counted.
    const B file = RmFile({Mdpr(0, "logical-fileinfo", B().Zeros(40)),
                           Mdpr(8000, "audio/x-pn-realaudio", RealAudio4("28_8", 8000, 1))});
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.StreamCount(), 1u);
    EXPECT_EQ(l.U32(KeyMediaType), MediaRealAudio);
}

// Files that must fail to load, or load without the damaged part.
struct BadCase {
    const char* name;
    B file;
    bool loads;
    // Compared only when the file loads, so the 0 in failing rows is never checked.
    uint32_t streams;
};

std::vector<BadCase> BadCases() {
    const B audio = Mdpr(8000, "audio/x-pn-realaudio", RealAudio4("cook", 8000, 1));
    // The indices below add up the chunk header (10), the fixed fields (30), the counted name (7),
    // the mime's length byte (1) and its 20 characters, so the length field starts at byte 68.
    // Setting its four bytes to 0xFF declares 4294967295 bytes while the chunk's own size stays
    // correct.
    B hugeTypeSpecific = Mdpr(8000, "audio/x-pn-realaudio", RealAudio4("cook", 8000, 1));
    // The type-specific length sits after the two counted strings.
    hugeTypeSpecific[10 + 30 + 7 + 1 + 20] = 0xFF;
    hugeTypeSpecific[10 + 30 + 7 + 1 + 21] = 0xFF;
    hugeTypeSpecific[10 + 30 + 7 + 1 + 22] = 0xFF;
    hugeTypeSpecific[10 + 30 + 7 + 1 + 23] = 0xFF;
    B zeroSized = RmFile({Prop(5000)});
    // The stream after the zero-sized chunk is valid, so the expected failure proves that the walk
    // ends there. A size of 0 would never move the walk forward, and skipping just the ten header
    // bytes would find the audio.
    zeroSized.Text("PROP").BE32(0).BE16(0).Append(audio);
    B cutString = RmFile({});
    // Chunk size and string length agree with each other at 212 and 200, but only five characters
    // follow before the end of the file.
    cutString.Text("CONT").BE32(10 + 2 + 200).BE16(0).BE16(200).Text("short");
    // Four signature bytes and 40 zeros make a block of 44 bytes.
    B shortHeader = RmFile({Mdpr(8000, "audio/x-pn-realaudio", B().Text(".ra").U8(0xFD).Zeros(40))});
    B longInterleaver = RealAudio4("cook", 8000, 1);
    // The codec code would then lie at 56 + 1 + 255 + 1 = 313, far beyond the 66 bytes of the
    // block.
    longInterleaver[56] = 255;  // an interleaver id of 255 bytes, past the block
    return {
        {"riff", B().Text("RIFF").LE32(4).Text("WAVE"), false, 0},
        {"no_streams", RmFile({Prop(1000)}), false, 0},
        {"type_specific_4gb", RmFile({hugeTypeSpecific}), false, 0},
        {"chunk_size_zero_ends_walk", zeroSized, false, 0},
        {"size_past_end", RmFile({}).Append(B().Text("MDPR").BE32(1u << 30).BE16(0)), false, 0},
        {"cut_content_string", cutString, false, 0},
        {"audio_header_below_48_bytes", shortHeader, false, 0},
        {"interleaver_length_255", RmFile({Mdpr(8000, "audio/x-pn-realaudio", longInterleaver)}), false, 0},
        {"unknown_ra_version", B().Text(".ra").U8(0xFD).BE16(7).Zeros(200), false, 0},
        {"cut_inside_second_type_specific_block", [&] {
             // Dropping the last 10 bytes leaves 56 of the second 66-byte audio header, so the
             // first stream is intact and must be kept. Writing the condition as i + 10 < size
             // also avoids an unsigned subtraction.
             const std::vector<uint8_t> whole = RmFile({audio, audio}).vec();
             B b;
             for (size_t i = 0; i + 10 < whole.size(); ++i) b.U8(whole[i]);
             return b;
         }(), true, 1},
    };
}

TEST(RealMediaParser, DamagedFiles) {
    // EXPECT with the row's name lets the remaining rows run after a mismatch.
    for (const BadCase& c : BadCases()) {
        auto l = zantest::Load<RealMediaParser>(c.file.vec());
        EXPECT_EQ(l.ok(), c.loads) << c.name;
        if (l.ok()) {
            EXPECT_EQ(l.StreamCount(), c.streams) << c.name;
        }
    }
}

TEST(RealMediaParser, EveryCutOfTheHeaderLoadsOrFailsCleanly) {
    // The headers of this file end where DATA begins, at 0x17A.
    const ByteVec whole = zantest::ReadBytes(zantest::MediaFile("realmedia/rv20_ac3_tags.rmvb"), 0x200);
    // The loop includes both the empty file and the full 0x200 bytes. Each pass builds a vector of
    // just n bytes, so nothing beyond the cut is within its bounds.
    for (size_t n = 0; n <= whole.size(); ++n) {
        auto l = zantest::Load<RealMediaParser>(ByteVec(whole.begin(), whole.begin() + n));
        if (n >= 0x17A) {
            ASSERT_TRUE(l.ok()) << n;
            EXPECT_EQ(l.StreamCount(), 2u) << n;
        } else if (l.ok()) {
            // A shorter cut may fail or load with what was complete; the only demand is that it
            // never reports more streams than the file has.
            EXPECT_LE(l.StreamCount(), 2u) << n;
        }
    }
}

TEST(RealAudioFile, Version4DurationTitleAndAuthor) {
    // 1000000 bytes at 600000 a minute last 1000000 * 60000 / 600000 = 100000 ms.
    B file = RealAudio4("28_8", 8000, 1, 1000000, 600000);
    // The strings start after the 66 header bytes and three more, with one-byte lengths instead of
    // the 16-bit ones of a CONT chunk.
    file.Zeros(3).U8(5).Text("Title").U8(6).Text("Author").Zeros(120);
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), MediaRealAudio);
    EXPECT_EQ(l.Duration(), 100000u);
    EXPECT_EQ(l.U32(KeyDuration), 100000u);
    EXPECT_EQ(l.Text16(KeyTitle), u"Title");
    EXPECT_EQ(l.Text16(KeyArtist), u"Author");
    EXPECT_EQ(l.Stream(0).format.audio.formatTag, 0x2003);
}

TEST(RealAudioFile, LongRecordingsDoNotWrap) {
    // 80,000,000 bytes at 480,000 bytes a minute (64 kbit/s): 10,000 s.
    B file = RealAudio4("cook", 44100, 2, 80000000, 480000);
    file.Zeros(140);
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.Duration(), 10000000u);
}

TEST(RealAudioFile, Version5FieldsAndNoStrings) {
    B file = RealAudio5("cook", 22050, 2);
    file.Zeros(120);
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    const ZanStreamInfo info = l.Stream(0);
    EXPECT_EQ(info.format.audio.samplesPerSec, 22050u);
    EXPECT_EQ(info.format.audio.channels, 2);
    EXPECT_EQ(info.format.audio.bitsPerSample, 16);
    EXPECT_EQ(info.format.audio.formatTag, 0x2004);
    EXPECT_FALSE(l.Has(KeyTitle)) << "version 5 headers hold codec fields where version 4 has strings";
    EXPECT_FALSE(l.Has(KeyArtist));
}

TEST(RealAudioFile, Version3DurationFromTheDataSizeAndStringsAtOffset22) {
    B file;
    // The fixed part adds up to 22 bytes, with the data size at offset 18. 5000 bytes must give
    // 5000 ms, so the duration counts 1000 bytes to the second.
    file.Text(".ra").U8(0xFD).BE16(3).BE16(0x27).Zeros(8).BE16(0x1AD0).BE32(5000);
    file.U8(4).Text("Talk").U8(3).Text("Bob").U8(0).U8(0).U8(1).U8(4).Text("lpcJ").Zeros(5000);
    auto l = zantest::Load<RealMediaParser>(file.vec());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.U32(KeyMediaType), MediaRealAudio);
    EXPECT_EQ(l.Duration(), 5000u);
    EXPECT_EQ(l.U32(KeyDuration), 5000u);
    EXPECT_EQ(l.Text16(KeyTitle), u"Talk");
    EXPECT_EQ(l.Text16(KeyArtist), u"Bob");
    EXPECT_EQ(l.Text16(KeyAudioCodecName), u"Real Audio");
    const ZanStreamInfo info = l.Stream(0);
    EXPECT_EQ(info.format.audio.channels, 1);
    // 8000 is not written anywhere in the bytes above, so the parser has to supply the rate itself
    // for version 3.
    EXPECT_EQ(info.format.audio.samplesPerSec, 8000u);
    EXPECT_EQ(l.Format(0).codecId, kCodecRealAudio);
}

// ffmpeg's files (tests/media/README.md; their values are in the oracle):
// only the header chunks are read, never the packets.
TEST(RealMediaFiles, OnlyTheHeaderChunksAreRead) {
    // The list covers both routes through the parser: two chunked files and one stand-alone
    // RealAudio file.
    for (const char* name : {"realmedia/rv10_ra144.rm", "realmedia/rv20_ac3_tags.rmvb", "realmedia/ra144_only.ra"}) {
        const auto l = zantest::LoadFile<RealMediaParser>(zantest::MediaFile(name));
        ASSERT_TRUE(l.ok()) << name;
        EXPECT_LE(l.SystemReads(), 3u) << name;
    }
}

TEST(DetectRealMedia, Signatures) {
    struct Case {
        B bytes;
        MediaTypeCode code;
    } cases[] = {{B().Text(".RMF").Zeros(20), MediaRealMedia},
                 {B().Text(".ra").U8(0xFD).Zeros(20), MediaRealAudio},
                 {B().Text(".ra").U8(0xFE).Zeros(20), 0},
                 {B().Text(".RM"), 0},
                 {B(), 0}};
    for (const Case& c : cases) {
        // The source is declared before the handle that points to it, so it is destroyed after it.
        // The three-byte and empty cases check that input shorter than a signature gives 0.
        MemorySource mem(c.bytes.vec());
        SourceHandle handle(&mem);
        EXPECT_EQ(DetectRealMedia(handle, u"x"), c.code);
    }
}

}  // namespace
}  // namespace zan::audiotest

namespace zan::audiotest {
namespace {

#if !defined(_WIN32)
// The headers of a real file before a DATA chunk that declares 4 GB of
// packets, in a sparse file: the packets are never read.
TEST(RealMediaParser, LargeFileCostsOnlyItsHeaderReads) {
    zantest::TempDir dir;
    ByteVec bytes = zantest::ReadBytes(zantest::MediaFile("realmedia/rv20_ac3_tags.rmvb"), 0x17A);
    const ByteVec data = zantest::Bytes().Text("DATA").BE32(0xFFFFFFF0).BE16(0).Zeros(8).vec();
    bytes.insert(bytes.end(), data.begin(), data.end());
    // The size covers the headers, the whole declared DATA chunk and 4096 bytes more, so the chunk
    // is not cut short. The ull suffix matters: the sum exceeds 32 bits.
    const auto path = dir.WriteSparse("big.rmvb", bytes, 0xFFFFFFF0ull + 0x17A + 4096);
    ASSERT_FALSE(path.empty()) << "no sparse file";
    auto l = zantest::LoadFile<RealMediaParser>(path.string());
    ASSERT_TRUE(l.ok());
    EXPECT_EQ(l.StreamCount(), 2u);
    // The same bound as for the small files in OnlyTheHeaderChunksAreRead, so the cost does not
    // grow with the file.
    EXPECT_LE(l.SystemReads(), 3u);
}
#endif

}  // namespace
}  // namespace zan::audiotest
