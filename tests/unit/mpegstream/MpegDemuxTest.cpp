// The transport and program stream demuxers of the MPEG stream engine, on
// streams built in code, and the engine's answers for hostile input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

#include "EngineInput.h"
#include "MpegEngine.h"
#include "common/Paths.h"
#include "unit/mpegstream/MpegTestStreams.h"

using namespace zan::mxpar;
using namespace zantest::mpeg;
using zantest::Bits;
using zantest::Bytes;

namespace {

constexpr uint64_t kSecond = 90000;

Bytes Mpeg2Sequence(uint32_t w, uint32_t h) {
    return Bytes()
        .BE32(0x000001B3)
        .Append(Bits().Put(12, w).Put(12, h).Put(4, 2).Put(4, 3).Put(18, 2500).Put(1, 1).Put(10, 112).Put(3, 0).Done(false))
        .BE32(0x000001B5)
        .Append(Bits().Put(4, 1).Put(8, 0x48).Put(1, 1).Put(2, 1).Put(4, 0).Put(12, 0).Put(1, 1).Put(8, 0).Put(8, 0).Done(false))
        .BE32(0x00000100)
        .Zeros(16);
}

Bytes Mp2Frames(int n) {
    Bytes b;
    for (int i = 0; i < n; ++i) b.BE32(0xFFFD44C0).Zeros(188);
    return b;
}

std::unique_ptr<MpegEngine> Open(const Bytes& file) {
    MemoryInput input(file.data(), file.size());
    return MpegEngine::Open(input);
}

// One program: MPEG-2 video on 0x100 (PCR there too), MP2 audio on 0x101;
// the video PES starts 170 filler bytes in, so its sequence header
// crosses into the second packet.
Bytes SimpleTs(uint64_t start = kSecond, uint64_t span = 2 * kSecond) {
    Bytes ts;
    ts.Append(Pat({{1, 0x1000}}));
    ts.Append(Pmt(0x1000, 1, 0x100, {{0x02, 0x100, {}}, {0x03, 0x101, {}}}));
    ts.Append(TsPes(0x100, Pes(0xE0, Bytes().Zeros(170).Append(Mpeg2Sequence(720, 576)), true, start, false), true, start));
    ts.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(2), true, start)));
    ts.Append(TsPes(0x100, Pes(0xE0, Bytes().BE32(0x00000100).Zeros(100), true, start + span - 3600, false), true,
                    start + span));
    ts.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(1), true, start + span - 2160)));
    return ts;
}

class PacketSizes : public ::testing::TestWithParam<uint32_t> {};

TEST_P(PacketSizes, ProgramStreamsAndDuration) {
    const Bytes ts = GetParam() == 188 ? SimpleTs() : Repacket(SimpleTs(), GetParam());
    auto engine = Open(ts);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->ProgramCount(), 1u);
    ASSERT_EQ(engine->VideoCount(0), 1u);
    ASSERT_EQ(engine->AudioCount(0), 1u);
    const VideoProperties& v = engine->Video(0, 0)->Video();
    EXPECT_EQ(v.width, 720u);
    EXPECT_EQ(v.height, 576u);
    EXPECT_DOUBLE_EQ(v.frameRate, 25.0);
    EXPECT_EQ(v.bitRate, 1000000u);
    const AudioProperties& a = engine->Audio(0, 0)->Audio();
    EXPECT_EQ(a.sampleRate, 48000u);
    EXPECT_EQ(a.bitRate, 64000u);
    // Last audio frame: 2160 ticks before the end, 1152 samples (2160 ticks) long.
    EXPECT_EQ(engine->Duration100ns(), 20000000u);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PacketSizes, ::testing::Values(188u, 192u, 204u, 208u));

TEST(TransportStream, ProgramsInPatOrderStreamsInPmtOrder) {
    Bytes ts;
    ts.Append(Pat({{7, 0x1100}, {3, 0x1000}}));
    ts.Append(Pmt(0x1000, 3, 0x200, {{0x03, 0x201, {}}, {0x02, 0x200, {}}}));
    ts.Append(Pmt(0x1100, 7, 0x100, {{0x02, 0x100, {}}, {0x81, 0x102, {}}, {0x03, 0x101, {}}}));
    ts.Append(TsPes(0x100, Pes(0xE0, Mpeg2Sequence(352, 288), true, kSecond, false)));
    ts.Append(TsPes(0x200, Pes(0xE0, Mpeg2Sequence(720, 480), true, kSecond, false)));
    ts.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(2), true, kSecond)));
    auto engine = Open(ts);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->ProgramCount(), 2u);
    EXPECT_EQ(engine->Video(0, 0)->Video().width, 352u);  // program 7 first, as the PAT lists it
    EXPECT_EQ(engine->Video(1, 0)->Video().width, 720u);
    ASSERT_EQ(engine->AudioCount(0), 2u);
    EXPECT_EQ(engine->Audio(0, 0)->Id(), 0x102u);  // AC-3 before MP2, as the PMT lists them
    EXPECT_EQ(engine->Audio(0, 1)->Id(), 0x101u);
    EXPECT_EQ(engine->Audio(1, 0)->Id(), 0x201u);
    EXPECT_EQ(engine->Video(5, 0), nullptr);
    EXPECT_EQ(engine->Audio(0, -1), nullptr);
}

TEST(TransportStream, PrivateStreamDescriptorsNameTheCodec) {
    Bytes ts;
    ts.Append(Pat({{1, 0x1000}}));
    ts.Append(Pmt(0x1000, 1, 0x1FFF,
                  {{0x06, 0x101, Bytes().U8(0x6A).U8(1).U8(0)},
                   {0x06, 0x102, Bytes().U8(0x05).U8(4).Text("DTS1")},
                   {0x06, 0x103, Bytes().U8(0x59).U8(0)}}));  // subtitles: not reported
    auto engine = Open(ts);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->AudioCount(0), 2u);
    EXPECT_EQ(engine->Audio(0, 0)->Codec(), EsCodec::Ac3);
    EXPECT_EQ(engine->Audio(0, 1)->Codec(), EsCodec::Dts);
}

TEST(TransportStream, TimeStampsAcrossTheWrap) {
    const uint64_t start = (uint64_t{1} << 33) - kSecond / 2;
    auto engine = Open(SimpleTs(start));
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Duration100ns(), 20000000u);
}

TEST(TransportStream, BackwardTimeStampsGiveNoHugeDuration) {
    Bytes ts;
    ts.Append(Pat({{1, 0x1000}}));
    ts.Append(Pmt(0x1000, 1, 0x101, {{0x03, 0x101, {}}}));
    ts.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(1), true, 10 * kSecond), true, 10 * kSecond));
    ts.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(1), true, 4 * kSecond), true, 4 * kSecond));
    auto engine = Open(ts);
    ASSERT_NE(engine, nullptr);
    EXPECT_LE(engine->Duration100ns(), 70000000u);  // 6 s between the stamps, not a wrap of 26 hours
}

// Hostile transport streams: each must give a clear answer (a handle with
// what could be read, or none) and no read outside the bytes.
struct HostileCase {
    const char* name;
    Bytes (*make)();
    bool expectHandle;
};

Bytes OnlySyncBytes() { return Bytes().Fill(188 * 20, 0x47); }
Bytes AdaptationTooLong() {
    Bytes ts = SimpleTs();
    ts[4] = 200;  // PAT packet: adaptation field longer than the packet
    return ts;
}
Bytes PmtSectionPastPacket() {
    Bytes ts;
    ts.Append(Pat({{1, 0x1000}}));
    Bytes pmt = Pmt(0x1000, 1, 0x100, {{0x02, 0x100, {}}});
    // Section length 1021 in a single packet: the rest never comes.
    const size_t sectionStart = 4 + 1 + pmt[4] + 1 + 1;  // header, adaptation, pointer field, table id
    pmt[sectionStart] = 0xB3;
    pmt[sectionStart + 1] = 0xFD;
    ts.Append(pmt);
    ts.Append(TsPes(0x100, Pes(0xE0, Mpeg2Sequence(720, 576))));
    return ts;
}
Bytes ZeroPrograms() { return Bytes().Append(Pat({})).Append(TsPes(0x100, Pes(0xE0, Mpeg2Sequence(720, 576)))); }
Bytes PatNamesItselfAsPmt() {
    return Bytes().Append(Pat({{1, 0x0000}, {2, 0x1FFF}})).Append(TsPes(0x100, Pes(0xE0, Mpeg2Sequence(720, 576))));
}
Bytes ManyPrograms() {
    std::vector<PatEntry> entries;
    for (uint16_t i = 1; i <= 250; ++i) entries.push_back({i, static_cast<uint16_t>(0x20 + i)});
    Bytes body;
    for (const PatEntry& e : entries) body.BE16(e.program).BE16(static_cast<uint16_t>(0xE000 | e.pmtPid));
    // Over three packets: the section is gathered across them.
    const Bytes section = Section(0x00, 1, body);
    Bytes ts;
    for (size_t at = 0, k = 0; at < section.size(); at += 184, ++k) {
        Bytes chunk;
        for (size_t i = at; i < std::min(section.size(), at + 184); ++i) chunk.U8(section.vec()[i]);
        ts.Append(TsPacket(0, at == 0, chunk, false, 0, static_cast<uint8_t>(k)));
    }
    return ts.Append(Pmt(0x21, 1, 0x1F00, {{0x02, 0x1F00, {}}})).Append(TsPes(0x1F00, Pes(0xE0, Mpeg2Sequence(64, 48))));
}
Bytes PesLengthPastEnd() {
    Bytes pes = Pes(0xE0, Mpeg2Sequence(720, 576));
    pes[4] = 0xFF;
    pes[5] = 0xFF;
    Bytes ts;
    ts.Append(Pat({{1, 0x1000}})).Append(Pmt(0x1000, 1, 0x100, {{0x02, 0x100, {}}})).Append(TsPes(0x100, pes));
    return ts;
}
Bytes CutInsidePacket() {
    Bytes ts = SimpleTs();
    Bytes cut;
    for (size_t i = 0; i + 100 < ts.size(); ++i) cut.U8(ts.vec()[i]);
    return cut;
}

class HostileTs : public ::testing::TestWithParam<HostileCase> {};

TEST_P(HostileTs, ClearAnswer) {
    const Bytes file = GetParam().make();
    auto engine = Open(file);
    EXPECT_EQ(engine != nullptr, GetParam().expectHandle);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileTs,
    ::testing::Values(HostileCase{"OnlySyncBytes", &OnlySyncBytes, false},
                      HostileCase{"AdaptationTooLong", &AdaptationTooLong, false},
                      HostileCase{"PmtSectionPastPacket", &PmtSectionPastPacket, false},
                      HostileCase{"ZeroPrograms", &ZeroPrograms, false},
                      HostileCase{"PatNamesItselfAsPmt", &PatNamesItselfAsPmt, false},
                      HostileCase{"ManyPrograms", &ManyPrograms, true},
                      HostileCase{"PesLengthPastEnd", &PesLengthPastEnd, true},
                      HostileCase{"CutInsidePacket", &CutInsidePacket, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TransportStream, ManyProgramsAreKeptInOrder) {
    const Bytes file = ManyPrograms();
    auto engine = Open(file);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->ProgramCount(), 250u);
    EXPECT_EQ(engine->VideoCount(0), 1u);
    EXPECT_EQ(engine->VideoCount(249), 0u);
}

// A DVD-style program stream: MPEG-2 video, AC-3 and LPCM in private
// stream 1, MPEG audio.
Bytes DvdProgramStream(uint64_t scrEnd) {
    Bytes ps;
    ps.Append(Pack(0)).Append(Pes(0xE0, Mpeg2Sequence(720, 576), true, 18000));
    ps.Append(Pack(900)).Append(Pes(0xBD, Bytes().U8(0x80).U8(1).BE16(1).BE16(0x0B77).BE16(0).U8(0x1C).U8(0x40).U8(0x43).Zeros(16), true, 18000));
    ps.Append(Pack(1800)).Append(Pes(0xBD, Bytes().U8(0xA0).U8(1).BE16(4).U8(0).U8(0x01).U8(0x80).Zeros(64), true, 18000));
    ps.Append(Pack(2700)).Append(Pes(0xC0, Mp2Frames(2), true, 18000));
    ps.Append(Pack(3600)).Append(Pes(0xBD, Bytes().U8(0x20).Zeros(32), true, 18000));  // a sub-picture: not reported
    ps.Append(Pack(scrEnd)).Append(Pes(0xE0, Bytes().BE32(0x00000100).Zeros(16), true, 18000 + 2 * kSecond - 3600));
    return ps;
}

TEST(ProgramStream, DvdSubStreamsAndDuration) {
    auto engine = Open(DvdProgramStream(2 * kSecond));
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->ProgramCount(), 1u);
    ASSERT_EQ(engine->VideoCount(0), 1u);
    ASSERT_EQ(engine->AudioCount(0), 3u);
    EXPECT_EQ(engine->Video(0, 0)->Video().width, 720u);
    EXPECT_EQ(engine->Audio(0, 0)->Codec(), EsCodec::Ac3);
    EXPECT_EQ(engine->Audio(0, 0)->Audio().channels, 2u);
    EXPECT_EQ(engine->Audio(0, 1)->Codec(), EsCodec::DvdLpcm);
    EXPECT_EQ(engine->Audio(0, 1)->Audio().channels, 2u);
    EXPECT_EQ(engine->Audio(0, 1)->Audio().sampleRate, 48000u);
    EXPECT_EQ(engine->Audio(0, 2)->Codec(), EsCodec::MpegAudio);
    // Video time stamps from 0.2 s to the end of the last picture at 2.2 s.
    EXPECT_EQ(engine->Duration100ns(), 20000000u);
}

TEST(ProgramStream, NoVideoIsAudioOnly) {
    Bytes ps;
    ps.Append(Pack(0)).Append(Pes(0xC0, Mp2Frames(3)));
    auto engine = Open(ps);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->VideoCount(0), 0u);
    EXPECT_EQ(engine->AudioCount(0), 1u);
}

TEST(ElementaryStream, MpegVideoWithoutSystemLayer) {
    Bytes es = Mpeg2Sequence(320, 240);
    for (int i = 0; i < 49; ++i) es.BE32(0x00000100).Zeros(20);
    auto engine = Open(es);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Video(0, 0)->Video().width, 320u);
    EXPECT_EQ(engine->Duration100ns(), 20000000u);  // 50 pictures at 25 per second
}

// MPEG audio without a system layer needs a frame at offset 0 confirmed by
// the next. An ADTS AAC header has the same 12 sync bits (with layer 00);
// MPEG audio frames found further on must not make it an MPEG audio file.
TEST(ElementaryStream, MpegAudioOnlyFromAFrameAtTheStart) {
    auto engine = Open(Mp2Frames(3));
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(engine->AudioCount(0), 1u);
    EXPECT_EQ(engine->Audio(0, 0)->Audio().sampleRate, 48000u);

    const Bytes adtsHeader = Bytes().U8(0xFF).U8(0xF1).U8(0x50).U8(0x80).U8(0x18).U8(0x1F).U8(0xFC);
    EXPECT_EQ(Open(Bytes().Append(adtsHeader).Zeros(185).Append(Mp2Frames(3))), nullptr);
    // A good header whose successor is not a frame.
    EXPECT_EQ(Open(Bytes().Append(Mp2Frames(1)).Zeros(400)), nullptr);
}

TEST(Engine, RandomBytesGiveNoHandle) {
    Bytes noise;
    uint32_t x = 12345;
    for (int i = 0; i < 50000; ++i) {
        x = x * 1103515245 + 12345;
        noise.U8(static_cast<uint8_t>(x >> 24));
    }
    EXPECT_EQ(Open(noise), nullptr);
    EXPECT_EQ(Open(Bytes().Zeros(4)), nullptr);
}

// A 2 GiB sparse file: a real head and zeros to the end. The engine reads
// its head and tail once each, a few MiB in all.
TEST(Engine, LargeFileReadsOnlyHeadAndTail) {
    zantest::TempDir dir;
    const auto path = dir.WriteSparse("big.ts", SimpleTs().vec(), uint64_t{2} << 30);
    ASSERT_FALSE(path.empty()) << "no sparse file";
    const std::u16string u16 = path.u16string();
    const std::basic_string<zan_char> name(u16.begin(), u16.end());
    auto input = OpenFileInput(name.c_str());
    ASSERT_NE(input, nullptr);
    auto engine = MpegEngine::Open(*input);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Video(0, 0)->Video().width, 720u);
    EXPECT_LE(input->Reads(), 4u);
    EXPECT_LE(input->BytesRead(), uint64_t{MpegEngine::kHeadBytes} + MpegEngine::kTailBytes);
    EXPECT_EQ(engine->Duration100ns(), 0u);  // no time stamps at the tail
}

// The same packets at the head and at the end of 64 MiB of zeros: the
// tail is found past the zeros, and the head's and tail's stamps give the
// duration.
TEST(Engine, TailPacketsAfterZerosGiveTheDuration) {
    zantest::TempDir dir;
    Bytes tail;
    tail.Append(TsPes(0x100, Pes(0xE0, Bytes().BE32(0x00000100).Zeros(100), true, 11 * kSecond - 3600, false), true,
                      11 * kSecond));
    tail.Append(TsPes(0x101, Pes(0xC0, Mp2Frames(1), true, 11 * kSecond - 2160)));
    const uint64_t size = uint64_t{64} << 20;
    const auto path = dir.WriteSparse("gap.ts", size, {{0, SimpleTs().vec()}, {size - tail.size(), tail.vec()}});
    ASSERT_FALSE(path.empty()) << "no sparse file";
    const std::u16string u16 = path.u16string();
    const std::basic_string<zan_char> name(u16.begin(), u16.end());
    auto input = OpenFileInput(name.c_str());
    ASSERT_NE(input, nullptr);
    auto engine = MpegEngine::Open(*input);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Duration100ns(), 100000000u);  // 1 s to 11 s
}

// The engine reads a caller's reader as it reads the file: the same
// answers from the same reads.
TEST(EngineInput, CallersReaderReadsAsTheFileDoes) {
    const auto path = zantest::MediaFile("mpegstream/h264_aac.ts");
    const std::u16string u16 = path.u16string();
    const std::basic_string<zan_char> name(u16.begin(), u16.end());
    auto file = OpenFileInput(name.c_str());
    ASSERT_NE(file, nullptr);
    auto fromFile = MpegEngine::Open(*file);
    ASSERT_NE(fromFile, nullptr);

    std::ifstream stream(path, std::ios::binary);
    EngineReader reader;
    reader.context = &stream;
    reader.size = std::filesystem::file_size(path);
    reader.readAt = [](void* context, uint64_t offset, uint8_t* buffer, uint32_t count) -> uint32_t {
        auto& in = *static_cast<std::ifstream*>(context);
        in.clear();
        in.seekg(static_cast<std::streamoff>(offset));
        in.read(reinterpret_cast<char*>(buffer), count);
        return static_cast<uint32_t>(in.gcount());
    };
    ReaderInput input(reader);
    auto fromReader = MpegEngine::Open(input);
    ASSERT_NE(fromReader, nullptr);
    EXPECT_EQ(fromReader->Duration100ns(), fromFile->Duration100ns());
    EXPECT_EQ(fromReader->Video(0, 0)->Video().width, 160u);
    EXPECT_EQ(fromReader->Video(0, 0)->Video().height, fromFile->Video(0, 0)->Video().height);
    EXPECT_EQ(input.Reads(), file->Reads());
    EXPECT_EQ(input.BytesRead(), file->BytesRead());
}

// The engine opens files as the library does: only regular files (a FIFO
// would block the open until a writer came), and on Windows sharing
// deletion too, so that a file another program may rename or delete is
// still read.
TEST(EngineInput, OpensFilesAsTheLibraryDoes) {
    zantest::TempDir dir;
#ifdef _WIN32
    const auto path = dir.Copy(zantest::MediaFile("mpegstream/h264_aac.ts"), "recording.ts");
    const std::wstring wide = path.wstring();
    HANDLE other = ::CreateFileW(wide.c_str(), GENERIC_READ | DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING, 0,
                                 nullptr);
    ASSERT_NE(other, INVALID_HANDLE_VALUE);
    EXPECT_NE(OpenFileInput(reinterpret_cast<const zan_char*>(wide.c_str())), nullptr);
    ::CloseHandle(other);
#else
    const std::filesystem::path fifo = dir / "pipe.ts";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::u16string u16 = fifo.u16string();
    const std::basic_string<zan_char> name(u16.begin(), u16.end());
    EXPECT_EQ(OpenFileInput(name.c_str()), nullptr);
#endif
    const std::u16string folder = dir.path().u16string();
    const std::basic_string<zan_char> folderName(folder.begin(), folder.end());
    EXPECT_EQ(OpenFileInput(folderName.c_str()), nullptr);
}

}  // namespace
