// Mp4Parser over fixtures built in code: the media type decision, brand
// classes, OEM codec lists, durations, frame rates, sample descriptions,
// camera marks and the stereo outcome.
#include <gtest/gtest.h>
#include <zlib.h>

#include "unit/mp4/Mp4TestSupport.h"
#include "core/AttributeKeys.h"
#include "io/Readers.h"
#include "parsers/mp4/Mp4Headers.h"

namespace zan {
namespace {

using namespace zan::test;

// The keys are read before Load, so they show what the constructor alone sets: seekable is already
// 1 while the type and both stream flags are 0. Load then fails because the empty source holds no
// box.
TEST(Mp4Parser, ConstructorSetsInitialKeys) {
    MemorySource memory(Bytes{});
    SourceHandle handle(&memory);
    Mp4Parser parser(&handle, u"");
    EXPECT_EQ(zantest::AttrU32(parser, KeyMediaType), 0u);
    EXPECT_EQ(zantest::AttrU32(parser, KeySeekable), 1u);
    EXPECT_EQ(zantest::AttrU32(parser, KeyHasVideo), 0u);
    EXPECT_EQ(zantest::AttrU32(parser, KeyHasAudio), 0u);
    EXPECT_EQ(parser.Load(), ZAN_E_FAIL);
}

TEST(Mp4Parser, QuickTimeMovieWithoutFileType) {
    auto p = LoadMp4(AvcAacMovie());
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaMp4);
    EXPECT_EQ(p->MediaType(), MediaMp4);
    // Class 0 stands for a file without a file type box. A file type box with a brand that has no
    // class of its own gives 15, as the Mp4Brand cases show.
    EXPECT_EQ(p.U32(KeyVideoClass), 0u);
    EXPECT_EQ(p.U32(KeyHasVideo), 1u);
    EXPECT_EQ(p.U32(KeyHasAudio), 1u);
    EXPECT_EQ(p.U32(KeySeekable), 1u);
    EXPECT_EQ(p->GetFormatCount(), 2u);
    EXPECT_EQ(p.U16(KeyWidth), 1920u);
    EXPECT_EQ(p.U16(KeyHeight), 1080u);
    EXPECT_EQ(p.Text(KeyVideoHandlerName), "VideoHandler");
    EXPECT_EQ(p.Text(KeySoundHandlerName), "SoundHandler");
}

// A load needs at least one track it can read. The first input has a movie box with a header
// alone, the second has no movie box at all, and both fail instead of giving an empty result.
TEST(Mp4Parser, NoTrackFails) {
    EXPECT_EQ(LoadMp4(Box("moov", Mvhd(1000, 1000))).result, ZAN_E_FAIL);
    EXPECT_EQ(LoadMp4(Cat(Ftyp("isom"), Box("free", Zeros(20)))).result, ZAN_E_FAIL);
    // A track whose media information says "other" is not read.
    const Bytes text = Track(Tkhd(0, 0, 0), Mdhd(1000, 1000), Hdlr("text", IsoName("Text")), "nmhd",
                             Stsd(VisualEntry("tx3g", 0, 0)));
    EXPECT_EQ(LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), text))).result, ZAN_E_FAIL);
}

// Code 4 comes from the missing video track, not from the "M4A " brand: the AMR movie in
// UnsupportedCodecsGive515 gets the same code without any file type box. The brand shows up
// separately as class 19.
TEST(Mp4Parser, AudioOnlyIsCode4) {
    auto p = LoadMp4(Cat(Ftyp("M4A "), Box("moov", Cat(Mvhd(1000, 10000), AudioTrack(Mp4aEntry())))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaM4a);
    EXPECT_EQ(p.U32(KeyVideoClass), 19u);
    EXPECT_EQ(p.U32(KeyHasVideo), 0u);
}

struct BrandCase {
    // Exactly four characters; the trailing space in "M4A " and the two in "qt  " are part of the
    // brand.
    const char* brand;
    uint32_t brandClass;
};

class Mp4Brand : public ::testing::TestWithParam<BrandCase> {};

// The movie behind the file type box is the same in each case, so a different class can come from
// the brand alone.
TEST_P(Mp4Brand, GivesItsClass) {
    auto p = LoadMp4(Cat(Ftyp(GetParam().brand), AvcAacMovie()));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyVideoClass), GetParam().brandClass);
}

// Brands are compared whole and not by a prefix: "3gp4" and "3gp5" give 16, while "3gp6" falls to
// the general class 15 along with "isom" and "qt  ".
INSTANTIATE_TEST_SUITE_P(Classes, Mp4Brand,
                         ::testing::Values(BrandCase{"3gp4", 16}, BrandCase{"3gp5", 16}, BrandCase{"mmp4", 16},
                                           BrandCase{"3g2a", 17}, BrandCase{"avc1", 18}, BrandCase{"M4A ", 19},
                                           BrandCase{"M4B ", 19}, BrandCase{"M4P ", 19}, BrandCase{"isom", 15},
                                           BrandCase{"qt  ", 15}, BrandCase{"3gp6", 15}));

// A null list leaves its key out of the ini, while an empty string writes the key with no value.
// Both forms leave that stream type unrestricted, but they reach the parser in different ways.
struct OemCase {
    const char* video;  // null: key absent
    const char* audio;
    MediaTypeCode expected;
};

class Mp4OemLists : public ::testing::TestWithParam<OemCase> {};

// The ini is written before the movie is loaded, because the lists take part in the type decision
// made during the load. The movie has H.264 video and AAC sound, and each list that has entries
// must name its codec for 517.
TEST_P(Mp4OemLists, DecideBetween515And517) {
    zantest::LibraryFolder ini;
    std::string text = "[MP4OEMCFG]\n";
    if (GetParam().video) text += std::string("DSPROVDEC=") + GetParam().video + "\n";
    if (GetParam().audio) text += std::string("DSPROADEC=") + GetParam().audio + "\n";
    ini.MainIni(text);
    auto p = LoadMp4(AvcAacMovie());
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), GetParam().expected);
}

// Names match in either case and at any place in the list: "amr,aac" accepts AAC. They must match
// in full, so "H.264" does not stand for H264 and gives 515. One failing list is enough: "AMR"
// alone gives 515 although no video list is set.
INSTANTIATE_TEST_SUITE_P(Lists, Mp4OemLists,
                         ::testing::Values(OemCase{"MPEG4,H263", nullptr, MediaQuickTime},
                                           OemCase{"h264", "AAC", MediaMp4},
                                           OemCase{nullptr, "AMR", MediaQuickTime},
                                           OemCase{"H264", nullptr, MediaMp4},
                                           OemCase{"MPEG4,H264,H263", "amr,aac", MediaMp4},
                                           OemCase{"", "", MediaMp4},
                                           OemCase{"H.264", "AAC", MediaQuickTime}));

// The lists name neither codec of this movie, yet the result is 517: Motion JPEG video and PCM
// sound ("twos") pass whatever the lists say.
TEST(Mp4Parser, OemListsAcceptPcmAndMotionJpeg) {
    zantest::LibraryFolder ini;
    ini.MainIni("[MP4OEMCFG]\nDSPROVDEC=H263\nDSPROADEC=AMR\n");
    const Bytes movie = Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(VisualEntry("jpeg", 320, 240), 320, 240),
                                        AudioTrack(SoundEntry("twos", 2, 16, 48000))));
    auto p = LoadMp4(movie);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaMp4);
}

// The counterpart without any ini: Motion JPEG is also accepted next to AAC, so 517 does not
// depend on the sound being PCM.
TEST(Mp4Parser, MotionJpegWithAacWithoutListsIs517) {
    const Bytes movie = Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(VisualEntry("jpeg", 320, 240), 320, 240),
                                        AudioTrack(Mp4aEntry())));
    EXPECT_EQ(LoadMp4(movie).U32(KeyMediaType), MediaMp4);
}

TEST(Mp4Parser, UnsupportedCodecsGive515) {
    // An unsupported codec does not fail the load; it lowers the code to 515, and the stream is
    // still described.
    const Bytes hevc = Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(VisualEntry("hvc1", 640, 360), 640, 360)));
    EXPECT_EQ(LoadMp4(hevc).U32(KeyMediaType), MediaQuickTime);
    // AMR without its configuration box.
    const Bytes amr = Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(SoundEntry("samr", 1, 16, 8000))));
    auto bare = LoadMp4(amr);
    EXPECT_EQ(bare.U32(KeyMediaType), MediaQuickTime);
    EXPECT_EQ(bare.Format(0).format.audio.channels, 1);
    // The same kind of AMR entry with a "damr" box becomes code 4, so the presence of that box
    // decides between 515 and 4 for an audio-only file.
    const Bytes amrOk =
        Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(SoundEntry("samr", 2, 16, 8000, Box("damr", Zeros(9))))));
    EXPECT_EQ(LoadMp4(amrOk).U32(KeyMediaType), MediaM4a);
}

// Both descriptions are the same supported H.264 entry, so 515 follows from their number and not
// from a codec. The track still gives one format record, not one for each description.
TEST(Mp4Parser, TwoSampleDescriptionsGive515) {
    const Bytes entries = Cat(Avc1Entry(640, 480), Avc1Entry(640, 480));
    const Bytes track = Track(Tkhd(0, 640, 480), Mdhd(25000, 250000), Hdlr("vide", IsoName("V")), "vmhd",
                              Stsd(entries, 2));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), track)));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaQuickTime);
    EXPECT_EQ(p->GetFormatCount(), 1u);
}

// The three lengths are 9500 ms in the movie header, 810000 / 90000 = 9 s for video and 480000 /
// 48000 = 10 s for audio. The longest wins although the movie header says less.
TEST(Mp4Parser, DurationIsTheLongestHeader) {
    const Bytes movie =
        Box("moov", Cat(Mvhd(1000, 9500), VideoTrack(Avc1Entry(640, 480), 640, 480, 90000, 810000),
                        AudioTrack(Mp4aEntry(), 48000, 480000)));
    auto p = LoadMp4(movie);
    EXPECT_EQ(p->GetDurationMs(), 10000u);
    EXPECT_EQ(p.U32(KeyDuration), 10000u);
}

TEST(Mp4Parser, Version1HeadersUse64BitFields) {
    // 2^32 + 48000 units at 48 kHz: only the 64-bit reading gives this.
    const uint64_t units = (1ull << 32) + 48000;
    const Bytes audio = Track(TkhdV1(0x0100, 0, 0), MdhdV1(48000, units), Hdlr("soun", IsoName("S")), "smhd",
                              Stsd(Mp4aEntry(48000)));
    // The video lasts 250 / 25 = 10 s and the movie header says 5 s. If the audio duration were
    // cut to its low 32 bits it would be 1 s, and the video's 10000 ms would win.
    const Bytes video = Track(TkhdV1(0, 640, 480), MdhdV1(25, 250), Hdlr("vide", IsoName("V")), "vmhd",
                              Cat(Stsd(Avc1Entry(640, 480)), Stts({{250, 1}})));
    auto p = LoadMp4(Box("moov", Cat(MvhdV1(1000, 5000), video, audio)));
    ASSERT_TRUE(p.ok());
    // (2^32 + 48000) / 48000 is 89479.4853 s, cut to whole milliseconds.
    EXPECT_EQ(p->GetDurationMs(), 89479485u);
    EXPECT_EQ(p.Double(KeyFrameRate), 25.0);
    EXPECT_EQ(p->Facts().movieHeader.version, 1);
}

// Movie header times: 0 means "not set", and times before 1970 have no
// value in seconds since 1970; neither is reported. Version 1 headers
// hold 64-bit times.
TEST(Mp4Parser, MovieTimesFrom1970OnAreReported) {
    struct Case {
        uint64_t fileTime;
        bool reported;
    };
    // The expected values use the zone of the machine that runs the test, so the test holds in any
    // zone.
    const int32_t west = platform::MinutesWestOfUtc();
    // The limit applies to the file's own time, before the zone shift: one second before the epoch
    // constant is dropped and the constant itself is kept. The last value still fits 32 bits, so
    // version 0 can hold it too.
    for (const Case c : {Case{0, false}, Case{1, false}, Case{kMp4EpochTo1970 - 1, false},
                         Case{kMp4EpochTo1970, true}, Case{3660000000u, true}}) {
        // Each time is written once in 32-bit and once in 64-bit fields; both versions must lead
        // to the same decision.
        for (bool v1 : {false, true}) {
            const Bytes mvhd = v1 ? MvhdV1(1000, 1000, c.fileTime, c.fileTime)
                                  : Mvhd(1000, 1000, static_cast<uint32_t>(c.fileTime), static_cast<uint32_t>(c.fileTime));
            auto p = LoadMp4(Box("moov", Cat(mvhd, AudioTrack(Mp4aEntry()))));
            ASSERT_TRUE(p.ok());
            for (uint32_t key : {KeyCreationTime, KeyModificationTime}) {
                const auto time = p.U32(key);
                // This stops the test when presence is wrong, so the value is compared only where
                // one was expected.
                ASSERT_EQ(time.has_value(), c.reported) << c.fileTime << " v1 " << v1;
                if (time) {
                    EXPECT_EQ(*time, FileTimeToReported(c.fileTime, west));
                }
            }
        }
    }
}

// 250 samples of 1000 units at 25000 units per second last 10 s, which is 25 frames per second.
// The key and both stream records must carry the same rate.
TEST(Mp4Parser, FrameRateFromDecodingTimes) {
    const Bytes video = VideoTrack(Avc1Entry(640, 480), 640, 480, 25000, 250000, Stts({{250, 1000}}));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 10000), video)));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Double(KeyFrameRate), 25.0);
    EXPECT_EQ(p.Format(0).format.video.frameRate, 25.0);
    EXPECT_EQ(p.Stream(0).format.video.frameRate, 25.0);
}

TEST(Mp4Parser, FrameRateSumsDoNotWrap) {
    // 3 * 2^31 units in total: a 32-bit sum would wrap to 2^31.
    const Bytes stts = Stts({{1u << 31, 1}, {1u << 30, 2}});
    const Bytes video = VideoTrack(Avc1Entry(640, 480), 640, 480, 1000, 1000, stts);
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), video)));
    // The entries hold 2^31 + 2^30 samples, which last 2^31 * 1 + 2^30 * 2 = 2^32 units. At 1000
    // units per second this is 750 frames per second.
    const double samples = 3.0 * (1u << 30);
    EXPECT_DOUBLE_EQ(*p.Double(KeyFrameRate), 1000.0 * samples / (4.0 * (1u << 30)));
}

TEST(Mp4Parser, AudioEntryAndDecoderConfiguration) {
    struct Case {
        uint32_t maxRate, avgRate, expected;
    };
    // The average rate is preferred, then the maximum. With both 0, the rate is that of the
    // decoded sound: 44100 * 4 bytes * 8 = 1411200.
    for (const Case c : {Case{0, 0, 1411200}, Case{160000, 128000, 128000}, Case{96000, 0, 96000}}) {
        // The entry says one channel at 48000 Hz, while the configuration 12 10 says object type
        // 2, rate index 4 (44100 Hz) and two channels. The two differ on purpose, so the checks
        // below show that the configuration wins.
        const Bytes entry = SoundEntry("mp4a", 1, 16, 48000, Esds(0x40, c.maxRate, c.avgRate, {0x12, 0x10}));
        auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry, 48000, 48000))));
        ASSERT_TRUE(p.ok());
        const ZanStreamFormat f = p.Format(0);
        EXPECT_EQ(f.format.audio.samplesPerSec, 44100u);
        EXPECT_EQ(f.format.audio.channels, 2);
        EXPECT_EQ(f.format.audio.blockAlign, 4);
        EXPECT_EQ(f.format.audio.avgBytesPerSec, 176400u);
        EXPECT_EQ(f.format.audio.bitRate, c.expected);
        // The stream record leaves the audio bit rate at 0; it is found in the format record and
        // the key. Video is different: there both records carry the rate.
        EXPECT_EQ(p.Stream(0).format.audio.bitRate, 0u);
        EXPECT_EQ(p.U32(KeyAudioBitRate), c.expected);
        EXPECT_EQ(f.codecId, 0x100014u);
        EXPECT_EQ(zantest::CodecName(p.Stream(0)), "MPEG-4 AAC");
    }
}

// HE-AAC signalled explicitly (object type 5, or LC with the SBR sync
// extension) is reported at its output rate, twice the core's; the 16.16
// rate of the entry holds the core rate, as writers store it.
TEST(Mp4Parser, HeAacReportsTheSbrOutputRate) {
    struct Case {
        Bytes config;
        uint32_t rate;
        uint16_t channels;
    };
    // The first configuration starts with object type 5, core rate index 6 (24000 Hz), one channel
    // and output rate index 3 (48000 Hz). The second is plain LC at 24000 Hz followed by the sync
    // extension 0x2B7, type 5 and index 3. The third has no extension, so it stays at 24000 Hz.
    for (const Case& c : {Case{{0x2B, 0x09, 0x88, 0x00}, 48000, 1}, Case{{0x13, 0x08, 0x56, 0xE5, 0x98}, 48000, 1},
                          Case{{0x13, 0x08}, 24000, 1}}) {
        // The entry claims two channels, but each configuration says one, so the channel check
        // also shows which source is used.
        const Bytes entry = SoundEntry("mp4a", 2, 16, 24000, Esds(0x40, 0, 32000, c.config));
        auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry, 24000, 24000))));
        ASSERT_TRUE(p.ok());
        const ZanStreamFormat f = p.Format(0);
        EXPECT_EQ(f.format.audio.samplesPerSec, c.rate);
        EXPECT_EQ(p.Stream(0).format.audio.samplesPerSec, c.rate);
        EXPECT_EQ(f.format.audio.channels, c.channels);
        EXPECT_EQ(f.format.audio.bitRate, 32000u);
    }
}

// FLAC, ALAC and Opus entries: rate, channels and sample size come from
// their configuration boxes. From 65536 Hz on, the 16.16 rate field of the
// entry cannot hold the rate and writers leave it 0.
TEST(Mp4Parser, LosslessAndOpusEntriesTakeTheirConfigurationBoxes) {
    const auto dfla = [](uint32_t rate, uint32_t channels, uint32_t bits) {
        // STREAMINFO, last metadata block: block sizes 4096, frame sizes
        // unknown, then rate, channels - 1, bits - 1, samples and MD5.
        const uint32_t packed = rate << 12 | (channels - 1) << 9 | (bits - 1) << 4;
        // 0x80 marks the last metadata block, with type 0. Its 34 bytes are 2 + 2 for block sizes,
        // 3 + 3 for frame sizes, 4 packed, 4 for the sample count and 16 for the MD5. The packed
        // word holds 20 bits of rate, 3 of channels, 5 of sample size and the top 4 of the sample
        // count.
        return Box("dfLa", Cat(Be32(0), Bytes{0x80}, Be24(34), Be16(4096), Be16(4096), Be24(0), Be24(0),
                               Be32(packed), Be32(0), Zeros(16)));
    };
    // After four bytes of version and flags come 24 bytes of configuration: the sample size is its
    // byte 5, the channel count byte 9 and the rate the last four bytes.
    const auto alac = [](uint32_t rate, uint8_t channels, uint8_t bits) {
        return Box("alac", Cat(Be32(0), Be32(4096), Bytes{0, bits, 40, 10, 14, channels}, Be16(255), Be32(0),
                               Be32(0), Be32(rate)));
    };
    // More than two channels need mapping family 1 with its table: 4 streams, 2 of them coupled,
    // carry 2 * 2 + 2 = 6 channels. Mono and stereo use family 0, which has no table.
    const auto dops = [](uint8_t channels, uint32_t inputRate) {
        return Box("dOps", Cat(Bytes{0, channels}, Be16(312), Be32(inputRate), Be16(0), Bytes{static_cast<uint8_t>(channels > 2 ? 1 : 0)},
                               channels > 2 ? Cat(Bytes{4, 2}, Zeros(channels)) : Bytes{}));
    };
    // QuickTime's form of ALAC: version 1 sound entry, "alac" inside "wave".
    const Bytes quickTimeAlac =
        Box("alac", Cat(Zeros(6), Be16(1), Be16(1), Zeros(6), Be16(2), Be16(16), Zeros(4), Be32(44100u << 16),
                        Zeros(16), Box("wave", Cat(Box("frma", Text("alac")), alac(88200, 2, 20)))));
    struct Case {
        const char* label;
        Bytes entry;
        uint32_t codecId;
        uint32_t rate;
        uint16_t channels, bits;
    };
    // Opus is reported at 48000 Hz even when its box gives an input rate of 16000 or 44100, and
    // its sample size stays the entry's 16. In "flacNoBlockSize" the packed word claims 96000 Hz,
    // 6 channels and 24 bits; none of it may be used, because the block sizes before it are 0.
    const Case cases[] = {
        {"flac96k", SoundEntry("fLaC", 2, 16, 0, dfla(96000, 2, 24)), 0x10002C, 96000, 2, 24},
        {"flac44k", SoundEntry("fLaC", 2, 16, 44100, dfla(44100, 1, 16)), 0x10002C, 44100, 1, 16},
        {"alac96k", SoundEntry("alac", 2, 16, 0, alac(96000, 2, 24)), 0, 96000, 2, 24},
        {"alacQuickTime", quickTimeAlac, 0, 88200, 2, 20},
        {"opus51", SoundEntry("Opus", 2, 16, 48000, dops(6, 44100)), 0, 48000, 6, 16},
        {"opusEntryRate", SoundEntry("Opus", 2, 16, 16000, dops(1, 16000)), 0, 48000, 1, 16},
        // A configuration box cut short keeps the entry's fields.
        {"flacShort", SoundEntry("fLaC", 2, 16, 32000, Box("dfLa", Cat(Be32(0), Bytes{0x80}, Be24(34)))), 0x10002C,
         32000, 2, 16},
        // So does a STREAMINFO with block sizes below the format's 16 samples.
        {"flacNoBlockSize", SoundEntry("fLaC", 2, 16, 32000, Box("dfLa", Cat(Be32(0), Bytes{0x80}, Be24(34), Zeros(10),
                                                                            Be32(96000 << 12 | 5 << 9 | 23 << 4), Zeros(20)))),
         0x10002C, 32000, 2, 16},
    };
    for (const Case& c : cases) {
        auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(c.entry, 1000, 1000))));
        ASSERT_TRUE(p.ok()) << c.label;
        // The format record and the stream record are filled with the same audio fields, so both
        // are held to one expectation.
        for (const ZanAudioFormat& a : {p.Format(0).format.audio, p.Stream(0).format.audio}) {
            EXPECT_EQ(a.samplesPerSec, c.rate) << c.label;
            EXPECT_EQ(a.channels, c.channels) << c.label;
            EXPECT_EQ(a.bitsPerSample, c.bits) << c.label;
            // The whole product is divided by 8: two channels of 20 bits give 2 * 20 / 8 = 5
            // bytes.
            EXPECT_EQ(a.blockAlign, c.channels * c.bits / 8) << c.label;
        }
        EXPECT_EQ(p.Format(0).codecId, c.codecId) << c.label;
    }
}

TEST(Mp4Parser, QuickTimeSoundEntryWithWaveBox) {
    // mp4a version 1 with the esds inside "wave", as QuickTime writes it.
    const Bytes wave = Box("wave", Cat(Box("frma", Text("mp4a")), Esds(0x40, 0, 64000, {0x13, 0x88})));
    // The fields up to the rate take 28 bytes, or 36 with the box header. The 16 zero bytes after
    // them are the extra fields of a QuickTime version 1 entry, and "wave" begins behind those.
    const Bytes entry = Box("mp4a", Cat(Zeros(6), Be16(1), Be16(1), Zeros(6), Be16(2), Be16(16), Zeros(4),
                                        Be32(22050u << 16), Zeros(16), wave));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry, 22050, 22050))));
    ASSERT_TRUE(p.ok());
    const ZanStreamFormat f = p.Format(0);
    EXPECT_EQ(f.format.audio.samplesPerSec, 22050u);
    // The entry says two channels; the 1 comes from the configuration 13 88 (object type 2, rate
    // index 7, one channel), which shows that the "esds" inside "wave" was reached.
    EXPECT_EQ(f.format.audio.channels, 1);
    EXPECT_EQ(f.format.audio.bitRate, 64000u);
}

// Where the child boxes of a sound entry begin: after 36 bytes, 16 more in
// a QuickTime version 1 description, 36 more in version 2; a version 1
// entry whose boxes follow the 36 bytes (the ISO form) is read there.
struct SoundChildrenCase {
    const char* name;
    uint16_t version;
    size_t extra;  // bytes between the 36 fixed ones and the first box
};

class Mp4SoundChildren : public ::testing::TestWithParam<SoundChildrenCase> {};

// The entry's own fields give two channels and no bit rate, so one channel and 64000 can come only
// from the nested "esds". A wrong start offset would miss it.
TEST_P(Mp4SoundChildren, EsdsIsFound) {
    const SoundChildrenCase& c = GetParam();
    const Bytes wave = Box("wave", Cat(Box("frma", Text("mp4a")), Esds(0x40, 0, 64000, {0x13, 0x88})));
    const Bytes entry = Box("mp4a", Cat(Zeros(6), Be16(1), Be16(c.version), Zeros(6), Be16(2), Be16(16), Zeros(4),
                                        Be32(22050u << 16), Zeros(c.extra), wave));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry, 22050, 22050))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Format(0).format.audio.channels, 1);
    EXPECT_EQ(p.Format(0).format.audio.bitRate, 64000u);
}

// The last case has the same version as the second but no extra bytes, so the version number alone
// does not tell where the boxes start.
INSTANTIATE_TEST_SUITE_P(Layouts, Mp4SoundChildren,
                         ::testing::Values(SoundChildrenCase{"Version0", 0, 0},
                                           SoundChildrenCase{"QuickTimeVersion1", 1, 16},
                                           SoundChildrenCase{"QuickTimeVersion2", 2, 36},
                                           SoundChildrenCase{"IsoVersion1", 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// Child boxes are walked as boxes: the four characters of a configuration
// box's type inside another box's payload are not taken for one.
TEST(Mp4Parser, ConfigurationTypeInsideAnotherBoxIsNotABox) {
    // The bytes inside "free" form a complete-looking "avcC" box with profile 0x64 (100). A byte
    // search for the four characters would report that profile; walking the boxes steps over it.
    const Bytes decoy = Box("free", Cat(Be32(20), Text("avcC"), Bytes{1, 0x64, 0, 0x1F, 0xFF, 0xE0, 0}));
    const Bytes entry = VisualEntry("avc1", 64, 48, decoy);
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(entry, 64, 48))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyH264Profile), std::nullopt);
}

TEST(Mp4Parser, Mpeg4VisualEntry) {
    // The byte after the start code 00 00 01 B0 is the profile and level: 0xF5 is 245, the value
    // checked below.
    const Bytes dsi = {0, 0, 1, 0xB0, 0xF5, 0, 0, 1, 0xB5};
    const Bytes entry = VisualEntry("mp4v", 352, 288, Esds(0x20, 900000, 500000, dsi));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(entry, 352, 288))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMpeg4ProfileLevel), 245u);
    EXPECT_EQ(p.Text(KeyProfileName), "MPEG-4 Advanced Simple @ L5");
    // The average rate of 500000 is taken although the maximum of 900000 is also set, the same
    // preference as for audio.
    EXPECT_EQ(p.Format(0).format.video.bitRate, 500000u);
    EXPECT_EQ(p.Stream(0).format.video.bitRate, 500000u);
    EXPECT_EQ(p.Format(0).codecId, 0x10009u);
}

TEST(Mp4Parser, OverallBitRateFillsVideoRecords) {
    const Bytes file = AvcAacMovie();
    auto p = LoadMp4(file);
    // The movie lasts 10000 ms. The division comes first and drops the fraction, so the result is
    // a multiple of 1000: a file of 1250000 bytes would give 1000 bits per ms and a rate of
    // 1000000. Multiplying first would give other values.
    const uint32_t expected = static_cast<uint32_t>(file.size() * 8 / 10000) * 1000;
    EXPECT_EQ(p.U32(KeyVideoBitRate), expected);
    EXPECT_EQ(p.Format(0).format.video.bitRate, expected);
    EXPECT_EQ(p.Stream(0).format.video.bitRate, expected);
    // The overall rate fills the video records alone; the audio record keeps its own rate.
    EXPECT_EQ(p.Format(1).format.audio.bitRate, 128000u);
}

TEST(Mp4Parser, AvcEntryWithMultiviewAndConfiguration) {
    // The "mvcC" box follows "avcC", so the walk must go on after the configuration: the profile
    // comes from the first box and the multiview mark from the second.
    const Bytes entry = VisualEntry("avc1", 1920, 1080, Cat(AvcC(100, 40, {}, {}), Box("mvcC", Zeros(8))));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(entry, 1920, 1080))));
    EXPECT_EQ(p.U32(KeyH264Profile), 100u);
    EXPECT_EQ(p.Text(KeyProfileName), "H.264 High@L4.0");
    EXPECT_TRUE(p->Facts().multiview);
}

TEST(Mp4Parser, SkipBoxOf280Bytes) {
    Bytes payload(280);
    // Each byte holds its own offset modulo 256, so a slice taken from the wrong place would
    // differ. The expected one is the 128 bytes from 142 up to 269.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i);
    auto p = LoadMp4(Cat(Box("skip", payload), AvcAacMovie()));
    const auto blob = p.Blob(KeySkipBoxData);
    ASSERT_TRUE(blob.has_value());
    EXPECT_EQ(*blob, Bytes(payload.begin() + 142, payload.begin() + 270));
    // One byte less than 280 and nothing is reported, though the load itself is not checked here.
    EXPECT_FALSE(LoadMp4(Cat(Box("skip", Zeros(279)), AvcAacMovie())).Blob(KeySkipBoxData).has_value());
}

TEST(Mp4Parser, LargeMediaDataSizeIsHonoured) {
    // "mdat" with size 1 and a 64-bit size of 40 bytes, then the movie.
    const Bytes mdat = Cat(Be32(1), Text("mdat"), Be64(40), Zeros(24));
    auto p = LoadMp4(Cat(Ftyp("isom"), mdat, AvcAacMovie()));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaMp4);
}

TEST(Mp4Parser, MovieAfterFiveGibibyteMediaData) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    zantest::TempDir folder;
    // 5 GiB does not fit 32 bits: cut to 32 it would be 1 GiB, and the parser would look for the
    // next box inside the hole.
    const uint64_t mdatSize = 5ull << 30;
    const Bytes ftyp = Ftyp("isom");
    const Bytes head = Cat(ftyp, Be32(1), Text("mdat"), Be64(mdatSize));
    const Bytes moov = AvcAacMovie();
    // The size includes the "mdat" header itself, so the movie box starts that many bytes after
    // the file type box.
    const uint64_t moovAt = ftyp.size() + mdatSize;
    const auto file = folder.WriteSparse("big.mp4", moovAt + moov.size(), {{0, head}, {moovAt, moov}});
    if (file.empty()) GTEST_SKIP() << "no sparse file";
    auto p = LoadMp4File(file);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaMp4);
    EXPECT_EQ(p->GetDurationMs(), 10000u);
}

TEST(Mp4Parser, UserDataListEndingInAZeroWord) {
    // QuickTime may end a user data list with a 32-bit zero.
    const Bytes udta = Box("udta", Cat(Box("\xA9" "day", Zeros(8)), Be32(0)));
    // The zero word is too small to be a box size. It must end the list quietly instead of failing
    // the whole load.
    auto p = LoadMp4(AvcAacMovie(udta));
    EXPECT_TRUE(p.ok());
}

TEST(Mp4Parser, QuickTimeHandlerNames) {
    // The name is stored with a leading count byte, which must not show up in the reported text.
    const Bytes video = Track(Tkhd(0, 640, 480), Mdhd(600, 600), Hdlr("vide", CountedName("Apple Video Media Handler")),
                              "vmhd", Stsd(Avc1Entry(640, 480)));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(600, 600), video)));
    EXPECT_EQ(p.Text(KeyVideoHandlerName), "Apple Video Media Handler");
}

// The compressed movie header: moov(cmov(dcom, cmvd(U, zlib(moov)))).
Bytes CompressedMovie(const Bytes& moov) {
    uLongf packedSize = compressBound(static_cast<uLong>(moov.size()));
    Bytes packed(packedSize);
    // The buffer starts at the worst-case size, and compress then stores the real length in
    // packedSize, so the resize must come after it. EXPECT is used because ASSERT cannot return
    // from a function with a result.
    EXPECT_EQ(compress(packed.data(), &packedSize, moov.data(), static_cast<uLong>(moov.size())), Z_OK);
    packed.resize(packedSize);
    return Box("moov", Box("cmov", Cat(Box("dcom", Text("zlib")),
                                       Box("cmvd", Cat(Be32(static_cast<uint32_t>(moov.size())), packed)))));
}

// The same movie without compression gets 517, so the compressed header alone lowers the code to
// 515. Size, duration and formats still come out of the inflated header.
TEST(Mp4Parser, CompressedMovieHeaderIs515) {
    const Bytes file = Cat(Ftyp("qt  "), CompressedMovie(AvcAacMovie()));
    auto p = LoadMp4(file);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), MediaQuickTime);
    EXPECT_EQ(p->GetFormatCount(), 2u);
    EXPECT_EQ(p->GetDurationMs(), 10000u);
    EXPECT_EQ(p.U16(KeyWidth), 1920u);
    EXPECT_TRUE(p->Facts().movieHeader.fromCompressedHeader);
    // The whole file's rate, not the inflated header's.
    const uint32_t expected = static_cast<uint32_t>(file.size() * 8 / 10000) * 1000;
    EXPECT_EQ(p.U32(KeyVideoBitRate), expected);
    EXPECT_EQ(p.Format(0).format.video.bitRate, expected);
}

TEST(Mp4Parser, BadCompressedHeadersFail) {
    const Bytes good = CompressedMovie(AvcAacMovie());
    // Each call patches a fresh copy of the good file at a byte offset, so one case does not
    // affect the next.
    auto with = [&](size_t at, const Bytes& patch) {
        Bytes b = good;
        std::copy(patch.begin(), patch.end(), b.begin() + static_cast<long>(at));
        return LoadMp4(b).result;
    };
    // Layout: moov(8) cmov(8) dcom(8) "zlib"(4) cmvd size(4) "cmvd"(4) U(4) data.
    ASSERT_EQ(LoadMp4(good).result, ZAN_OK);
    EXPECT_EQ(with(24, Text("gzip")), ZAN_E_FAIL);
    EXPECT_EQ(with(20, Text("dcon")), ZAN_E_FAIL);
    EXPECT_EQ(with(12, Text("xmov")), ZAN_E_FAIL);  // not a cmov: skipped, so no track
    EXPECT_EQ(with(32, Text("cmvx")), ZAN_E_FAIL);
    EXPECT_EQ(with(36, Be32(0xFFFFFFFF)), ZAN_E_FAIL);  // 4 GiB declared
    EXPECT_EQ(with(36, Be32(8)), ZAN_E_FAIL);           // too small to hold it
    EXPECT_EQ(with(36, Be32(0)), ZAN_E_FAIL);
    EXPECT_EQ(with(28, Be32(0x7FFFFFF0)), ZAN_E_FAIL);  // compressed bytes past the end
    // A "cmvd" box needs at least 12 bytes, 8 of header and 4 for the inflated size, so 11 is one
    // too few.
    EXPECT_EQ(with(28, Be32(11)), ZAN_E_FAIL);
    EXPECT_EQ(with(40, Zeros(4)), ZAN_E_FAIL);          // not zlib data
}

// The overall rate (file bits per millisecond, times 1000) of a large file
// with a very short movie sticks at the 32-bit limit instead of wrapping.
TEST(Mp4Parser, OverallBitRateSaturates) {
    const Bytes moov = Box("moov", Cat(Mvhd(1000, 1), VideoTrack(Avc1Entry(320, 240), 320, 240, 1000, 1)));
    // More than 600000 bytes over 1 ms is at least 4800000 bits per ms; times 1000 that is 4.8
    // billion, above the 32-bit limit of 4294967295.
    auto p = LoadMp4(Cat(Ftyp("isom"), moov, Box("mdat", Zeros(600000))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p->GetDurationMs(), 1u);
    EXPECT_EQ(p.U32(KeyVideoBitRate), UINT32_MAX);
}

// Counts the bytes a parser reads from memory.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const Bytes& bytes) : memory_(bytes) {}
    uint64_t GetSize() override { return memory_.GetSize(); }
    // Bytes are added only when the read succeeds, and got is dereferenced then, so callers must
    // pass a valid pointer for it.
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
        const uint32_t ok = memory_.Read(buffer, count, got);
        if (ok != 0) bytesRead += *got;
        return ok;
    }
    uint32_t Seek(int64_t offset, uint32_t origin) override { return memory_.Seek(offset, origin); }
    // Counts bytes delivered, so reading the same range twice counts twice. That is what lets the
    // test below limit repeated reads.
    uint64_t bytesRead = 0;

private:
    MemorySource memory_;
};

uint64_t BytesReadToLoad(const Bytes& file, uint32_t* result) {
    CountingSource source(file);
    SourceHandle handle(&source);
    Mp4Parser parser(&handle, u"");
    *result = parser.Load();
    parser.DetachSource();
    return source.bytesRead;
}

// A compressed header that declares 1000 inflated bytes but claims nearly
// the whole file as compressed data is refused before its data is read:
// deflate cannot take 8 MB to say 1000 bytes.
TEST(Mp4Parser, CompressedHeaderBoundedByItsBoxAndARatio) {
    const uint32_t claimed = 8u << 20;
    // The file really holds the claimed 8 MiB, so the box sizes are consistent and a bounds check
    // would pass. The extra 12 in the size are the box header and the inflated size field.
    Bytes file = Cat(Ftyp("qt  "),
                     Box("moov", Box("cmov", Cat(Box("dcom", Text("zlib")), Be32(claimed + 12), Text("cmvd"),
                                                 Be32(1000), Zeros(claimed)))));
    uint32_t result = 0;
    // 64 KiB is far below the claimed data, so reading that data before refusing it would break
    // this limit.
    EXPECT_LT(BytesReadToLoad(file, &result), 64u * 1024);
    EXPECT_EQ(result, ZAN_E_FAIL);

    // The compressed bytes must lie inside the "cmov" box: data after it
    // does not count, even when the file holds it.
    const Bytes good = CompressedMovie(AvcAacMovie());
    Bytes cut = good;
    const uint32_t cmovSize = LoadBE32(cut.data() + 8);
    const uint32_t cmvdSize = LoadBE32(cut.data() + 28);
    // "cmov" shrinks by 8 bytes, and "moov" becomes that new size plus its own 8-byte header. The
    // two still fit each other, while "cmvd" keeps its size and now runs 8 bytes past its parent.
    std::copy_n(Be32(cmovSize - 8).begin(), 4, cut.begin() + 8);
    std::copy_n(Be32(cmovSize - 8 + 8).begin(), 4, cut.begin());
    // Confirms that "cmvd", which starts at offset 28, reaches the end of the file, so its data is
    // all present and only the parent's limit can refuse it.
    ASSERT_EQ(cmvdSize, good.size() - 28);
    EXPECT_EQ(LoadMp4(cut).result, ZAN_E_FAIL);

    // A good header is read once.
    EXPECT_LE(BytesReadToLoad(good, &result), good.size());
    EXPECT_EQ(result, ZAN_OK);
}

// Inflating the outer header gives a movie box that again holds a "cmov". One level is accepted,
// so nested headers cannot make the parser inflate again and again.
TEST(Mp4Parser, CompressedHeaderInsideInflatedOneIsRefused) {
    const Bytes inner = CompressedMovie(AvcAacMovie());
    EXPECT_EQ(LoadMp4(CompressedMovie(inner)).result, ZAN_E_FAIL);
}

// Camera marks.

Bytes Cprt(const std::string& tail) { return Box("cprt", Cat(Be32(0), Be16(0x55C4), Text("(c) maker "), Text(tail))); }
// The text is preceded by its 16-bit length and a 16-bit zero. In the type, 'i' is no hex digit
// and ends the escape, so the literal needs no split as "\xA9" "day" does.
Bytes CameraInfo(const std::string& text) {
    return Box("\xA9inf", Cat(Be16(static_cast<uint32_t>(text.size())), Be16(0), Text(text)));
}

struct StereoCase {
    const char* label;
    Bytes udta;
    // True puts the user data box after the movie at the top level of the file; false puts it
    // inside the movie box. The marks must be found in both places.
    bool topLevel;
    MediaTypeCode code;
    // Empty when no stereo outcome is expected; the view size keys must then be absent too.
    std::optional<uint32_t> layout;
    std::optional<uint32_t> viewWidth;
};

class Mp4Stereo : public ::testing::TestWithParam<StereoCase> {};

// The stereo switch is on for each case, so a plain 517 here means that no mark was accepted. The
// picture is 1920 x 1080: layout 2 halves the view width to 960, layout 16 keeps 1920, and the
// height stays 1080 in both.
TEST_P(Mp4Stereo, Outcome) {
    zantest::LibraryFolder ini;
    ini.StereoIni("[ZanMediaInfo]\nMp43D=1\n");
    const Bytes udta = Box("udta", GetParam().udta);
    const Bytes file = GetParam().topLevel ? Cat(Ftyp("isom"), AvcAacMovie(), udta) : AvcAacMovie(udta);
    auto p = LoadMp4(file);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.U32(KeyMediaType), GetParam().code);
    EXPECT_EQ(p->MediaType(), GetParam().code);
    EXPECT_EQ(p.U32(KeyStereoLayout), GetParam().layout);
    EXPECT_EQ(p.U16(KeyViewWidth), GetParam().viewWidth);
    EXPECT_EQ(p.U16(KeyViewHeight), GetParam().layout ? std::optional<uint32_t>(1080) : std::nullopt);
}

// For the "file" box, the text up to a NUL or the end must be the mark and nothing more: "x" after
// a NUL is ignored, but "andmore" directly after the mark rejects it. A "cprt" box too short for
// its fixed part is not searched for a mark.
INSTANTIATE_TEST_SUITE_P(
    Marks, Mp4Stereo,
    ::testing::Values(
        StereoCase{"half_width", Cprt("PUXZANN3DSS"), false, MediaStereoMp4, 2, 960},
        StereoCase{"full_width", Cprt("PUXZANC3DSS"), true, MediaStereoMp4, 16, 1920},
        StereoCase{"full_width_other", Cprt("PUXZORV3DSS"), false, MediaStereoMp4, 16, 1920},
        StereoCase{"short_cprt", Box("cprt", Text("3DSS")), false, MediaMp4, std::nullopt, std::nullopt},
        StereoCase{"pipeline", Box("file", Text("QEXZORV3DSS")), false, MediaStereoMp4, 16, 1920},
        StereoCase{"pipeline_nul", Box("file", Cat(Text("QEXAMBV3DSS"), Zeros(1), Text("x"))), true,
                   MediaStereoMp4, 16, 1920},
        StereoCase{"pipeline_more_text", Box("file", Text("QEXZORV3DSSandmore")), false, MediaMp4, std::nullopt,
                   std::nullopt},
        StereoCase{"nothing", Box("free", Zeros(4)), false, MediaMp4, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.label); });

// The switch governs the outcome and not the detection: the camera tag is still recorded as a
// fact, while the type stays 517 and no layout is reported.
TEST(Mp4Parser, StereoSwitchOffReportsNothing) {
    zantest::LibraryFolder ini;
    ini.StereoIni("[ZanMediaInfo]\nMp43D=0\n");
    auto p = LoadMp4(AvcAacMovie(Box("udta", Cprt("PUXZANN3DSS"))));
    EXPECT_EQ(p.U32(KeyMediaType), MediaMp4);
    EXPECT_TRUE(p->Facts().cameraTag);
    EXPECT_FALSE(p.U32(KeyStereoLayout).has_value());
}

// No stereo ini is written here, so the switch is taken from the main ini. An "mvcC" box is enough
// for the stereo code; layout 6 keeps the full picture size as the view size.
TEST(Mp4Parser, StereoSwitchFromMainIni) {
    zantest::LibraryFolder ini;
    ini.MainIni("[ZanMediaInfo]\nMp43D=1\n");
    const Bytes entry = VisualEntry("avc1", 1280, 720, Box("mvcC", Zeros(8)));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(entry, 1280, 720))));
    EXPECT_EQ(p.U32(KeyMediaType), MediaStereoMp4);
    EXPECT_EQ(p.U32(KeyStereoLayout), 6u);
    EXPECT_EQ(p.U16(KeyViewWidth), 1280u);
    EXPECT_EQ(p.U16(KeyViewHeight), 720u);
}

TEST(Mp4Parser, CameraInfoText) {
    struct Case {
        std::string text;
        bool maker;
    };
    // The maker is found at any place in the text, in all capitals or all small letters; the mixed
    // "KoDaK" is not accepted, so the comparison does not ignore case in general.
    for (const Case& c : {Case{"kodak EasyShare", true}, Case{"Made by KODAK", true}, Case{"Made by KoDaK", false},
                          Case{"Nothing here", false}}) {
        auto p = LoadMp4(AvcAacMovie(Box("udta", CameraInfo(c.text))));
        ASSERT_TRUE(p.ok());
        EXPECT_EQ(p->Facts().cameraText, c.maker) << c.text;
        EXPECT_EQ(p.U32(KeyCameraMaker).has_value(), c.maker) << c.text;
        if (c.maker) {
            // The whole text is reported, not just the word that matched.
            EXPECT_EQ(p.Text(KeyCameraInfo), c.text);
        }
    }
}

TEST(Mp4Parser, CameraEncoderNames) {
    auto sanyo = LoadMp4(AvcAacMovie(Box("udta", CameraInfo("SANYO DIGITAL CAMERA"))));
    // The movie's user data comes after the tracks here, so it has the last word.
    EXPECT_EQ(sanyo.Text(KeyVideoHandlerName), "mbarella avc");
    EXPECT_EQ(sanyo.Blob(KeyCameraText), Text("SANYO DIGITAL CAMERA"));

    // Before the tracks, the mark keeps the video handler from replacing it.
    const Bytes file = Cat(Box("udta", Box("AMBA", Zeros(4))), AvcAacMovie());
    auto amba = LoadMp4(file);
    EXPECT_EQ(amba.Text(KeyVideoHandlerName), "mbarella avc");
    EXPECT_EQ(amba.Text(KeySoundHandlerName), "SoundHandler");
}

TEST(Mp4Parser, CameraInfoLongerThanItsBoxIsIgnored) {
    // The length says 200 but 5 bytes follow. These would match the maker, so the false result
    // below shows that the length is checked before the text is used; the load still succeeds.
    const Bytes bad = Box("\xA9inf", Cat(Be16(200), Be16(0), Text("KODAK")));
    auto p = LoadMp4(AvcAacMovie(Box("udta", bad)));
    ASSERT_TRUE(p.ok());
    EXPECT_FALSE(p->Facts().cameraText);
}

}  // namespace
}  // namespace zan
