// WTV recordings: the container's file system, the stream descriptions at
// the head of the timeline, the metadata, the seek index, and the detector.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/CodecIds.h"
#include "parsers/wtv/WtvParser.h"
#include "unit/wtv/WtvTestSupport.h"

namespace zan {
namespace {

using namespace wtvtest;
using zantest::Bytes;

// Builds whole WTV containers in memory and checks what WtvParser and DetectWtv make of them.
// Timeline chunks, metadata entries and seek index entries are composed first, then stored as
// named files of a Container, whose Build puts the header in front and the root directory last.
// The parser has to go the other way, from the header to the directory, through the allocation
// tables to the timeline and on to the stream descriptions. The tests cover complete recordings,
// codec naming, the order of chunks, damaged structures and the number of reads a large file
// costs.
constexpr uint32_t kWaveMpeg = 0x0050;

// With the default Video this describes 720x576 at 25 frames per second, 4:3 and 4 Mbit/s, the
// values the first test expects back.
Bytes Mpeg2Description(uint32_t id, const Video& v = {}) {
    return Description(id, wtv::kMediaTypeVideo, kMpeg2VideoSubtype, wtv::kFormatMpeg2Video, VideoInfo2(v, true));
}
// 24000 bytes per second is the 192000 bit/s that the tests expect. The 22 zero bytes extend the
// 18-byte wave format to 40.
Bytes MpegAudioDescription(uint32_t id) {
    return Description(id, wtv::kMediaTypeAudio, FourccSubtype(kWaveMpeg), wtv::kFormatWaveFormatEx,
                       WaveFormatEx(kWaveMpeg, 2, 48000, 24000, 576, 0, Bytes().Zeros(22)));
}

// A recording laid out as ffmpeg writes one: small sectors, the timeline
// behind a one-level table, the metadata and the seek index in one sector.
Bytes Recording(const Bytes& timeline, const Bytes& metadata, const Bytes& timeIndex) {
    // An empty argument leaves the directory entry out altogether, which is how a test asks for no
    // metadata or no index. Depth 0 stores a single 4096-byte sector, yet the entry still records
    // the full length, so longer metadata is cut off behind its first sector.
    Container c;
    c.File(u"timeline", timeline, {1, true});
    if (!metadata.empty()) c.File(u"table.0.entries.legacy_attrib", metadata, {0, true});
    if (!timeIndex.empty()) c.File(u"table.0.entries.time", timeIndex, {0, true});
    return c.Build();
}

// Both descriptions come before the first samples, the usual order. Stream records follow the
// order of the descriptions, so id 2 becomes record 0 and id 3 becomes record 1.
Bytes TwoStreams() {
    return Bytes().Append(Mpeg2Description(2)).Append(MpegAudioDescription(3)).Append(DataChunk(2)).Append(DataChunk(3));
}

Bytes SomeTags() {
    return Bytes()
        .Append(TextEntry(u"Title", u"Evening News"))
        .Append(TextEntry(u"Author", u"Channel Five"))
        .Append(TextEntry(u"WM/Genre", u"News"))
        .Append(TextEntry(u"Description", u"Headlines"))
        .Append(TextEntry(u"WM/EncodingSettings", u"Lavf59.27.100"));
}

TEST(WtvParser, RecordingWithVideoAudioTagsAndSeekIndex) {
    // Only the last of the three times counts: 20219792 units of 100 ns are 2021.9792 ms, and the
    // fraction is dropped.
    const auto wtv = zantest::Load<WtvParser>(
        Recording(TwoStreams(), SomeTags(), TimeIndex({5200000, 10400000, 20219792})));
    ASSERT_TRUE(wtv.ok());
    EXPECT_EQ(wtv.U32(KeyMediaType), MediaWtv);
    EXPECT_EQ(wtv.Duration(), 2021u) << "the last seek index entry, 100-ns units";
    EXPECT_EQ(wtv.U32(KeyDuration), 2021u);
    EXPECT_EQ(wtv.Bool(KeySeekable), 1u);
    ASSERT_EQ(wtv.StreamCount(), 2u);

    const ZanStreamInfo video = wtv.Stream(0);
    EXPECT_EQ(video.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(zantest::CodecName(video), "MPEG-2");
    EXPECT_EQ(wtv.Format(0).codecId, kCodecMpeg2);
    EXPECT_EQ(video.format.video.width, 720u);
    EXPECT_EQ(video.format.video.height, 576u);
    EXPECT_EQ(video.format.video.bitRate, 4000000u);
    EXPECT_EQ(video.format.video.aspectX, 4u);
    EXPECT_EQ(video.format.video.aspectY, 3u);
    EXPECT_DOUBLE_EQ(video.format.video.frameRate, 25.0);

    const ZanStreamInfo audio = wtv.Stream(1);
    EXPECT_EQ(audio.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(zantest::CodecName(audio), "MPEG");
    EXPECT_EQ(audio.format.audio.formatTag, kWaveMpeg);
    EXPECT_EQ(audio.format.audio.channels, 2);
    EXPECT_EQ(audio.format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(wtv.Format(1).format.audio.bitRate, 192000u);

    EXPECT_EQ(wtv.U16(KeyWidth), 720);
    EXPECT_EQ(wtv.U16(KeyHeight), 576);
    EXPECT_EQ(wtv.Double(KeyFrameRate), 25.0);
    EXPECT_EQ(wtv.U32(KeyVideoBitRate), 4000000u);
    EXPECT_EQ(wtv.U32(KeyAudioBitRate), 192000u);
    EXPECT_EQ(wtv.Text(KeyVideoCodecName), "MPEG-2");
    EXPECT_EQ(wtv.Text(KeyAudioCodecName), "MPEG");
    EXPECT_EQ(wtv.Bool(KeyHasVideo), 1u);
    EXPECT_EQ(wtv.Bool(KeyHasAudio), 1u);
    // The format block in the fixture is 40 bytes long, so the 20 bytes expected here are not a
    // plain copy of it.
    ASSERT_TRUE(wtv.Blob(KeyAudioFormat).has_value());
    EXPECT_EQ(wtv.Blob(KeyAudioFormat)->size(), 20u);

    EXPECT_EQ(wtv.Text(KeyTitle), "Evening News");
    EXPECT_EQ(wtv.Text(KeyArtist), "Channel Five");
    EXPECT_EQ(wtv.Text(KeyGenre), "News");
    EXPECT_EQ(wtv.Text(KeyDescription), "Headlines");
    // One Description entry fills both the description and the comment.
    EXPECT_EQ(wtv.Text(KeyComment), "Headlines");
    EXPECT_EQ(wtv.Text(KeyEncoder), "Lavf59.27.100");
}

// What a television recorder writes: big sectors, a two-level table for
// the timeline, media types behind the protection placeholders, the
// program's synopsis and a duration in the metadata, no seek index.
TEST(WtvParser, RecorderLayoutWithProtectedMediaTypes) {
    // The negative height goes into the bitmap header as it is, and the parser has to report 1080.
    // The frame time needs care too: 10000000 / 333667 is 29.97000003, while the test wants
    // exactly 30000 / 1001, 29.97002997, so a plain division would not pass.
    Video hd;
    hd.width = 1920;
    hd.height = -1080;  // top-down
    hd.timePerFrame = 333667;
    hd.aspectX = 16;
    hd.aspectY = 9;
    // The protected descriptions keep their major type but carry placeholder GUIDs for subtype and
    // format; the real two are appended to the format block, as its last 32 bytes. Each language
    // chunk names its stream by id and holds the code after 12 bytes, so "eng" belongs to the
    // audio stream and "deu" to the DVB subtitles. Stream 4 has no language chunk.
    const Bytes timeline = Bytes()
                               .Append(ProtectedDescription(1, wtv::kMediaTypeVideo, kMpeg2VideoSubtype,
                                                            wtv::kFormatMpeg2Video,
                                                            VideoInfo2(hd, true, Bytes().BE32(0x000001B3).Zeros(8))))
                               .Append(ProtectedDescription(2, wtv::kMediaTypeAudio, kAc3Subtype,
                                                            wtv::kFormatWaveFormatEx,
                                                            WaveFormatEx(0x2000, 6, 48000, 48000, 1792, 0)))
                               .Append(Chunk(wtv::kLanguageEvent, 2, Bytes().Zeros(12).Text("eng").U8(0)))
                               .Append(Description(3, wtv::kMediaTypeMpeg2Pes, wtv::kSubtypeDvbSubtitle,
                                                   FourccSubtype(0), Bytes()))
                               .Append(Chunk(wtv::kLanguageEvent, 3, Bytes().Zeros(12).Text("deu").U8(0)))
                               .Append(Description(4, wtv::kMediaTypeCaption, wtv::kSubtypeTeletext,
                                                   FourccSubtype(0), Bytes()))
                               .Append(DataChunk(1, 3000));
    // The 5000-byte picture comes first, so every entry after it starts beyond the first 4096-byte
    // sector and can only be reached through the allocation table. The Duration value is 8 bytes
    // of 100-ns units: 36000000000 of them are 3600 s.
    const Bytes metadata = Bytes()
                               .Append(MetadataEntry(2, u"WM/Picture", Bytes().Fill(5000, 0xFF)))
                               .Append(TextEntry(u"Title", u"Nature Hour"))
                               .Append(TextEntry(u"WM/SubTitle", u"Whales"))
                               .Append(TextEntry(u"WM/SubTitleDescription", u"Songs of the deep."))
                               .Append(TextEntry(u"WM/ParentalRating", u"TV-G"))
                               .Append(TextEntry(u"WM/MediaOriginalBroadcastDateTime", u"2010-05-12T00:00:00Z"))
                               .Append(MetadataEntry(4, u"Duration", Bytes().LE64(36000000000ull)));
    // Built by hand because Recording stores the timeline one level deep in small sectors and the
    // metadata without a table. Here the timeline takes 256 KiB sectors behind two levels, and the
    // metadata one level.
    Container c;
    c.File(u"timeline", timeline, {2, false});
    c.File(u"table.0.entries.legacy_attrib", metadata, {1, true});
    const auto wtv = zantest::Load<WtvParser>(c.Build());
    ASSERT_TRUE(wtv.ok());
    EXPECT_EQ(wtv.Duration(), 3600000u) << "the metadata's Duration, without a seek index";
    EXPECT_EQ(wtv.Bool(KeySeekable), 0u);
    ASSERT_EQ(wtv.StreamCount(), 2u);
    const ZanStreamInfo video = wtv.Stream(0);
    EXPECT_EQ(zantest::CodecName(video), "MPEG-2");
    EXPECT_EQ(video.format.video.width, 1920u);
    EXPECT_EQ(video.format.video.height, 1080u);
    EXPECT_DOUBLE_EQ(video.format.video.frameRate, 30000.0 / 1001.0) << "333667 x 100 ns is NTSC's 1001/30000 s";
    EXPECT_EQ(video.format.video.aspectX, 16u);
    const ZanStreamInfo audio = wtv.Stream(1);
    EXPECT_EQ(zantest::CodecName(audio), "AC3");
    EXPECT_EQ(wtv.Format(1).codecId, kCodecAc3);
    EXPECT_EQ(audio.format.audio.channels, 6);
    EXPECT_EQ(wtv.Text(KeyTitle), "Nature Hour");
    // The text comes from WM/SubTitleDescription, as this recording has no Description entry.
    EXPECT_EQ(wtv.Text(KeyDescription), "Songs of the deep.");
    EXPECT_EQ(wtv.Text(KeyRating), "TV-G");
    EXPECT_EQ(wtv.Text(KeyDate), "2010-05-12T00:00:00Z");
    EXPECT_EQ(wtv.Text(KeyYear), "2010");
    EXPECT_EQ(wtv.Text(ZAN_ITEM_KEY(ZAN_KeyLanguage, 1)), "eng") << "the audio stream's language chunk";
    // Item indexes follow the stream records, and no language chunk names the video stream.
    EXPECT_FALSE(wtv.Has(ZAN_ITEM_KEY(ZAN_KeyLanguage, 0)));
    EXPECT_EQ(wtv.U32(KeySubtitleCount), 2u) << "subtitle streams have no stream record";
    EXPECT_EQ(wtv.Text(ZAN_ITEM_KEY(ZAN_KeySubtitleCodec, 0)), "dvb_subtitle");
    EXPECT_EQ(wtv.Text(ZAN_ITEM_KEY(ZAN_KeySubtitleLanguage, 0)), "deu");
    EXPECT_EQ(wtv.Text(ZAN_ITEM_KEY(ZAN_KeySubtitleCodec, 1)), "dvb_teletext");
}

// One media type and the codec it must lead to. The block is the format block alone; Description
// adds the GUIDs and the size around it.
struct CodecCase {
    const char* name;
    Guid major;
    Guid subtype;
    Guid formatType;
    Bytes block;
    const char* codecName;
    uint32_t codecId;
};

// Without this, GoogleTest would describe a failing case by dumping the bytes of the struct.
void PrintTo(const CodecCase& c, std::ostream* os) { *os << c.name; }

class WtvCodecs : public ::testing::TestWithParam<CodecCase> {};

// The recording has neither metadata nor an index, so the codec can only come from the
// description.
TEST_P(WtvCodecs, NamedBySubtypeWaveTagOrCompression) {
    const CodecCase& c = GetParam();
    const Bytes timeline = Bytes().Append(Description(7, c.major, c.subtype, c.formatType, c.block)).Append(DataChunk(7));
    const auto wtv = zantest::Load<WtvParser>(Recording(timeline, {}, {}));
    ASSERT_TRUE(wtv.ok());
    ASSERT_EQ(wtv.StreamCount(), 1u);
    EXPECT_EQ(zantest::CodecName(wtv.Stream(0)), c.codecName);
    EXPECT_EQ(wtv.Format(0).codecId, c.codecId);
}

Video H264Video() {
    Video v;
    v.compression = "H264";
    return v;
}

// Each case leaves a different clue. FourccSubtype puts a code into the first field of the GUID,
// where 0x34363248 is "H264" in little-endian order and 0x0001 is the PCM wave tag. With an
// unknown subtype the bitmap header's compression decides, and with an empty block the subtype has
// to do alone. The names become part of the test names, so they must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Subtypes, WtvCodecs,
    ::testing::Values(
        CodecCase{"H264FourccSubtype", wtv::kMediaTypeVideo, FourccSubtype(0x34363248), wtv::kFormatVideoInfo2,
                  VideoInfo2(H264Video()), "H.264", kCodecH264},
        CodecCase{"UnknownSubtypeNamedByCompression", wtv::kMediaTypeVideo,
                  Guid{0x12345678, 1, 2, {3, 4, 5, 6, 7, 8, 9, 10}}, wtv::kFormatVideoInfo2, VideoInfo2(H264Video()),
                  "H.264", kCodecH264},
        CodecCase{"Mpeg1VideoInfo", wtv::kMediaTypeVideo,
                  Guid{0xE436EB81, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}},
                  wtv::kFormatMpeg1Video, Bytes().Zeros(88).LE32(0).LE32(0), "MPEG-1", kCodecMpeg1},
        CodecCase{"AacByWaveTag", wtv::kMediaTypeAudio, FourccSubtype(0x00FF), wtv::kFormatWaveFormatEx,
                  WaveFormatEx(0x00FF, 2, 44100, 16000, 1, 16), "AAC", kCodecAac},
        CodecCase{"Ac3SubtypeWithoutFormat", wtv::kMediaTypeAudio, kAc3Subtype,
                  Guid{0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}}, Bytes(), "AC3",
                  kCodecAc3},
        CodecCase{"PcmTagInSubtypeOnly", wtv::kMediaTypeAudio, FourccSubtype(0x0001),
                  Guid{0x0F6417D6, 0xC318, 0x11D0, {0xA4, 0x3F, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}}, Bytes(), "PCM",
                  kCodecPcm}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WtvParser, FormatChangeBeforeTheFirstSamplesReplacesTheDescription) {
    Video small;
    small.width = 352;
    small.height = 288;
    // A format change has 12 bytes before the media type, where a description has 28. It names its
    // stream as plain 2, while Description sets the top bit of the id, so the two must be matched
    // without that bit.
    const Bytes change = Chunk(wtv::kStreamFormatChange, 2,
                               Bytes().Zeros(12).Append(MediaTypeFields(wtv::kMediaTypeVideo, kMpeg2VideoSubtype,
                                                                        wtv::kFormatMpeg2Video,
                                                                        VideoInfo2(small, true))));
    Video later;
    later.width = 100;
    const Bytes lateChange = Chunk(wtv::kStreamFormatChange, 2,
                                   Bytes().Zeros(12).Append(MediaTypeFields(wtv::kMediaTypeVideo, kMpeg2VideoSubtype,
                                                                            wtv::kFormatMpeg2Video,
                                                                            VideoInfo2(later, true))));
    // The data chunk between the two changes is what matters: the first change replaces 720x576
    // with 352x288, and the one behind the samples must not turn the width into 100.
    const Bytes timeline = Bytes().Append(Mpeg2Description(2)).Append(change).Append(DataChunk(2)).Append(lateChange);
    const auto wtv = zantest::Load<WtvParser>(Recording(timeline, {}, {}));
    ASSERT_TRUE(wtv.ok());
    ASSERT_EQ(wtv.StreamCount(), 1u);
    EXPECT_EQ(wtv.Stream(0).format.video.width, 352u);
    EXPECT_EQ(wtv.Stream(0).format.video.height, 288u);
}

// Counted from the start of the first data chunk, the description of stream 3 begins at byte 60080
// and that of stream 4 at 130280. The search has to end somewhere between them, which leaves the
// video and one audio stream.
TEST(WtvParser, DescriptionsFarPastTheFirstSamplesAreNotLookedFor) {
    Bytes timeline = Bytes().Append(Mpeg2Description(2)).Append(DataChunk(2));
    timeline.Append(DataChunk(2, 60000)).Append(MpegAudioDescription(3));  // within the window
    timeline.Append(DataChunk(2, 70000)).Append(MpegAudioDescription(4));  // past it
    const auto wtv = zantest::Load<WtvParser>(Recording(timeline, {}, {}));
    ASSERT_TRUE(wtv.ok());
    EXPECT_EQ(wtv.StreamCount(), 2u);
}

// ---- damaged and hostile files -------------------------------------------

struct DamageCase {
    const char* name;
    Bytes file;
    bool loads;
    // Compared only when the file is expected to load; the failing cases put 0 here.
    uint32_t streams;
};

void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class WtvDamage : public ::testing::TestWithParam<DamageCase> {};

TEST_P(WtvDamage, FailsOrKeepsWhatItRead) {
    const DamageCase& c = GetParam();
    const auto wtv = zantest::Load<WtvParser>(c.file);
    EXPECT_EQ(wtv.ok(), c.loads);
    if (c.loads) {
        EXPECT_EQ(wtv.StreamCount(), c.streams);
    }
}

// The bytes are taken by value, so the fixture passed in stays intact for the next case.
Bytes WithByte(Bytes b, size_t at, uint8_t value) {
    b[at] = value;
    return b;
}

Bytes WithLE32(Bytes b, size_t at, uint32_t value) {
    b.PutLE32(at, value);
    return b;
}

std::vector<DamageCase> DamageCases() {
    // The undamaged file is the first case, so that a failure in the ones derived from it points
    // to the damage and not to the fixture.
    const Bytes good = Recording(TwoStreams(), SomeTags(), TimeIndex({10000000}));
    std::vector<DamageCase> cases;
    cases.push_back({"Good", good, true, 2});
    cases.push_back({"NoSignature", WithByte(good, 0, 0), false, 0});
    // Container::Header writes the size of the root directory at 0x30 and its first sector at
    // 0x38.
    cases.push_back({"RootSectorZero", WithLE32(good, 0x38, 0), false, 0});
    cases.push_back({"RootSectorPastTheEnd", WithLE32(good, 0x38, 0x7FFFFFFF), false, 0});
    cases.push_back({"RootSizeZero", WithLE32(good, 0x30, 0), false, 0});
    cases.push_back({"Empty", Bytes(), false, 0});
    // The header is complete, but the root directory it points to lies past the end.
    cases.push_back({"HeaderSectorOnly", Bytes().Append(std::vector<uint8_t>(good.vec().begin(), good.vec().begin() + 4096)),
                     false, 0});
    {
        Container c;
        c.File(u"table.0.entries.legacy_attrib", SomeTags(), {0, true});
        cases.push_back({"NoTimeline", c.Build(), false, 0});
    }
    {
        Container c;
        c.File(u"timeline", Bytes().Append(DataChunk(2)).Append(DataChunk(3)), {1, true});
        cases.push_back({"TimelineWithoutDescriptions", c.Build(), false, 0});
    }
    {
        Container c;
        // File builds tables for depths 1 and 2 only. With 3 the entry points straight at the
        // first data sector and still claims three levels.
        c.File(u"timeline", TwoStreams(), {3, true});
        cases.push_back({"TableDepthThree", c.Build(), false, 0});
    }
    {
        Container c;
        // Entry writes the directory record without placing any data. Bit 63 marks small sectors,
        // as in File, and sector 0x00FFFFFF would lie almost 64 GiB into the file.
        c.Entry(u"timeline", (uint64_t{1} << 63) | 4096, 0x00FFFFFF, 1);
        cases.push_back({"TablePastTheEnd", c.Build(), false, 0});
    }
    {
        Container c;
        // Bit 62 is set instead of bit 63. No file was placed, so sector 1 is the root directory
        // itself.
        c.Entry(u"timeline", (uint64_t{1} << 62) | 4096, 1, 0);
        cases.push_back({"ResidentTimeline", c.Build(), false, 0});
    }
    {
        // The first chunk's length below its header ends the walk.
        Bytes timeline = Bytes().Append(Mpeg2Description(2));
        Bytes broken = DataChunk(2);
        // The length of a chunk sits at offset 16, behind its GUID, and counts the 32-byte header.
        // With 8 the walk cannot go on, so the audio description behind it is not found.
        broken.PutLE32(16, 8);
        timeline.Append(broken).Append(MpegAudioDescription(3));
        cases.push_back({"ChunkShorterThanItsHeader", Recording(timeline, {}, {}), true, 1});
    }
    {
        Bytes timeline = Bytes().Append(Mpeg2Description(2));
        Bytes huge = MpegAudioDescription(3);
        // The description is the last chunk and its bytes are all there, so the stream still
        // counts even though the stated length runs far past the timeline.
        huge.PutLE32(16, 0xFFFFFFF0);
        timeline.Append(huge);
        cases.push_back({"ChunkLongerThanTheTimeline", Recording(timeline, {}, {}), true, 2});
    }
    {
        Bytes desc = MpegAudioDescription(3);
        // The sum walks over the chunk header, the 28 bytes before the media type, the major type,
        // the subtype, 12 bytes and the format type, and ends at 120. Only the format block is in
        // doubt there, so both streams must remain.
        desc.PutLE32(32 + 28 + 16 + 16 + 12 + 16, 0x7FFFFFFF);  // format block size
        const Bytes timeline = Bytes().Append(Mpeg2Description(2)).Append(desc).Append(DataChunk(2));
        cases.push_back({"FormatBlockSizePastTheChunk", Recording(timeline, {}, {}), true, 2});
    }
    {
        Container c;
        // An entry with a one-letter name takes 48 + 2 = 50 bytes, and the adjustment makes it
        // claim 10. The good timeline entry behind it is then out of reach, so the load fails.
        c.Entry(u"x", 0, 5, 0, -40).File(u"timeline", TwoStreams(), {1, true});
        cases.push_back({"EntrySizeBelowItsFields", c.Build(), false, 0});
    }
    {
        Bytes entry;
        // The record claims 60 bytes but a name of 0xFFFFFFFF characters. The intact timeline
        // entry follows it and must not be reached.
        PutGuid(entry, wtv::kDirectoryEntry).LE16(60).Zeros(6).LE64(16).LE32(0xFFFFFFFF).Zeros(4).Zeros(8);
        Container c;
        c.RawDirectory(entry).File(u"timeline", TwoStreams(), {1, true});
        cases.push_back({"NameLengthPastTheSector", c.Build(), false, 0});
    }
    {
        Bytes streams;
        for (uint32_t id = 1; id <= 200; ++id) streams.Append(MpegAudioDescription(id));
        // 200 descriptions are offered and 64 streams are kept, which pins the parser's limit.
        cases.push_back({"ManyStreams", Recording(streams, {}, {}), true, 64});
    }
    {
        Bytes tags;
        // Each entry takes 46 bytes, so the length comes to 920000. Only the first sector is
        // stored, since Recording keeps metadata at depth 0, and that holds 89 whole entries.
        for (int i = 0; i < 20000; ++i) tags.Append(TextEntry(u"WM/Genre", u"x"));
        cases.push_back({"ManyMetadataEntries", Recording(TwoStreams(), tags, {}), true, 2});
    }
    {
        Bytes unterminated;
        // Each pair of 'a' bytes reads as the character 0x6161, so no NUL turns up within the 3024
        // bytes of the file.
        PutGuid(unterminated, wtv::kMetadataEntry).LE32(1).LE32(4).Fill(3000, 'a');
        cases.push_back({"MetadataNameWithoutEnd", Recording(TwoStreams(), unterminated, {}), true, 2});
    }
    // A seek index entry takes 16 bytes, 8 for the time and 8 for the frame number; here the last
    // 4 are missing.
    cases.push_back({"PartialSeekIndexEntry", Recording(TwoStreams(), {}, Bytes().LE64(10000000).LE32(0)), true, 2});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, WtvDamage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The same cut index as in the damage cases, this time checking the outcome: a lone partial entry
// gives neither a duration nor seeking, although its time field is complete.
TEST(WtvParser, UnreadableSeekIndexLeavesNoDuration) {
    const auto wtv = zantest::Load<WtvParser>(Recording(TwoStreams(), {}, Bytes().LE64(10000000).LE32(0)));
    ASSERT_TRUE(wtv.ok());
    EXPECT_EQ(wtv.Duration(), 0u);
    EXPECT_EQ(wtv.Bool(KeySeekable), 0u);
}

TEST(WtvDetector, SignatureGuid) {
    const Bytes good = Recording(TwoStreams(), {}, {});
    // The altered signature differs in one byte, and 8 bytes are too few for a 16-byte GUID. Both
    // must give 0, the value for no match.
    for (const auto& [bytes, expected] : {std::pair{good, MediaWtv}, std::pair{WithByte(good, 5, 0), 0u},
                                         std::pair{Bytes().Zeros(8), 0u}}) {
        // Declared before the handle that points to it, so it is destroyed after it.
        MemorySource memory(bytes.vec());
        SourceHandle handle(&memory);
        EXPECT_EQ(DetectWtv(handle, u""), expected);
    }
}

// A 4 GiB recording whose files lie at its end: the header, the root
// directory, the allocation tables, the head of the timeline, the metadata
// and the last seek index entry are a few small reads.
TEST(WtvParser, FourGigabyteRecordingIsDescribedFromAFewSectors) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    constexpr uint64_t kSize = uint64_t{4} << 30;
    // The files start 8 MiB before the end, at sector 1046528, which leaves room for four timeline
    // sectors of 256 KiB and the smaller files.
    constexpr uint32_t kFirst = static_cast<uint32_t>((kSize - (uint64_t{8} << 20)) / kSector);
    Bytes timeline = TwoStreams();
    timeline.Fill(3 * kBigSector);  // the samples go on past the first sectors
    Container c(kFirst);
    c.File(u"timeline", timeline, {2, false});
    c.File(u"table.0.entries.legacy_attrib", SomeTags(), {0, true});
    Bytes index;
    // 2000 entries of 16 bytes fill 8 small sectors, so the last one is reached through the table
    // and not by reading on from the first. Its time is 2000 * 3.6 s = 7200 s.
    for (uint64_t i = 1; i <= 2000; ++i) index.Append(TimeIndex({i * 36000000}));
    c.File(u"table.0.entries.time", index, {1, true});

    zantest::TempDir dir;
    // Only the header sector and the block near the end are passed as data; the gap between them
    // is the sparse part.
    const auto path = dir.WriteSparse("big.wtv", kSize, {{0, c.Header().vec()}, {uint64_t{kFirst} * kSector, c.Sectors().vec()}});
    if (path.empty()) GTEST_SKIP() << "no sparse file";

    const auto start = std::chrono::steady_clock::now();
    const auto wtv = zantest::LoadFile<WtvParser>(path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(wtv.ok());
    EXPECT_EQ(wtv.StreamCount(), 2u);
    EXPECT_EQ(wtv.Duration(), 7200000u);
    EXPECT_EQ(wtv.Text(KeyTitle), "Evening News");
    // A single timeline sector is already 256 KiB, so reading one whole would use up the byte
    // limit before the directory and the tables. The elapsed time is printed but not checked, as
    // it depends on the machine.
    EXPECT_LE(wtv.SystemReads(), 10u);
    EXPECT_LE(wtv.SystemBytes(), 256u * 1024);
    std::printf("[ cost     ] WTV as 4 GiB: %llu reads, %llu bytes, %lld us\n",
                static_cast<unsigned long long>(wtv.SystemReads()), static_cast<unsigned long long>(wtv.SystemBytes()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

}  // namespace
}  // namespace zan
