// The stream splitter: its H.264 stereo signalling reader, its objects over
// transport streams built field by field, the library's walk over them
// (every object released on every path), and MpegStreamParser's splitter
// step with a missing or failing splitter.
#include <gtest/gtest.h>

#include <cstring>

#include "common/Readers.h"
#include "unit/mpegstream/MpegTestStreams.h"
#include "SplitterObjects.h"
#include "StereoSignalling.h"
#include "parsers/mpegstream/MpegStreamParser.h"
#include "parsers/mpegstream/SplitterWalk.h"
#include "platform/Platform.h"
#include "platform/Text.h"

using namespace zan;
using zantest::Bits;
using zantest::Bytes;
using namespace zantest::mpeg;

namespace {

// The view owns nothing, so the Bytes passed in must outlive every use of the span; a named object
// is needed when the span is kept beyond one call.
std::span<const uint8_t> Span(const Bytes& b) { return {b.data(), b.size()}; }

// A NAL unit behind a 4-byte start code.
Bytes Nal(uint8_t header, const Bytes& body) { return Bytes().BE32(1).U8(header).Append(body); }

// One frame packing arrangement SEI message: type 45, size, payload.
Bytes FramePackingMessage(uint32_t type, uint32_t interpretation, bool cancel = false) {
    Bits b;
    // Ue(0) is the single bit 1, giving arrangement id 0. With cancel set the message ends after
    // this flag, so the type and interpretation arguments go unused.
    b.Ue(0).Flag(cancel);
    if (!cancel) {
        // The one-bit field between type and interpretation is the quincunx sampling flag, kept at
        // 0. Field widths must match the H.264 syntax exactly, since the reader finds each field
        // only by counting bits.
        b.Put(7, type).Flag(false).Put(6, interpretation);
        b.Flag(false).Flag(false).Flag(false).Flag(false).Flag(false).Flag(false);  // flip .. frame1 flags
        b.Put(8, 0).Ue(1).Flag(false);  // reserved byte, repetition period, extension flag
    }
    // An uncancelled message is 34 bits and fills 5 bytes, a cancelled one is 2 bits in 1 byte.
    // Both stay below 255, so the SEI size fits the single byte written next.
    const Bytes payload = b.Done(false);
    return Bytes().U8(45).U8(static_cast<uint8_t>(payload.size())).Append(payload);
}

// An SEI NAL unit holding one frame packing arrangement message.
Bytes FramePackingSei(uint32_t type, uint32_t interpretation, bool cancel = false) {
    // NAL type 6 is SEI. The closing 0x80 is the stop bit with its alignment zeros, and it comes
    // after the message because the message size does not count it.
    return Nal(0x06, FramePackingMessage(type, interpretation, cancel).U8(0x80));
}

// Another SEI message first (user data, 20 bytes), then frame packing.
Bytes UserDataThenFramePacking(uint32_t type) {
    // The reader must step over the first message by its size, 20, to land on type 45. The 0x41
    // filler holds no zero bytes, so it cannot imitate a start code.
    return Nal(0x06, Bytes().U8(5).U8(20).Fill(20, 0x41).Append(FramePackingMessage(type, 1)).U8(0x80));
}

// Low five header bits give the NAL type: 0x67 is 7, a sequence parameter set, here with profile
// byte 0x64 (High). kTopAndBottom further down is built from these constants during static
// initialization, so they must stay declared above it.
const Bytes kSps = Nal(0x67, Bytes().U8(0x64).U8(0).U8(0x0C).U8(0xAC));
// NAL type 5, an IDR slice. The body is filler without zero bytes; it carries no stereo signalling
// of its own.
const Bytes kIdr = Nal(0x65, Bytes().U8(0x88).Fill(16, 0x11));

// One input with the expected reading. In the cases below, arrangement is 1 for side by side, 2
// for top and bottom, 3 for MVC and 0 otherwise, while value is the interpretation number taken
// from the SEI message.
struct StereoCase {
    const char* name;
    Bytes stream;
    bool found;
    uint32_t arrangement, value;
};

class StereoReader : public ::testing::TestWithParam<StereoCase> {};

TEST_P(StereoReader, ReadsTheFirstSignalling) {
    const StereoCase& c = GetParam();
    const splitter::StereoSignalling s = splitter::ReadH264Stereo(Span(c.stream));
    EXPECT_EQ(s.found, c.found);
    EXPECT_EQ(s.arrangement, c.arrangement);
    EXPECT_EQ(s.value, c.value);
}

// Parts are concatenated in the order given, with nothing between them, since each NAL unit
// already brings its own start code.
Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.Append(p);
    return out;
}

// SEI type 3 maps to arrangement 1 and type 4 to 2, so FramePackingSei(4, 2) expects {2, 2}. Type
// 0 counts as found with arrangement 0, whereas type 6 (2D) and a cancelled message count as not
// found. Headers 0x6F and 0x74 are NAL types 15 and 20, the MVC parameter set and slice extension,
// and either alone gives 3. SizePastTheEnd announces 200 payload bytes but supplies one, which
// must end as not found.
INSTANTIATE_TEST_SUITE_P(
    Cases, StereoReader,
    ::testing::Values(
        StereoCase{"SideBySide", Join({kSps, FramePackingSei(3, 1), kIdr}), true, 1, 1},
        StereoCase{"TopAndBottom", Join({kSps, FramePackingSei(4, 2), kIdr}), true, 2, 2},
        StereoCase{"AfterUserData", Join({kSps, UserDataThenFramePacking(4), kIdr}), true, 2, 1},
        StereoCase{"Checkerboard", Join({FramePackingSei(0, 0)}), true, 0, 0},
        StereoCase{"TwoD", Join({FramePackingSei(6, 0)}), false, 0, 0},
        StereoCase{"Cancelled", Join({FramePackingSei(3, 1, true), kIdr}), false, 0, 0},
        StereoCase{"SubsetSps", Join({kSps, Nal(0x6F, Bytes().U8(0x76).U8(0)), kIdr}), true, 3, 0},
        StereoCase{"SliceExtension", Join({kSps, kIdr, Nal(0x74, Bytes().U8(0x80).U8(0))}), true, 3, 0},
        StereoCase{"Plain", Join({kSps, kIdr}), false, 0, 0},
        StereoCase{"SizePastTheEnd", Nal(0x06, Bytes().U8(45).U8(200).U8(0x12)), false, 0, 0},
        StereoCase{"Empty", Bytes(), false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Emulation prevention bytes inside the message are removed before it is read.
TEST(StereoReaderEscapes, EmulationPreventionInsideTheMessage) {
    // id 0, not cancelled, type 4, interpretation 0: the payload starts 0x89 0x00 0x00 ...
    Bytes sei = FramePackingSei(4, 0);
    // The payload comes to 0x82 0x00 0x00 0x01 0x00. Left as it is, its 0x00 0x00 0x01 would read
    // as a start code and cut the NAL unit short; the loop turns it into 0x00 0x00 0x03 0x01.
    Bytes escaped;
    int zeros = 0;
    for (size_t i = 0; i < sei.size(); ++i) {
        const uint8_t b = sei[i];
        // Index 5 is the first byte after the start code and NAL header. Without that bound the
        // start code's own 0x01, which follows three zeros, would be escaped and the NAL unit
        // would no longer be found.
        if (i >= 5 && zeros >= 2 && b <= 3) escaped.U8(3), zeros = 0;
        escaped.U8(b);
        zeros = b == 0 ? zeros + 1 : 0;
    }
    const splitter::StereoSignalling s = splitter::ReadH264Stereo(Span(escaped));
    EXPECT_TRUE(s.found);
    EXPECT_EQ(s.arrangement, 2u);
}

// A transport stream: PAT, one PMT with the given streams, and one PES of
// the given H.264 bytes on PID 0x100.
Bytes Stream(const std::vector<PmtStream>& streams, const Bytes& h264) {
    // The PES always travels on PID 0x100, whatever the stream list says, so a stream listed on
    // another PID is announced in the PMT but has no packets. PTS 90000 is one second on the 90
    // kHz clock, and the PES length is 0 (unbounded).
    Bytes ts = Pat({{1, 0x1000}}).Append(Pmt(0x1000, 1, 0x100, streams));
    return ts.Append(TsPes(0x100, Pes(0xE0, h264, true, 90000, false), true, 0));
}

// The objects' answers for a stream, as the library reads them.
struct Seen {
    // -1 means the walk never got as far as this count, which keeps that apart from a list that is
    // present but empty.
    int32_t programs = -1;
    int32_t elements = -1;
    std::vector<uint32_t> arrangement;
    std::vector<bool> dependent;
};

// Goes from factory to splitter, program list, first program, its video interface, the element
// list and then each element. Every pointer starts as null and guards the next step, so a walk
// that stops early still reaches the releases at the end.
Seen Walk(const Bytes& bytes) {
    Seen seen;
    SplitterObject* factory = splitter::CreateFactory();
    SplitterObject* source = splitter::CreateMemorySource(bytes.data(), bytes.size());
    SplitterObject* b = nullptr;
    // The return code is not looked at; a null b is what tells that no splitter was made.
    SplitterTable<SplitterFactoryTable>(factory)->createSplitter(factory, source, &b);
    if (b != nullptr) {
        SplitterObject *c = nullptr, *e = nullptr, *d = nullptr, *l = nullptr;
        SplitterTable<SplitterSplitterTable>(b)->getPrograms(b, &c);
        seen.programs = SplitterTable<SplitterListTable>(c)->count(c);
        SplitterTable<SplitterListTable>(c)->item(c, 0, &e);
        if (e != nullptr) SplitterTable<SplitterUnknownTable>(e)->query(e, &kSplitterIidProgramVideo, &d);
        if (d != nullptr) SplitterTable<SplitterProgramVideoTable>(d)->getElements(d, &l);
        if (l != nullptr) {
            seen.elements = SplitterTable<SplitterListTable>(l)->count(l);
            for (int32_t i = 0; i < seen.elements; ++i) {
                SplitterObject *x = nullptr, *p = nullptr, *q = nullptr;
                SplitterTable<SplitterListTable>(l)->item(l, static_cast<uint32_t>(i), &x);
                SplitterTable<SplitterUnknownTable>(x)->query(x, &kSplitterIidStereo, &p);
                // Only a dependent view answers this query, so whether q is null is itself the
                // result recorded below.
                SplitterTable<SplitterUnknownTable>(x)->query(x, &kSplitterIidDependentView, &q);
                // 99 is not an arrangement used in these tests, so it shows up in the comparison
                // if getArrangement writes nothing.
                uint32_t n = 99;
                SplitterTable<SplitterStereoTable>(p)->getArrangement(p, &n);
                seen.arrangement.push_back(n);
                seen.dependent.push_back(q != nullptr);
                // q is null for a base view and is still passed on, so SplitterRelease has to
                // accept null.
                for (SplitterObject* o : {x, p, q}) SplitterRelease(o);
            }
        }
        // Released from the innermost object outwards, the reverse of how they were obtained. The
        // source and factory follow outside the block because they exist even when no splitter was
        // made.
        for (SplitterObject* o : {l, d, e, c, b}) SplitterRelease(o);
    }
    SplitterRelease(source);
    SplitterRelease(factory);
    return seen;
}

TEST(SplitterObjects, OneElementPerH264StreamAndMvcDependentView) {
    const uint32_t before = splitter::LiveObjects();
    // Types 0x1B, 0x0F and 0x20 are H.264, AAC and the MVC dependent view. The H.264 bytes hold no
    // stereo signalling and PID 0x102 has no packets, so arrangement 3 on both elements follows
    // from the PMT entry alone.
    const Seen seen = Walk(Stream({{0x1B, 0x100, {}}, {0x0F, 0x101, {}}, {0x20, 0x102, {}}}, Join({kSps, kIdr})));
    EXPECT_EQ(seen.programs, 1);
    ASSERT_EQ(seen.elements, 2);  // the AAC stream is not an element
    EXPECT_EQ(seen.arrangement, (std::vector<uint32_t>{3, 3}));
    EXPECT_EQ(seen.dependent, (std::vector<bool>{false, true}));
    EXPECT_EQ(splitter::LiveObjects(), before);
}

TEST(SplitterObjects, FramePackingOfTheBaseStream) {
    const Seen seen = Walk(Stream({{0x1B, 0x100, {}}}, Join({kSps, FramePackingSei(4, 1), kIdr})));
    ASSERT_EQ(seen.elements, 1);
    EXPECT_EQ(seen.arrangement, (std::vector<uint32_t>{2}));
    EXPECT_EQ(seen.dependent, (std::vector<bool>{false}));
}

TEST(SplitterObjects, NotATransportStreamGivesNoSplitter) {
    const uint32_t before = splitter::LiveObjects();
    // The data has no 0x47 sync bytes. Walk then leaves programs at -1, and the live count shows
    // that the source and factory were still released.
    const Seen seen = Walk(Bytes().Text("RIFF").Zeros(2000));
    EXPECT_EQ(seen.programs, -1);
    EXPECT_EQ(splitter::LiveObjects(), before);
}

// The library's walk through the exported factory, over files.
int32_t ZAN_STDCALL LinkedFactory(SplitterObject** out) {
    *out = splitter::CreateFactory();
    return 0;
}
int32_t ZAN_STDCALL NoFactory(SplitterObject** out) {
    *out = nullptr;
    // This is E_FAIL, negative as a signed 32-bit number, which marks failure in the HRESULT
    // convention.
    return static_cast<int32_t>(0x80004005u);
}

// answer is compared only when result is Answered; the other cases leave it empty.
struct WalkCase {
    const char* name;
    Bytes bytes;
    bool stereoSwitch;
    SplitterWalkResult result;
    SplitterAnswer answer;
};

class SplitterWalkPaths : public ::testing::TestWithParam<WalkCase> {};

TEST_P(SplitterWalkPaths, ReleasesEveryObject) {
    const WalkCase& c = GetParam();
    zantest::TempDir dir;
    const std::u16string path = dir.Write("clip.m2ts", c.bytes).u16string();
    const uint32_t before = splitter::LiveObjects();
    // The fields start with values no case expects, so one that the walk fails to write is
    // noticed. With the switch off, for example, arrangement must be set to 0 and not stay 77.
    SplitterAnswer answer{77, false, 77, 77};
    EXPECT_EQ(WalkSplitter(&LinkedFactory, path, c.stereoSwitch, &answer), c.result);
    EXPECT_EQ(splitter::LiveObjects(), before);
    if (c.result != SplitterWalkResult::Answered) return;
    EXPECT_EQ(answer.flag, c.answer.flag);
    EXPECT_EQ(answer.haveValue, c.answer.haveValue);
    EXPECT_EQ(answer.value, c.answer.value);
    EXPECT_EQ(answer.arrangement, c.answer.arrangement);
}

// The PAT points to PID 0x1000 but no packet carries it. The 184-byte payload fills its packet
// completely, so TsPacket writes no adaptation field.
const Bytes kNoPmt = Pat({{1, 0x1000}}).Append(TsPacket(0x100, true, Bytes().Fill(184, 0)));
// Two packets give a sync byte at 0 and again at 188, so this has the shape of a transport stream
// but lacks PID 0. The walk must report Failed here, but NoElement when only the PMT is absent.
const Bytes kNoPat = TsPacket(0x100, true, Bytes().Fill(184, 0)).Append(TsPacket(0x100, false, Bytes().Fill(184, 0)));

// The answers are flag, haveValue, value, arrangement. SideBySide has SEI type 3 with
// interpretation 2 and so gives {1, true, 2, 1}; turning the switch off changes only the last
// number to 0. Plain H.264 is still Answered, with flag 0. A dependent view without its base
// stream counts as NoElement.
INSTANTIATE_TEST_SUITE_P(
    Paths, SplitterWalkPaths,
    ::testing::Values(
        WalkCase{"SideBySide", Stream({{0x1B, 0x100, {}}}, Join({kSps, FramePackingSei(3, 2), kIdr})), true,
                 SplitterWalkResult::Answered, {1, true, 2, 1}},
        WalkCase{"SwitchOffAsksNoArrangement", Stream({{0x1B, 0x100, {}}}, Join({kSps, FramePackingSei(3, 2)})),
                 false, SplitterWalkResult::Answered, {1, true, 2, 0}},
        WalkCase{"Mvc", Stream({{0x1B, 0x100, {}}, {0x20, 0x101, {}}}, Join({kSps, kIdr})), true,
                 SplitterWalkResult::Answered, {1, true, 0, 3}},
        WalkCase{"Plain", Stream({{0x1B, 0x100, {}}}, Join({kSps, kIdr})), true, SplitterWalkResult::Answered,
                 {0, true, 0, 0}},
        WalkCase{"OnlyDependentView", Stream({{0x20, 0x101, {}}}, kIdr), true, SplitterWalkResult::NoElement, {}},
        WalkCase{"NoH264", Stream({{0x02, 0x100, {}}}, kIdr), true, SplitterWalkResult::NoElement, {}},
        WalkCase{"NoPmt", kNoPmt, true, SplitterWalkResult::NoElement, {}},
        WalkCase{"NoPat", kNoPat, true, SplitterWalkResult::Failed, {}},
        WalkCase{"NotTransport", Bytes().Text("....ftyp").Zeros(400), true, SplitterWalkResult::Failed, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitterWalk, MissingFileOrFactoryFails) {
    SplitterAnswer answer;
    EXPECT_EQ(WalkSplitter(&LinkedFactory, u"/nonexistent/folder/a.m2ts", true, &answer), SplitterWalkResult::Failed);
    EXPECT_EQ(WalkSplitter(&NoFactory, u"/nonexistent/folder/a.m2ts", true, &answer), SplitterWalkResult::Failed);
    EXPECT_EQ(WalkSplitter(nullptr, u"/nonexistent/folder/a.m2ts", true, &answer), SplitterWalkResult::Failed);
}

// MpegStreamParser over the real engine, with the splitter linked in, given
// or missing: a missing or failing splitter leaves the ordinary answer.
class SplitterStep : public ::testing::Test {
protected:
    std::u16string Write(const char* name, const Bytes& bytes) { return dir_.Write(name, bytes).u16string(); }
    void SwitchOn() { dir_.Write("ZanMediaInfo3D.ini", Bytes().Text("[ZanMediaInfo]\r\nMpg3D=1\r\n")); }
    // The override is set through a free function and would outlast the fixture. TearDown runs
    // even when an ASSERT has left the test early.
    void TearDown() override { platform::OverrideModuleFolder(u""); }

    zantest::TempDir dir_;
    // Parsers receive a pointer to this member. They are locals of the test body and so are
    // destroyed before the fixture.
    mxpar::EngineFunctions engine_ = mxpar::LinkedEngineFunctions();
};

const Bytes kTopAndBottom = Stream({{0x1B, 0x100, {}}}, Join({kSps, FramePackingSei(4, 1), kIdr}));

TEST_F(SplitterStep, LinkedSplitterWithTheSwitchOn) {
    // The INI goes into the same folder that the override names next; both must be in place before
    // Load for the switch to take effect.
    SwitchOn();
    platform::OverrideModuleFolder(Utf8ToUtf16(dir_.path().string()));
    // The upper-case extension also checks that the match ignores case.
    const std::u16string path = Write("clip.MTS", kTopAndBottom);
    MpegStreamParser parser(path.c_str(), &engine_);
    parser.SetSplitterFactory(&LinkedFactory);
    ASSERT_EQ(parser.Load(), ZAN_OK);
    EXPECT_EQ(parser.ReportedType(), MediaStereoMpegStream);
    EXPECT_EQ(zantest::AttrU32(parser, KeyStereoLayout), 18u);
    EXPECT_EQ(zantest::AttrU32(parser, KeySplitterFlag), 1u);
    // This is the interpretation number, the 1 in FramePackingSei(4, 1).
    EXPECT_EQ(zantest::AttrU32(parser, KeySplitterValue), 1u);
}

TEST_F(SplitterStep, MissingOrFailingSplitterLeavesTheStreams) {
    SwitchOn();
    // The folder holds the INI but no Mx_Engine: the component is missing.
    platform::OverrideModuleFolder(Utf8ToUtf16(dir_.path().string()));
    const std::u16string path = Write("clip.m2ts", kTopAndBottom);
    // The cast gives both list entries one type; a bare nullptr beside a function pointer would
    // not compile in this loop.
    for (CreateSplitterFactoryFn create : {static_cast<CreateSplitterFactoryFn>(nullptr), &NoFactory}) {
        MpegStreamParser parser(path.c_str(), &engine_);
        parser.SetSplitterFactory(create);
        ASSERT_EQ(parser.Load(), ZAN_OK);
        EXPECT_EQ(parser.ReportedType(), MediaMpegStream);
        uint32_t count = 0;
        parser.GetStreamCount(&count);
        EXPECT_EQ(count, 1u);
        // The attribute must be absent altogether, not present with value 0.
        EXPECT_FALSE(zantest::HasAttr(parser, KeySplitterFlag));
    }
}

TEST_F(SplitterStep, OnlyM2tsAndMtsAskTheSplitter) {
    SwitchOn();
    platform::OverrideModuleFolder(Utf8ToUtf16(dir_.path().string()));
    // Content, switch and factory equal those of the .MTS test, so the different outcome can come
    // only from the extension.
    const std::u16string path = Write("clip.ts", kTopAndBottom);
    MpegStreamParser parser(path.c_str(), &engine_);
    parser.SetSplitterFactory(&LinkedFactory);
    ASSERT_EQ(parser.Load(), ZAN_OK);
    EXPECT_EQ(parser.ReportedType(), MediaMpegStream);
    EXPECT_FALSE(zantest::HasAttr(parser, KeySplitterFlag));
}

// The component itself, loaded from the output folder.
TEST_F(SplitterStep, ComponentFromTheLibraryFolder) {
    platform::OverrideModuleFolder(Utf8ToUtf16(ZAN_OUTPUT_DIR));
    const std::u16string path = Write("clip.m2ts", kTopAndBottom);
    MpegStreamParser parser(path.c_str(), &engine_);
    // The step is called directly, without Load and without SetSplitterFactory, so the factory has
    // to come from the component in the module folder.
    ASSERT_EQ(parser.RunSplitterStep(), true);
    EXPECT_EQ(zantest::AttrU32(parser, KeySplitterFlag), 1u);
    // Load has not run, so no type was set before, and with the switch off the step records its
    // flag without setting one.
    EXPECT_EQ(parser.ReportedType(), 0u);  // switch off: the code stays
}

}  // namespace
