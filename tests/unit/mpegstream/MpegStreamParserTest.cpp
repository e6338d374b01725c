// MpegStreamParser over a scripted engine (the fourteen functions of the
// engine's C interface), over the real engine component, and
// DetectMpegStream.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

#include "common/Harness.h"
#include "common/Readers.h"
#include "unit/mpegstream/MpegTestStreams.h"
#include "api/FamilyTable.h"
#include "formats/MpegSubtypes.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "platform/Platform.h"
#include "platform/Text.h"

using namespace zan;
using zantest::Bytes;

namespace {

// Puts a 32-bit code in Data1 in front of the fixed tail 0000-0010-8000-00AA00389B71. Fourcc(0x50)
// is therefore 00000050-0000-0010-8000-00AA00389B71, the second MPEG-1 row of the subtype table at
// the end of this file.
constexpr ZanGuid Fourcc(uint32_t c) { return ZanGuid{c, 0, 0x0010, {0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71}}; }
constexpr ZanGuid kMpeg1Video = {0xE436EB81, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
constexpr ZanGuid kMpeg2Video = {0xE06D8026, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
constexpr ZanGuid kH264 = {0x6F29D2AD, 0xE130, 0x45AA, {0xB4, 0x2F, 0xF6, 0x23, 0xAD, 0x35, 0x4A, 0x90}};
// Differs from kMpeg2Video only in the last byte of Data1 (2C against 26), so a comparison has to
// cover the whole identifier to tell the two apart.
constexpr ZanGuid kAc3 = {0xE06D802C, 0xDB46, 0x11CF, {0xB4, 0xD1, 0x00, 0x80, 0x5F, 0x6C, 0xBB, 0xEA}};
const ZanGuid kMpeg1Audio = Fourcc(0x50);

// What the scripted engine answers. A stream with silent set writes
// nothing at all into its outputs.
struct FakeVideo {
    // The tests fill this struct by position, so the field order is part of every initialiser: bit
    // rate comes before the aspect pair, and the frame rate after it. In {720, 576, 6000000, 16,
    // 9, 25.0, kMpeg2Video}, silent is left out and stays false.
    uint32_t width, height, bitRate, aspectX, aspectY;
    double rate;
    ZanGuid subtype;
    bool silent = false;
};
struct FakeAudio {
    // Also filled by position: {2, 48000, 192000, kAc3} is channels, sample rate, bit rate,
    // subtype.
    uint16_t channels;
    uint32_t sampleRate, bitRate;
    ZanGuid subtype;
    bool silent = false;
};
struct FakeProgram {
    std::vector<FakeVideo> video;
    std::vector<FakeAudio> audio;
};
struct FakeEngine {
    bool nullHandle = false;
    // Counted in units of 100 ns, going by the first test, where 1234567890 becomes 123456 ms.
    uint64_t duration = 0;
    std::vector<FakeProgram> programs;
    // Raised by each release call, so a test can check that the handle was given back exactly
    // once.
    int released = 0;
};
// The scripted functions are lambdas without captures, as plain function pointers require, so what
// they answer has to live in a global. The fixture resets it before each test.
FakeEngine fake;

// Finds a video stream, or gives null for an index out of range or a silent stream. The getters
// below then leave their output as it was and still return 0, so the caller can't learn from the
// result code that nothing was written.
const FakeVideo* V(int32_t p, int32_t s) {
    if (p < 0 || p >= static_cast<int32_t>(fake.programs.size())) return nullptr;
    const auto& v = fake.programs[static_cast<size_t>(p)].video;
    if (s < 0 || s >= static_cast<int32_t>(v.size()) || v[static_cast<size_t>(s)].silent) return nullptr;
    return &v[static_cast<size_t>(s)];
}
const FakeAudio* A(int32_t p, int32_t s) {
    if (p < 0 || p >= static_cast<int32_t>(fake.programs.size())) return nullptr;
    const auto& a = fake.programs[static_cast<size_t>(p)].audio;
    if (s < 0 || s >= static_cast<int32_t>(a.size()) || a[static_cast<size_t>(s)].silent) return nullptr;
    return &a[static_cast<size_t>(s)];
}

// Builds the function table over the global fake. getStreamFacts is not assigned here and stays as
// EngineFunctions initialises it.
mxpar::EngineFunctions FakeFunctions() {
    mxpar::EngineFunctions f;
    // The path is ignored and the address of the global serves as the handle. The other functions
    // don't look at the handle, since they reach the global directly.
    f.create = [](const zan_char*) -> MxparHandle { return fake.nullHandle ? nullptr : &fake; };
    // The comma operator counts the call and then yields 0 as the result; several functions below
    // use the same form.
    f.release = [](MxparHandle) -> int32_t { return ++fake.released, 0; };
    f.getDuration = [](MxparHandle, uint64_t* d, int32_t, int32_t, int32_t) -> int32_t { return *d = fake.duration, 0; };
    f.getProgramCounts = [](MxparHandle, int32_t* n) -> int32_t {
        return *n = static_cast<int32_t>(fake.programs.size()), 0;
    };
    f.getStreamCounts = [](MxparHandle, uint32_t type, int32_t* n, int32_t p) -> int32_t {
        // Unlike V and A, this indexes without a range check, so p must be below the count that
        // getProgramCounts reported. A test that inflates the program count has to replace this
        // function too.
        const FakeProgram& prog = fake.programs[static_cast<size_t>(p)];
        *n = static_cast<int32_t>(type == 0x100 ? prog.video.size() : prog.audio.size());
        return 0;
    };
    f.getWidth = [](MxparHandle, uint32_t* v, int32_t p, int32_t s) -> int32_t {
        if (auto* x = V(p, s)) *v = x->width;
        return 0;
    };
    f.getHeight = [](MxparHandle, uint32_t* v, int32_t p, int32_t s) -> int32_t {
        if (auto* x = V(p, s)) *v = x->height;
        return 0;
    };
    f.getFrameRate = [](MxparHandle, double* v, int32_t p, int32_t s) -> int32_t {
        if (auto* x = V(p, s)) *v = x->rate;
        return 0;
    };
    f.getVideoBitRate = [](MxparHandle, uint32_t* v, int32_t p, int32_t s) -> int32_t {
        if (auto* x = V(p, s)) *v = x->bitRate;
        return 0;
    };
    f.getAspectRatio = [](MxparHandle, uint32_t* ax, uint32_t* ay, int32_t p, int32_t s) -> int32_t {
        if (auto* x = V(p, s)) *ax = x->aspectX, *ay = x->aspectY;
        return 0;
    };
    f.getVideoMediaType = [](MxparHandle, ZanGuid* g, int32_t p, int32_t s) -> int32_t {
        if (auto* x = V(p, s)) *g = x->subtype;
        return 0;
    };
    // Writes only the first eight bytes of the wave format: tag at 0, channels at 2, sample rate
    // at 4. For kAc3 the tag is 0x802C. Everything after that keeps what the caller put there, and
    // the bit rate comes from getAudioBitRate instead.
    f.getWaveFormat = [](MxparHandle, uint8_t* w, int32_t p, int32_t s) -> int32_t {
        if (auto* x = A(p, s)) {
            std::memcpy(w, &x->subtype.Data1, 2);  // the format tag: low half of the subtype
            std::memcpy(w + 2, &x->channels, 2);
            std::memcpy(w + 4, &x->sampleRate, 4);
        }
        return 0;
    };
    f.getAudioBitRate = [](MxparHandle, uint32_t* v, int32_t p, int32_t s) -> int32_t {
        if (auto* x = A(p, s)) *v = x->bitRate;
        return 0;
    };
    f.getAudioMediaType = [](MxparHandle, ZanGuid* g, int32_t p, int32_t s) -> int32_t {
        if (auto* x = A(p, s)) *g = x->subtype;
        return 0;
    };
    return f;
}

class ScriptedEngine : public ::testing::Test {
protected:
    // Without this reset, a null handle, a release count or programs set by one test would carry
    // over into the next.
    void SetUp() override { fake = FakeEngine{}; }

    // Loads a parser on a small file of the given name (bytes 4-7 "abcd"
    // unless given).
    zantest::Loaded<MpegStreamParser> Load(const std::string& name, uint32_t* result,
                                           const Bytes& bytes = Bytes().Text("....abcd").Zeros(64)) {
        const auto path = dir_.Write(name, bytes);
        const std::u16string u16 = path.u16string();
        // The table is rebuilt on every call, so a change made to functions_ before Load is lost.
        // Tests that need altered functions construct the parser themselves.
        functions_ = FakeFunctions();
        zantest::Loaded<MpegStreamParser> parser;
        // The parser gets a pointer to the fixture's member, which outlives any parser held in a
        // test body. Adopt has already set the result by the time the path string goes out of
        // scope.
        parser.Adopt(std::make_unique<MpegStreamParser>(u16.c_str(), &functions_));
        *result = parser.result;
        return parser;
    }

    zantest::TempDir dir_;
    mxpar::EngineFunctions functions_;
};

TEST_F(ScriptedEngine, VideoFirstThenAudioWithAttributes) {
    // 1234567890 / 10000 is 123456.789, and the fraction is cut off rather than rounded, hence the
    // 123456 ms expected below.
    fake.duration = 1234567890;
    fake.programs = {{{{720, 576, 6000000, 16, 9, 25.0, kMpeg2Video}}, {{2, 48000, 192000, kMpeg1Audio}}}};
    uint32_t result = 0;
    auto parser = Load("clip.mpg", &result);
    ASSERT_EQ(result, ZAN_OK);
    uint32_t ms = 0, count = 0;
    parser->GetDuration(&ms);
    EXPECT_EQ(ms, 123456u);
    parser->GetStreamCount(&count);
    ASSERT_EQ(count, 2u);
    ZanStreamInfo info{};
    ZanStreamFormat format{};
    parser->GetStreamInfo(0, &info);
    parser->GetStreamFormat(0, &format);
    EXPECT_EQ(info.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(format.codecId, 0x1000Au);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.codecName)), u"MPEG-2");
    EXPECT_EQ(info.format.video.width, 720u);
    EXPECT_EQ(info.format.video.aspectX, 16u);
    EXPECT_EQ(info.format.video.frameRate, 25.0);
    parser->GetStreamInfo(1, &info);
    parser->GetStreamFormat(1, &format);
    EXPECT_EQ(info.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(format.codecId, 0x100009u);
    EXPECT_EQ(format.format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(format.format.audio.bitRate, 192000u);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyMediaType), MediaMpegStream);
    EXPECT_EQ(zantest::AttrU16(parser.parser(), KeyWidth), 720u);
    EXPECT_EQ(zantest::AttrU16(parser.parser(), KeyHeight), 576u);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyVideoBitRate), 6000000u);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyAudioBitRate), 192000u);
    // The duration is given through GetDuration only; it is not listed as an attribute as well.
    EXPECT_FALSE(zantest::HasAttr(parser.parser(), KeyDuration));
    // The parser is still alive here, so the engine handle was released during loading and the
    // stream getters above answered from values the parser had kept.
    EXPECT_EQ(fake.released, 1);
}

struct AudioOnlyCase {
    const char* name;
    ZanGuid subtype;
    uint32_t code;
};

class AudioOnly : public ScriptedEngine, public ::testing::WithParamInterface<AudioOnlyCase> {};

TEST_P(AudioOnly, MediaTypeDecision) {
    // With no video, the subtype of the audio stream decides the media type: MPEG-1 audio makes
    // the file MediaMpegAudio, while AC-3 or an unknown subtype leaves it MediaMpegStream.
    fake.programs = {{{}, {{2, 48000, 128000, GetParam().subtype}}}};
    uint32_t result = 0;
    auto parser = Load("audio.mpg", &result);
    ASSERT_EQ(result, ZAN_OK);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyMediaType), GetParam().code);
}

// The name field becomes the suffix of the test name, so it must be unique and hold only
// characters GoogleTest accepts there, letters and digits in these cases.
INSTANTIATE_TEST_SUITE_P(Kinds, AudioOnly,
                         ::testing::Values(AudioOnlyCase{"Mpeg1Audio", Fourcc(0x50), MediaMpegAudio},
                                           AudioOnlyCase{"Ac3", kAc3, MediaMpegStream},
                                           AudioOnlyCase{"UnknownSubtype", Fourcc(0x1234), MediaMpegStream}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScriptedEngine, Mpeg1VideoHasNoAspectRatio) {
    // The engine does report 4:3 here, so the zeros expected below come from the parser dropping
    // the ratio for the MPEG-1 video subtype, not from a lack of data.
    fake.programs = {{{{352, 288, 1150000, 4, 3, 25.0, kMpeg1Video}}, {}}};
    uint32_t result = 0;
    auto parser = Load("vcd.mpg", &result);
    ASSERT_EQ(result, ZAN_OK);
    ZanStreamFormat format{};
    parser->GetStreamFormat(0, &format);
    EXPECT_EQ(format.codecId, 0x10024u);
    EXPECT_EQ(format.format.video.aspectX, 0u);
    EXPECT_EQ(format.format.video.aspectY, 0u);
}

// The outputs are cleared before each call: a stream the engine says
// nothing about does not inherit the previous stream's values.
TEST_F(ScriptedEngine, SilentStreamGetsZeroNotThePreviousValues) {
    FakeVideo silent{};
    silent.silent = true;
    FakeAudio quiet{};
    quiet.silent = true;
    // Each silent stream stands after a full one, which is what would expose leftovers. Stream
    // indexes run 0 and 1 for video, 2 and 3 for audio, so 1 and 3 are the silent ones.
    fake.programs = {{{{720, 576, 6000000, 16, 9, 25.0, kMpeg2Video}, silent},
                      {{2, 48000, 192000, kAc3}, quiet}}};
    uint32_t result = 0;
    auto parser = Load("two.ts", &result);
    ASSERT_EQ(result, ZAN_OK);
    ZanStreamInfo info{};
    ZanStreamFormat format{};
    parser->GetStreamInfo(1, &info);
    parser->GetStreamFormat(1, &format);
    EXPECT_EQ(info.format.video.width, 0u);
    EXPECT_EQ(info.format.video.frameRate, 0.0);
    EXPECT_EQ(format.codecId, 0u);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(info.codecName)), u"Unknown");
    parser->GetStreamFormat(3, &format);
    EXPECT_EQ(format.format.audio.samplesPerSec, 0u);
    EXPECT_EQ(format.format.audio.bitRate, 0u);
    // The file-wide width ends up with the value of the last video stream, here the silent one's
    // 0, and not the 720 of the first.
    EXPECT_EQ(zantest::AttrU16(parser.parser(), KeyWidth), 0u);
}

TEST_F(ScriptedEngine, ProgramsFollowOneAnother) {
    // Streams are numbered program by program, video before audio inside each one, rather than all
    // video first. Index 2 is thus the 720x480 video of the second program.
    fake.programs = {{{{352, 288, 0, 0, 0, 25.0, kMpeg2Video}}, {{2, 48000, 1, kAc3}}},
                     {{{720, 480, 0, 0, 0, 30.0, kH264}}, {{1, 44100, 2, kMpeg1Audio}}}};
    uint32_t result = 0;
    auto parser = Load("two.ts", &result);
    ASSERT_EQ(result, ZAN_OK);
    uint32_t count = 0;
    parser->GetStreamCount(&count);
    ASSERT_EQ(count, 4u);
    ZanStreamInfo info{};
    const uint32_t kinds[4] = {ZAN_STREAM_VIDEO, ZAN_STREAM_AUDIO, ZAN_STREAM_VIDEO, ZAN_STREAM_AUDIO};
    for (uint32_t i = 0; i < 4; ++i) {
        parser->GetStreamInfo(i, &info);
        EXPECT_EQ(info.kind, kinds[i]) << i;
    }
    parser->GetStreamInfo(2, &info);
    EXPECT_EQ(info.format.video.width, 720u);
}

// With H.264 video the splitter step runs only for M2TS and MTS, and its
// answer never makes Load fail: broadcast recordings and HLS segments
// named .ts load, and so does an M2TS file without a splitter.
class H264Names : public ScriptedEngine, public ::testing::WithParamInterface<const char*> {};

TEST_P(H264Names, LoadSucceeds) {
    fake.programs = {{{{1920, 1080, 0, 16, 9, 25.0, kH264}}, {{2, 48000, 1, kAc3}}}};
    uint32_t result = 0;
    auto parser = Load(GetParam(), &result);
    EXPECT_EQ(result, ZAN_OK);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyMediaType), MediaMpegStream);
    uint32_t count = 0;
    parser->GetStreamCount(&count);
    EXPECT_EQ(count, 2u);
}

// Upper-case extensions are included on purpose. There is no name generator because file names
// contain dots, which test names may not, so GoogleTest numbers these cases.
INSTANTIATE_TEST_SUITE_P(Names, H264Names, ::testing::Values("rec.ts", "seg.TS", "clip.m2ts", "00001.MTS", "x.mpg"));

TEST_F(ScriptedEngine, Mp4BoxAtOffsetFourFails) {
    for (const char* box : {"ftyp", "moov", "mdat", "skip"}) {
        // The engine offers a perfectly good video stream, so only the four letters at offset 4,
        // after the 32-bit box size, can cause the failure.
        fake.programs = {{{{720, 576, 0, 0, 0, 25.0, kMpeg2Video}}, {}}};
        uint32_t result = 0;
        auto parser = Load("movie.mpg", &result, Bytes().BE32(0x20).Text(box).Zeros(64));
        EXPECT_EQ(result, ZAN_E_FAIL) << box;
    }
}

TEST_F(ScriptedEngine, NullHandleOrNoStreamsFails) {
    fake.nullHandle = true;
    uint32_t result = 0;
    Load("a.ts", &result);
    EXPECT_EQ(result, ZAN_E_FAIL);
    // Clears nullHandle, otherwise the second load would fail for the first reason again and the
    // case of a program without streams would go untested.
    fake = FakeEngine{};
    fake.programs = {{{}, {}}};
    Load("b.ts", &result);
    EXPECT_EQ(result, ZAN_E_FAIL);
}

TEST_F(ScriptedEngine, EngineClaimingHugeCountsIsBounded) {
    fake.programs = {{{{720, 576, 0, 0, 0, 25.0, kMpeg2Video}}, {}}};
    // Set up by hand because the fixture's Load would overwrite the changed functions.
    functions_ = FakeFunctions();
    functions_.getProgramCounts = [](MxparHandle, int32_t* n) -> int32_t { return *n = 65535, 0; };
    // Has to replace the scripted version, which would index past the single program. The
    // per-stream getters can stay, since V and A answer null for indexes that don't exist.
    functions_.getStreamCounts = [](MxparHandle, uint32_t, int32_t* n, int32_t) -> int32_t { return *n = 65535, 0; };
    const auto path = dir_.Write("huge.ts", Bytes().Zeros(64)).u16string();
    MpegStreamParser parser(path.c_str(), &functions_);
    ASSERT_EQ(parser.Load(), ZAN_OK);
    uint32_t count = 0;
    parser.GetStreamCount(&count);
    // 65535 programs with 65535 streams of each type are cut down to 32768 streams in total, and
    // loading still succeeds.
    EXPECT_EQ(count, 256u * 128u);
    // A negative count must be taken as no programs at all, not turned into a huge unsigned
    // number.
    functions_.getProgramCounts = [](MxparHandle, int32_t* n) -> int32_t { return *n = -5, 0; };
    MpegStreamParser none(path.c_str(), &functions_);
    EXPECT_EQ(none.Load(), ZAN_E_FAIL);
}

TEST_F(ScriptedEngine, MissingFileFails) {
    functions_ = FakeFunctions();
    MpegStreamParser parser(u"/nonexistent/folder/x.ts", &functions_);
    EXPECT_EQ(parser.Load(), ZAN_E_FAIL);
}

// The splitter's answer: the per-view size comes from attributes 3 and 4
// only when they exist (before Load they do not).
TEST_F(ScriptedEngine, SplitterAnswerBeforeLoadSetsNoViewSize) {
    dir_.Write("ZanMediaInfo3D.ini", Bytes().Text("[ZanMediaInfo]\r\nMpg3D=1\r\n"));
    // The folder must be overridden before the parser is constructed, because the Mpg3D switch is
    // read from the ini file at that point: StereoEnabled still gives 1 after the override is
    // undone, with no Load in between.
    zan::platform::OverrideModuleFolder(zan::Utf8ToUtf16(dir_.path().string()));
    functions_ = FakeFunctions();
    MpegStreamParser parser(u"x.m2ts", &functions_);
    zan::platform::OverrideModuleFolder(u"");
    ASSERT_EQ(parser.StereoEnabled(), 1u);
    parser.ApplySplitterAnswer(SplitterAnswer{1, true, 7, 2});
    EXPECT_EQ(zantest::AttrU32(parser, KeyMediaType), MediaStereoMpegStream);
    EXPECT_EQ(zantest::AttrU32(parser, KeyStereoLayout), 18u);
    EXPECT_FALSE(zantest::HasAttr(parser, KeyViewWidth));
    EXPECT_FALSE(zantest::HasAttr(parser, KeyViewHeight));
}

TEST_F(ScriptedEngine, SplitterAnswerAfterLoad) {
    dir_.Write("ZanMediaInfo3D.ini", Bytes().Text("[ZanMediaInfo]\r\nMpg3D=1\r\n"));
    zan::platform::OverrideModuleFolder(zan::Utf8ToUtf16(dir_.path().string()));
    fake.programs = {{{{1920, 1080, 0, 16, 9, 25.0, kH264}}, {}}};
    uint32_t result = 0;
    auto parser = Load("3d.m2ts", &result);
    // Undone before the ASSERT below, which leaves the test on failure and would otherwise let
    // later tests run with this folder.
    zan::platform::OverrideModuleFolder(u"");
    ASSERT_EQ(result, ZAN_OK);
    // The first member ends up in KeySplitterFlag and the third in KeySplitterValue, here 0 and 5.
    // A flag of 0 doesn't prevent the change to the stereo media type.
    parser->ApplySplitterAnswer(SplitterAnswer{0, true, 5, 1});
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyMediaType), MediaStereoMpegStream);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyStereoLayout), 16u);
    // After Load the frame size is known, and each view gets it in full: 1920x1080, with no
    // halving for two views.
    EXPECT_EQ(zantest::AttrU16(parser.parser(), KeyViewWidth), 1920u);
    EXPECT_EQ(zantest::AttrU16(parser.parser(), KeyViewHeight), 1080u);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeySplitterFlag), 0u);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeySplitterValue), 5u);
}

TEST_F(ScriptedEngine, SplitterAnswerWithSwitchOffKeepsTheCode) {
    fake.programs = {{{{1920, 1080, 0, 16, 9, 25.0, kH264}}, {}}};
    uint32_t result = 0;
    auto parser = Load("3d.m2ts", &result);
    ASSERT_EQ(result, ZAN_OK);
    // Without the ini switch the flag and value are still recorded, but the media type stays and
    // no stereo layout is set.
    parser->ApplySplitterAnswer(SplitterAnswer{1, true, 9, 2});
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeyMediaType), MediaMpegStream);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeySplitterFlag), 1u);
    EXPECT_EQ(zantest::AttrU32(parser.parser(), KeySplitterValue), 9u);
    EXPECT_FALSE(zantest::HasAttr(parser.parser(), KeyStereoLayout));
}

// The engine component is looked up only in the library's folder.
TEST(MpegEngineComponent, NoEngineBesideTheLibraryFails) {
    zantest::TempDir dir;
    const auto path = dir.Write("clip.ts", zantest::Bytes().Fill(188 * 8, 0x47));
    // The temporary folder holds only the clip, so there is no engine to find. The override has to
    // stay until Load has returned, so that the whole lookup happens under it.
    zan::platform::OverrideModuleFolder(zan::Utf8ToUtf16(dir.path().string()));
    const std::u16string u16 = path.u16string();
    MpegStreamParser parser(u16.c_str());
    EXPECT_EQ(parser.Load(), ZAN_E_FAIL);
    zan::platform::OverrideModuleFolder(u"");
}

// DetectMpegStream.
MediaTypeCode Detect(const Bytes& bytes, const char16_t* path = u"/none/x.mpg") {
    // The detector sees only these bytes: the default path names a file that doesn't exist and
    // merely supplies an extension.
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    return DetectMpegStream(handle, path);
}

TEST(DetectMpegStream, AlignedPacketsOfEachSize) {
    // Two packets, 376 bytes, kept for the last check; the size checks use six packets so that the
    // sync byte can repeat often enough at each spacing.
    const Bytes ts = zantest::Bytes().Append(zantest::mpeg::Pat({{1, 0x100}})).Append(zantest::mpeg::Pat({{1, 0x100}}));
    Bytes six;
    for (int i = 0; i < 6; ++i) six.Append(zantest::mpeg::Pat({{1, 0x100}}));
    for (uint32_t size : {188u, 192u, 204u, 208u}) {
        EXPECT_EQ(Detect(size == 188 ? six : zantest::mpeg::Repacket(six, size)), MediaMpegStream) << size;
    }
    EXPECT_EQ(Detect(Bytes().Zeros(3).Append(six)), MediaMpegStream);  // sync found by the scan
    EXPECT_EQ(Detect(ts), 0u);                                          // two packets are not enough
}

TEST(DetectMpegStream, PackHeadersAndSequenceHeaders) {
    // The pack header starts at offset 100, so it has to be found by scanning and not just at the
    // start of the file.
    EXPECT_EQ(Detect(Bytes().Zeros(100).Append(zantest::mpeg::Pack(0)).BE32(0x000001BB).Zeros(400)), MediaMpegStream);
    // MPEG-1 pack: 12 bytes, then a start code.
    EXPECT_EQ(Detect(Bytes().BE32(0x000001BA).U8(0x21).Zeros(7).BE32(0x000001BB).Zeros(400)), MediaMpegStream);
    // A sequence header alone doesn't count. Its code and 8 bytes of body must be followed by
    // another start code, here 000001B8 after two stuffing zeros.
    EXPECT_EQ(Detect(Bytes().BE32(0x000001B3).Zeros(8).Zeros(2).BE24(0x000001).U8(0xB8).Zeros(400)), MediaMpegStream);
}

TEST(DetectMpegStream, SequenceHeaderThenZerosToTheEndStops) {
    // Here no start code follows, so the search for one has to end with the data and answer that
    // this is no stream.
    EXPECT_EQ(Detect(Bytes().Zeros(40).BE32(0x000001B3).Zeros(8).Zeros(4000)), 0u);
}

// A source that counts the bytes it hands out.
class CountingSource final : public ByteSource {
public:
    explicit CountingSource(const Bytes& bytes) : memory_(bytes.data(), bytes.size()) {}
    uint64_t GetSize() override { return memory_.GetSize(); }
    uint32_t Read(void* buffer, uint32_t count, uint32_t* got) override {
        const uint32_t result = memory_.Read(buffer, count, got);
        // Adds what was really delivered, not what was asked for, so a short read at the end
        // counts correctly. Bytes read again after a Seek count again, which makes this a measure
        // of work done, not of distinct bytes.
        bytes += *got;
        return result;
    }
    uint32_t Seek(int64_t offset, uint32_t origin) override { return memory_.Seek(offset, origin); }
    uint64_t bytes = 0;

private:
    MemorySource memory_;
};

// Zeros may stand between a sequence header and the next start code, but a
// long run of them is no stream: a file of 8 MiB of zeros after a sequence
// header is refused after reading a small part of it.
TEST(DetectMpegStream, StuffingZerosAfterASequenceHeaderAreBounded) {
    const auto sequence = [](size_t zeros) {
        return Bytes().BE32(0x000001B3).Zeros(8).Zeros(zeros).BE24(0x000001).U8(0xB8).Zeros(400);
    };
    EXPECT_EQ(Detect(sequence(2)), MediaMpegStream);
    // The limit on stuffing lies between 60000 and 70000 zeros; these two checks bracket it
    // without fixing the exact number.
    EXPECT_EQ(Detect(sequence(60000)), MediaMpegStream);
    EXPECT_EQ(Detect(sequence(70000)), 0u);

    // A valid start code does follow the 8388608 zeros, so a detector without a limit would accept
    // the file after reading all of it.
    const Bytes hostile = Bytes().BE32(0x000001B3).Zeros(8).Zeros(8u << 20).BE24(0x000001).U8(0xB8);
    CountingSource counting(hostile);
    SourceHandle handle(&counting);
    EXPECT_EQ(DetectMpegStream(handle, u"/none/x.mpg"), 0u);
    // Less than 1 MiB read, an eighth of the file, shows that the detector gave up early rather
    // than reading to the end and then refusing.
    EXPECT_LT(counting.bytes, 1u << 20);
}

TEST(DetectMpegStream, ShortOrRandomIsNotAStream) {
    EXPECT_EQ(Detect(Bytes().Zeros(12)), 0u);
    Bytes noise;
    uint32_t x = 99;
    for (int i = 0; i < 20000; ++i) {
        x = x * 1664525 + 1013904223;
        // Uses the top byte of the generator and replaces 0x47 with 0, so no transport sync byte
        // can turn up by chance. The fixed seed gives the same bytes on every run.
        noise.U8(static_cast<uint8_t>((x >> 24) == 0x47 ? 0 : x >> 24));
    }
    EXPECT_EQ(Detect(noise), 0u);
}

}  // namespace

namespace {

// A GUID from its textual form, XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX.
ZanGuid ParseGuid(std::string_view text) {
    // Reads a group of hex digits at a fixed offset. Text that is too short or doesn't start with
    // a hex digit there makes substr or stoul throw, which fails the test.
    auto hex = [&](size_t at, size_t digits) {
        return static_cast<uint32_t>(std::stoul(std::string(text.substr(at, digits)), nullptr, 16));
    };
    ZanGuid g{hex(0, 8), static_cast<uint16_t>(hex(9, 4)), static_cast<uint16_t>(hex(14, 4)), {}};
    // The first two bytes sit at offsets 19 and 21; from the third on, the dash at 23 shifts
    // everything by one, so i = 2 reads at 24 and i = 7 at 34, the last two of 36 characters.
    for (size_t i = 0; i < 8; ++i) g.Data4[i] = static_cast<uint8_t>(hex(i < 2 ? 19 + 2 * i : 20 + 2 * i, 2));
    return g;
}

struct SubtypeCase {
    const char* guid;
    const char16_t* name;
    uint32_t codecId;
    // False for the MPEG-1 and MPEG-2 audio rows and true for all others, including the unknown
    // subtype.
    bool otherAudio;
};

}  // namespace

// Every audio subtype the engine may report, from its published identifier.
TEST(MpegSubtypes, AudioSubtypesByTheirIdentifiers) {
    // Several identifiers may lead to one codec: MPEG-1 and AC3 each have two rows that must give
    // the same name and codec id.
    const SubtypeCase cases[] = {
        {"E436EB87-524F-11CE-9F53-0020AF0BA770", u"MPEG-1", 0x100009, false},
        {"00000050-0000-0010-8000-00AA00389B71", u"MPEG-1", 0x100009, false},
        {"E06D802B-DB46-11CF-B4D1-00805F6CBBEA", u"MPEG-2", 0x10000A, false},
        {"9A4BA8AE-83A0-4994-A670-12EC1E636F6A", u"MPEG-4", 0x100014, true},
        {"E06D802C-DB46-11CF-B4D1-00805F6CBBEA", u"AC3", 0x100015, true},
        {"71CFA727-37E4-404A-AEC0-34842532EFF7", u"AC3", 0x100015, true},
        {"D3558EA4-34D1-47F3-A334-506D821F3896", u"AAC LC", 0x100011, true},
        {"000000FF-0000-0010-8000-00AA00389B71", u"ADTS AAC", 0x100012, true},
        {"EFBCEDF6-F9A9-4134-BBDC-C7F12986B628", u"BSAC", 0x100013, true},
        {"E06D8032-DB46-11CF-B4D1-00805F6CBBEA", u"DVD LPCM", 0x100004, true},
        {"697AD091-7F64-43CC-86B0-5D190A372E2E", u"BD LPCM", 0x100005, true},
        {"0E862B31-1466-4EFD-91F9-3D993D3C0452", u"HDDVD LPCM", 0x100006, true},
        {"00002001-0000-0010-8000-00AA00389B71", u"DTS", 0x10002B, true},
        // One byte off the HD DVD identifier: not a known subtype.
        {"0E862B31-1466-4EFD-91F9-3D993D0C0452", u"Unknown", 0, true},
    };
    for (const SubtypeCase& c : cases) {
        const SubtypeCodec codec = AudioSubtypeCodec(ParseGuid(c.guid));
        EXPECT_EQ(codec.name, std::u16string_view(c.name)) << c.guid;
        EXPECT_EQ(codec.codecId, c.codecId) << c.guid;
        EXPECT_EQ(codec.otherAudio, c.otherAudio) << c.guid;
    }
}
