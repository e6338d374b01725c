// AVI parser: chunk walk, stream formats, DV streams, INFO tags, the video
// classification and movie-data scan, stereo AVI, the RIFF WAVE branch, the
// AVI/WAV detector, and real files made with ffmpeg (tests/media/avi).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "api/Fallback.h"
#include "api/MediaInfoRequest.h"
#include "io/FileSource.h"
#include "io/MemorySource.h"
#include "io/Readers.h"
#include "io/SourceHandle.h"
#include "parsers/avi/AviParser.h"
#include "platform/Platform.h"
#include "platform/Text.h"
#include "unit/elementary/ElementaryTestSupport.h"

namespace zan {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// ---- byte builder ---------------------------------------------------------

// Fixture parts are written with the shared builder and passed around as
// plain bytes.
using Builder = zantest::Bytes;

// A chunk with its pad byte; `size` replaces the size field when given.
Bytes Chunk(std::string_view id, const Bytes& data, std::optional<uint32_t> size = {}) {
    // The pad byte follows the real data length, not the claimed size. A false size therefore
    // changes the size field alone, and the chunks after it stay where a correct file has them.
    if (size) return Builder().Text(id).LE32(*size).Append(data).Zeros(data.size() & 1);
    // Here the builder fills in the size and the padding when the chunk is closed.
    return Builder().OpenChunk(id).Append(data).Close();
}

// The parts are joined without padding, since each chunk already carries its own.
Bytes Concat(std::initializer_list<Bytes> parts) {
    Builder b;
    for (const Bytes& p : parts) b.Append(p);
    return b;
}

// The four type characters belong to the list's payload: a list with one 64-byte chunk has size 4
// + 64 = 68.
Bytes List(std::string_view type, std::initializer_list<Bytes> children, std::optional<uint32_t> size = {}) {
    return Chunk("LIST", Builder().Text(type).Append(Concat(children)), size);
}

// Built like a list but with the id "RIFF". A given size replaces the computed one, which the
// tests use for a header that understates its content.
Bytes Riff(std::string_view form, std::initializer_list<Bytes> children, std::optional<uint32_t> size = {}) {
    return Chunk("RIFF", Builder().Text(form).Append(Concat(children)), size);
}

// 4 + 12 + 4 + 36 = 56 bytes, the full main header. The two arguments give frame duration and
// frame count; 0 for the first means that the main header offers no frame rate.
Bytes Avih(uint32_t microSecPerFrame, uint32_t totalFrames) {
    return Chunk("avih", Builder().LE32(microSecPerFrame).Zeros(12).LE32(totalFrames).Zeros(56 - 20));
}

// The defaults describe one second of video, 25 frames at 25 a second, so a test that leaves them
// alone expects 1000 ms.
struct StrhFields {
    const char* type = "vids";
    // Exactly four characters are taken from type and handler. The zeros are written out because a
    // shorter literal would be read past its end.
    const char* handler = "\0\0\0\0";
    uint32_t scale = 1;
    // The frame rate is rate / scale: 30000 / 1001 is about 29.97.
    uint32_t rate = 25;
    uint32_t length = 25;
    // Right and bottom edge of the frame rectangle. The parser takes the picture size from them
    // when the compression code holds a 0xFF byte.
    uint16_t right = 0;
    uint16_t bottom = 0;
};

// Scale lands at offset 20, rate at 24, length at 32 and the two edges at 52 and 54, for 56 bytes
// in all. The subtractions in the Zeros calls are these offsets, so a field cannot be added
// without adjusting the gap after it.
Bytes StrhData(const StrhFields& f) {
    return Builder()
        .Text(f.type, 4)
        .Text(f.handler, 4)
        .Zeros(20 - 8)
        .LE32(f.scale)
        .LE32(f.rate)
        .LE32(0)
        .LE32(f.length)
        .Zeros(52 - 36)
        .LE16(f.right)
        .LE16(f.bottom);
}
// Split from StrhData so that a test can shorten the header before it becomes a chunk.
Bytes Strh(const StrhFields& f) {
    return Chunk("strh", StrhData(f));
}

// 20 bytes of fields and 20 zeros make the 40 bytes that the first field states. The compression
// text needs four readable characters, also when it stands for a number such as 0 or 1.
Bytes BitmapHeader(int32_t width, int32_t height, uint16_t bits, const char* compression) {
    return Builder()
        .LE32(40)
        .LE32(static_cast<uint32_t>(width))
        .LE32(static_cast<uint32_t>(height))
        .LE16(1)
        .LE16(bits)
        .Text(compression, 4)
        .Zeros(40 - 20);
}

// 16 bytes, ending with the bits per sample. The count of extra bytes is left out, and the test
// that needs it appends it.
Bytes WaveFormat(uint16_t tag, uint16_t channels, uint32_t rate, uint32_t avg, uint16_t align, uint16_t bits) {
    return Builder().LE16(tag).LE16(channels).LE32(rate).LE32(avg).LE16(align).LE16(bits);
}

// The stream header must come before the format: its type tells the parser how to read the "strf"
// chunk that follows.
Bytes VideoStrl(const StrhFields& h, int32_t width, int32_t height, const char* compression, uint16_t bits = 24) {
    return List("strl", {Strh(h), Chunk("strf", BitmapHeader(width, height, bits, compression))});
}

// The stream header keeps the video defaults for rate and length. They play no part, as the tests
// expect an audio duration estimated from the file size and the byte rate.
Bytes AudioStrl(const Bytes& waveFormat) {
    StrhFields h;
    h.type = "auds";
    return List("strl", {Strh(h), Chunk("strf", waveFormat)});
}

// Only two bytes of the 32-byte DV block vary. In the tests 0x50 in byte 0 means that audio is
// present and 0xC0 that there is none; byte 3 selects the sample rate.
Bytes DvInfo(uint8_t aaux0, uint8_t aaux3) {
    Bytes b(32, 0);
    b[0] = aaux0;
    b[3] = aaux3;
    return b;
}

// ---- loading ----------------------------------------------------------------

using Loaded = zantest::Loaded<AviParser>;
using zantest::LibraryFolder;
using zantest::TempDir;
using zantest::WriteFile;

// One video stream (25 fps, 250 frames) and one PCM stream (8 kHz, 8-bit mono).
Bytes VideoAndAudioAvi(const Bytes& movieData = Bytes(16, 0)) {
    // 250 frames at 25 a second last 10000 ms, the figure against which the bit rate tests divide
    // the file size.
    StrhFields v;
    v.length = 250;
    return Riff("AVI ", {List("hdrl", {Avih(40000, 250), VideoStrl(v, 320, 240, "XVID"),
                                       AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))}),
                         List("movi", {Chunk("00dc", movieData)})});
}

// ---- the chunk walk and the streams -----------------------------------------

TEST(AviParser, VideoAndAudioStreamsInListOrder) {
    // The large payload lifts the overall bit rate above the 64000 of the audio stream, so that
    // something is left for the video.
    const Bytes file = VideoAndAudioAvi(Bytes(100000, 0));
    const Loaded avi = zantest::Load<AviParser>(file);
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyMediaType), MediaAvi);
    EXPECT_EQ(avi.Duration(), 10000u);
    // The duration must agree in three places: the interface call, the parser's own getter and the
    // attribute.
    EXPECT_EQ(avi->GetDurationMs(), 10000u);
    EXPECT_EQ(avi.U32(KeyDuration), 10000u);
    EXPECT_EQ(avi.Type(KeyVideoDuration), uint32_t{ZAN_ATTR_U32});
    EXPECT_EQ(avi.U32(KeyVideoDuration), 10000u);
    // NAN compares unequal to everything, itself included, so a missing frame rate fails here
    // instead of passing by accident.
    EXPECT_DOUBLE_EQ(avi.Double(KeyFrameRate).value_or(NAN), 25.0);
    EXPECT_EQ(avi.U32(KeyFrameCount), 250u);
    EXPECT_EQ(avi.U16(KeyWidth), 320);
    EXPECT_EQ(avi.U16(KeyHeight), 240);
    EXPECT_EQ(avi.U16(KeyBitCount), 24);
    EXPECT_EQ(avi.U32(KeyHasVideo), 1u);
    EXPECT_EQ(avi.U32(KeyHasAudio), 1u);
    EXPECT_EQ(avi.U32(KeySeekable), 1u);
    EXPECT_EQ(avi.Text16(KeyAudioCodecName), u"PCM");
    EXPECT_EQ(avi.U32(KeyAudioBitRate), 64000u);

    ASSERT_EQ(avi.StreamCount(), 2u);
    const ZanStreamInfo video = avi.Stream(0);
    // Format(i) and Stream(i) describe the same stream in two records, so the tests read them in
    // pairs. The codec id is in the format, the codec name in the stream info.
    const ZanStreamFormat videoFormat = avi.Format(0);
    EXPECT_EQ(video.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(videoFormat.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(zantest::CodecName(video), "XviD");
    EXPECT_EQ(videoFormat.codecId, 0x10018u);
    EXPECT_EQ(video.format.video.width, 320u);
    EXPECT_EQ(videoFormat.format.video.height, 240u);
    EXPECT_DOUBLE_EQ(videoFormat.format.video.frameRate, 25.0);

    const ZanStreamInfo audio = avi.Stream(1);
    const ZanStreamFormat audioFormat = avi.Format(1);
    EXPECT_EQ(audio.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(zantest::CodecName(audio), "PCM");
    EXPECT_EQ(audioFormat.codecId, 0x100001u);
    EXPECT_EQ(audio.format.audio.samplesPerSec, 8000u);
    EXPECT_EQ(audioFormat.format.audio.bitRate, 64000u);

    // Overall rate of the file less the audio rate, in both video records.
    const uint32_t total = static_cast<uint32_t>(file.size() * 1000 / 10000) * 8;
    // The file has 100332 bytes: 100332 * 1000 / 10000 = 10033 bytes a second, times 8 = 80264,
    // which leaves 16264 for the video. Without this check the unsigned subtraction below could
    // wrap in the test itself.
    ASSERT_GT(total, 64000u);
    EXPECT_EQ(avi.U32(KeyVideoBitRate), total - 64000);
    EXPECT_EQ(video.format.video.bitRate, total - 64000);
    EXPECT_EQ(videoFormat.format.video.bitRate, total - 64000);
    // The audio stream info keeps bit rate 0; only the format record carries the 64000.
    EXPECT_EQ(audio.format.audio.bitRate, 0u);
}

TEST(AviParser, AudioRateAboveTheOverallRateGivesZeroVideoRate) {
    // 10 s of video in a file of a few hundred bytes: the overall rate is
    // below the 64 kbit/s of the audio stream.
    const Loaded avi = zantest::Load<AviParser>(VideoAndAudioAvi());
    // 348 bytes over 10 seconds come to 34 * 8 = 272 bits a second. Taking 64000 from that in
    // unsigned arithmetic would wrap to a huge number, so the result is held at 0.
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyVideoBitRate), 0u);
    EXPECT_EQ(avi.Stream(0).format.video.bitRate, 0u);
}

TEST(AviParser, AudioOnlyTakesTheLongestAudioEstimate) {
    // The main header has no frame duration and no frames, and no video stream follows, so the
    // audio estimates are the only source of a duration.
    const Bytes file = Riff("AVI ", {List("hdrl", {Avih(0, 0), AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8)),
                                                   AudioStrl(WaveFormat(0x55, 1, 22050, 4000, 1, 0))})});
    const Loaded avi = zantest::Load<AviParser>(file);
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyMediaType), MediaAvi);
    // 288 bytes at 4000 bytes a second give 72 ms, against 36 ms for the first stream at 8000. The
    // lower byte rate wins because it makes the longer estimate.
    const uint32_t expected = static_cast<uint32_t>(file.size() * 1000 / 4000);
    EXPECT_EQ(avi.Duration(), expected);
    EXPECT_EQ(avi.U32(KeyAudioDuration), expected);
    // The video duration is present with value 0, whereas the video bit rate below is not set at
    // all.
    EXPECT_EQ(avi.U32(KeyVideoDuration), 0u);
    EXPECT_FALSE(avi.Has(KeyVideoBitRate));
    EXPECT_EQ(avi.U32(KeyHasVideo), 0u);
    // The stream-level keys describe the last audio stream.
    EXPECT_EQ(avi.Text16(KeyAudioCodecName), u"MPEG Layer-3");
    EXPECT_EQ(avi.U32(KeyAudioBitRate), 32000u);
    ASSERT_EQ(avi.StreamCount(), 2u);
    EXPECT_EQ(avi.Format(1).codecId, 0x100007u);
}

TEST(AviParser, FailsWithoutStreamsOrOnOtherForms) {
    // A correct AVI form with a main header is not enough: at least one stream has to be found.
    EXPECT_EQ(zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {Avih(40000, 0)})})).result, ZAN_E_FAIL);
    // The AVI parser also accepts the form "WAVE", so another form holding a format chunk has to
    // be refused by its form type alone.
    EXPECT_EQ(zantest::Load<AviParser>(Riff("CDXA", {Chunk("fmt ", Bytes(16, 0))})).result, ZAN_E_FAIL);
    EXPECT_EQ(zantest::Load<AviParser>(Bytes{'R', 'I', 'F'}).result, ZAN_E_FAIL);
    EXPECT_EQ(zantest::Load<AviParser>(Bytes{}).result, ZAN_E_FAIL);
    // Twelve bytes, enough for id, size and form, so it is the id "RIFX" that causes the failure
    // and not the length.
    const Loaded failed = zantest::Load<AviParser>(Bytes{'R', 'I', 'F', 'X', 0, 0, 0, 0, 'A', 'V', 'I', ' '});
    EXPECT_EQ(failed.result, ZAN_E_FAIL);
    EXPECT_EQ(failed.U32(KeyMediaType), 0u);
    // The video class is set even when loading fails; 3 is also the value of codes without a class
    // of their own.
    EXPECT_EQ(failed.U32(KeyVideoClass), 3u);
}

TEST(AviParser, CompressionWithFFByteUsesTheStreamHeader) {
    StrhFields h;
    // Handler and edges hold usable values that differ from the bitmap header, so the results show
    // which of the two was read.
    h.handler = "DIVX";
    h.right = 352;
    h.bottom = 288;
    // An array rather than a string, with the byte 0xFF first and a closing zero; four characters
    // of it go into the header.
    static const char kCodeWithFF[] = {'\xFF', 'A', 'B', 'C', 0};
    const Loaded avi =
        zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {Avih(40000, 25), VideoStrl(h, 640, 480, kCodeWithFF)})}));
    // Picture size, codec name, id and class all come from the stream header now: 352 by 288
    // instead of 640 by 480, and DIVX instead of the unreadable code.
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U16(KeyWidth), 352);
    EXPECT_EQ(avi.U16(KeyHeight), 288);
    ASSERT_EQ(avi.StreamCount(), 1u);
    EXPECT_EQ(avi.Stream(0).format.video.width, 352u);
    EXPECT_EQ(avi.Format(0).format.video.height, 288u);
    EXPECT_EQ(zantest::CodecName(avi.Stream(0)), "DivX");
    EXPECT_EQ(avi.Format(0).codecId, 0x10002u);
    // The attribute keeps the code as written, while the stream record has the display name
    // "DivX".
    EXPECT_EQ(avi.Text16(KeyVideoCodecName), u"DIVX");
    EXPECT_EQ(avi.U32(KeyVideoClass), 7u);
}

TEST(AviParser, SubtitleStreamIsDescribedButNotListed) {
    // A rate other than the video's 25 shows which stream wrote the frame rate attribute last.
    StrhFields sub;
    sub.rate = 30;
    // With the switch on, a second video stream would turn the file into a stereo one. The
    // subtitle stream is of type "vids" too, so it must not be counted as a view.
    LibraryFolder ini("ZanMediaInfo.ini", "Avi3D=1");
    const Loaded avi = zantest::Load<AviParser>(Riff(
        "AVI ",
        {List("hdrl", {Avih(0, 0), VideoStrl(StrhFields{}, 320, 240, "XVID"), VideoStrl(sub, 720, 480, "DXSB", 8)})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    // Width, height, bit count and frame rate hold one value for the file and are overwritten by
    // each video header read, here last by the subtitle stream.
    EXPECT_EQ(avi.U16(KeyWidth), 720);
    EXPECT_EQ(avi.U16(KeyHeight), 480);
    EXPECT_EQ(avi.U16(KeyBitCount), 8);
    EXPECT_DOUBLE_EQ(avi.Double(KeyFrameRate).value_or(NAN), 30.0);
    EXPECT_EQ(avi.U32(KeyHasVideo), 1u);
    EXPECT_EQ(avi.StreamCount(), 1u);
    // One listed video stream: not stereoscopic.
    EXPECT_EQ(avi.U32(KeyMediaType), MediaAvi);
    // It is a subtitle track, under ffprobe's name.
    EXPECT_EQ(avi.U32(KeySubtitleCount), 1u);
    // Per-item keys combine a base key with an index, so the first subtitle track has index 0,
    // whatever its position among the AVI streams.
    EXPECT_EQ(avi.Text16(ZAN_ITEM_KEY(KeySubtitleCodec, 0)), u"xsub");
}

TEST(AviParser, AudioFormatCorrections) {
    // 5 channels, block align 0 and byte rate 0.
    const Loaded avi =
        zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(0x2000, 5, 48000, 0, 0, 16))})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    ASSERT_EQ(avi.StreamCount(), 1u);
    const ZanAudioFormat& audio = avi.Stream(0).format.audio;
    // The fixes build on one another: 5 channels become 6, the block is then 6 * 16 / 8 = 12
    // bytes, and the byte rate 48000 * 12 = 576000. Computing the block before fixing the channels
    // would give 10.
    EXPECT_EQ(audio.channels, 6);
    EXPECT_EQ(audio.blockAlign, 12);
    EXPECT_EQ(audio.avgBytesPerSec, 576000u);
    EXPECT_EQ(avi.Format(0).format.audio.channels, 6);
    // 576000 * 8; the bit rate is taken from the corrected byte rate, not from the 0 in the file.
    EXPECT_EQ(avi.Format(0).format.audio.bitRate, 4608000u);
    EXPECT_EQ(avi.Format(0).codecId, 0x100015u);
    EXPECT_EQ(zantest::CodecName(avi.Stream(0)), "AC3");
}

TEST(AviParser, WaveFormatKeepsItsFirstTwentyBytes) {
    // 16 bytes of format, the count of extra bytes, then the extra bytes. The parser keeps 20
    // bytes, which reach just past 0xBEEF and leave the last four out.
    const Bytes format = Builder()
                             .Append(WaveFormat(0x55, 2, 44100, 16000, 1, 0))
                             .LE16(12)      // extra size
                             .LE16(0xBEEF)  // first extra bytes
                             .LE32(0x12345678);
    const Loaded avi = zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {AudioStrl(format)})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    // The four bytes 0C 00 EF BE are read as one little-endian number, with the count in the low
    // half and the first two extra bytes in the high half.
    EXPECT_EQ(avi.Stream(0).format.audio.extra, 0xBEEF000Cu);
    EXPECT_EQ(avi.Format(0).format.audio.extra, 0xBEEF000Cu);
    EXPECT_EQ(avi.Stream(0).format.audio.bitRate, 0u);
}

TEST(AviParser, ShortStreamHeaderKeepsTheWalkInStep) {
    // A 48-byte "strh": the header copy takes eight bytes of the next chunk,
    // and the walk goes back to the end of the short chunk.
    StrhFields h;
    Bytes strh = StrhData(h);
    // Drops the last 8 of 56 bytes, the frame rectangle. A fixed 56-byte copy then also takes the
    // 8 bytes of the "strf" chunk header behind it.
    strh.resize(48);
    const Loaded avi = zantest::Load<AviParser>(Riff(
        "AVI ", {List("hdrl", {Avih(40000, 25), List("strl", {Chunk("strh", strh),
                                                              Chunk("strf", BitmapHeader(176, 144, 12, "MJPG"))})})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    ASSERT_EQ(avi.StreamCount(), 1u);
    // These values come from the "strf" chunk. A walk that carried on after the 56 copied bytes
    // would have missed its header and found no picture size.
    EXPECT_EQ(avi.U16(KeyWidth), 176);
    EXPECT_EQ(avi.U16(KeyHeight), 144);
    EXPECT_EQ(avi.Format(0).codecId, 0x10005u);
    EXPECT_EQ(avi.U32(KeyVideoClass), 6u);
}

TEST(AviParser, ShortChunksAtTheEndOfTheFile) {
    // A "strh" of 4 bytes that is the last chunk, and a main header cut off
    // by the end of the file.
    Bytes file = Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))}),
                               Chunk("strh", Bytes{'v', 'i', 'd', 's'})});
    EXPECT_EQ(zantest::Load<AviParser>(file).result, ZAN_OK);
    Bytes cut = Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8)), Avih(40000, 1)})});
    // The main header is the last chunk, 8 + 56 bytes; after the cut 26 of its 56 payload bytes
    // are left, while its size field still says 56.
    cut.resize(cut.size() - 30);
    EXPECT_EQ(zantest::Load<AviParser>(cut).result, ZAN_OK);
}

TEST(AviParser, FrameRateFromMainHeaderWhenScaleIsZero) {
    StrhFields h;
    // A scale of 0 cannot serve as a divisor in rate / scale, so the stream header yields no frame
    // rate.
    h.scale = 0;
    h.length = 100;
    const Loaded avi =
        zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {Avih(50000, 100), VideoStrl(h, 64, 64, "H264")})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    // 1000000 / 50000 microseconds = 20 frames a second, and the 100 frames at that rate last 5000
    // ms.
    EXPECT_DOUBLE_EQ(avi.Double(KeyFrameRate).value_or(NAN), 20.0);
    EXPECT_EQ(avi.Duration(), 5000u);
    // The records get a frame rate only from the stream header.
    EXPECT_EQ(avi.Stream(0).format.video.frameRate, 0.0);
}

TEST(AviParser, ExtremeFrameRateDoesNotOverflowTheDuration) {
    StrhFields h;
    // rate / scale is about 1 / 4294967295, so one frame lasts over four billion seconds, and
    // there are as many frames. The product in milliseconds is far beyond 32 bits and has to be
    // clipped, not wrapped.
    h.scale = 0xFFFFFFFF;
    h.rate = 1;
    h.length = 0xFFFFFFFF;
    // No main header here, so the stream header is the only source of the frame rate.
    const Loaded avi = zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {VideoStrl(h, 64, 64, "H264")})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.Duration(), 0xFFFFFFFFu);
}

TEST(AviParser, OpenDmlFrameCountReplacesTheMainHeaderCount) {
    // An interleaved DV stream after the OpenDML list takes its duration
    // from the extended frame count; attribute 6 keeps the main header's.
    StrhFields h;
    h.type = "iavs";
    h.handler = "dvsd";
    // The order inside "hdrl" matters: the extended count has to be read before the DV stream
    // whose duration uses it.
    const Bytes file =
        Riff("AVI ", {List("hdrl", {Avih(40000, 10), List("odml", {Chunk("dmlh", Bytes{0xF4, 0x01, 0, 0})}),
                                    List("strl", {Strh(h), Chunk("strf", DvInfo(0xC0, 0))})})});
    const Loaded avi = zantest::Load<AviParser>(file);
    ASSERT_EQ(avi.result, ZAN_OK);
    // The bytes F4 01 00 00 are 500 frames, which last 20 seconds at 25 a second. The 10 frames of
    // the main header would have given 400 ms.
    EXPECT_EQ(avi.Duration(), 20000u);
    EXPECT_EQ(avi.U32(KeyFrameCount), 10u);
}

// ---- DV type 1 ---------------------------------------------------------------

struct DvCase {
    // Compared with its case: "dvsd" and "dvhd" give a picture size, "DVSD" does not.
    const char* handler;
    // Also chooses the television system: 25 frames a second give the 576-line sizes, 30 or
    // 30000/1001 the 480-line ones.
    uint32_t rate;
    uint32_t scale;
    // The sample rate follows from bits 3 to 5: 0 means 48000, 1 (0x08) 44100 and 2 (0x10) 32000.
    // The value 7 (0x38) has no rate, and the rate stays 0.
    uint8_t aaux3;
    uint32_t width;
    uint32_t height;
    uint32_t sampleRate;
    // Rounded down: 50 * 1001 / 30 = 1668.3 becomes 1668, and 50000 / 30 = 1666.7 becomes 1666.
    uint32_t durationMs;  // 50 frames
};

class AviDvType1 : public ::testing::TestWithParam<DvCase> {};

TEST_P(AviDvType1, PicturesSizeAndAudio) {
    const DvCase& c = GetParam();
    StrhFields h;
    h.type = "iavs";
    h.handler = c.handler;
    h.rate = c.rate;
    h.scale = c.scale;
    // The main header has no frame duration, so the frame rate can come only from the DV stream's
    // own header; the count of 50 frames comes from the main header.
    const Loaded avi = zantest::Load<AviParser>(
        Riff("AVI ", {List("hdrl", {Avih(0, 50), List("strl", {Strh(h), Chunk("strf", DvInfo(0x50, c.aaux3))})})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyMediaType), MediaAvi);
    // An interleaved DV stream has class 4. Plain DV video in a "vids" stream gets 5 in the
    // classification cases below.
    EXPECT_EQ(avi.U32(KeyVideoClass), 4u);
    EXPECT_EQ(avi.Duration(), c.durationMs);
    // One "iavs" stream in the file becomes two listed streams, audio first and video second.
    ASSERT_EQ(avi.StreamCount(), 2u);

    const ZanStreamInfo audio = avi.Stream(0);
    EXPECT_EQ(audio.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(zantest::CodecName(audio), "PCM");
    EXPECT_EQ(avi.Format(0).codecId, 0x100001u);
    EXPECT_EQ(audio.format.audio.formatTag, 0);
    EXPECT_EQ(audio.format.audio.channels, 2);
    EXPECT_EQ(audio.format.audio.bitsPerSample, 16);
    EXPECT_EQ(audio.format.audio.blockAlign, 4);
    EXPECT_EQ(audio.format.audio.samplesPerSec, c.sampleRate);
    // 2 channels of 16 bits make 4 bytes a sample, so 48000 gives 192000 bytes or 1536000 bits a
    // second. With an unknown rate of 0 these products are 0 too.
    EXPECT_EQ(audio.format.audio.avgBytesPerSec, c.sampleRate * 4);
    EXPECT_EQ(avi.Format(0).format.audio.bitRate, c.sampleRate * 32);
    EXPECT_EQ(avi.U32(KeyAudioBitRate), c.sampleRate * 32);
    EXPECT_EQ(avi.Text16(KeyAudioCodecName), u"PCM");
    // DV audio is not counted as an audio stream of its own.
    EXPECT_EQ(avi.U32(KeyHasAudio), 0u);

    const ZanStreamInfo video = avi.Stream(1);
    EXPECT_EQ(video.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(avi.U32(KeyHasVideo), 1u);
    EXPECT_EQ(video.format.video.width, c.width);
    EXPECT_EQ(avi.Format(1).format.video.height, c.height);
    // A handler that is not recognised still lists its video stream, with size 0 in the record,
    // but the width attribute is not set at all.
    if (c.width != 0) {
        EXPECT_EQ(avi.U16(KeyWidth), c.width);
        EXPECT_EQ(avi.U16(KeyHeight), c.height);
        EXPECT_EQ(zantest::CodecName(video), "DV");
        EXPECT_EQ(avi.Format(1).codecId, 0x10004u);
    } else {
        EXPECT_FALSE(avi.Has(KeyWidth));
    }
}

// The last case joins an unrecognised handler with an unknown sample rate. The file still loads,
// and its duration is right because it depends only on frame rate and count.
INSTANTIATE_TEST_SUITE_P(Handlers, AviDvType1,
                         ::testing::Values(DvCase{"dvsd", 30000, 1001, 0x00, 720, 480, 48000, 1668},
                                           DvCase{"dvsd", 25, 1, 0x08, 720, 576, 44100, 2000},
                                           DvCase{"dvhd", 25, 1, 0x10, 1440, 1152, 32000, 2000},
                                           DvCase{"dvhd", 30, 1, 0x00, 1440, 960, 48000, 1666},
                                           DvCase{"DVSD", 25, 1, 0x38, 0, 0, 0, 2000}));

TEST(AviParser, DvType1WithoutAudioListsOnlyVideo) {
    StrhFields h;
    h.type = "iavs";
    h.handler = "dvsd";
    // 0xC0 in the first byte of the DV block means no audio, so neither an audio record nor an
    // audio codec name may appear.
    const Loaded avi = zantest::Load<AviParser>(
        Riff("AVI ", {List("hdrl", {Avih(40000, 25), List("strl", {Strh(h), Chunk("strf", DvInfo(0xC0, 0))})})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    ASSERT_EQ(avi.StreamCount(), 1u);
    EXPECT_EQ(avi.Stream(0).kind, ZAN_STREAM_VIDEO);
    EXPECT_FALSE(avi.Has(KeyAudioCodecName));
}

TEST(AviParser, DvType1WithCutInformationListsOnlyVideo) {
    StrhFields h;
    h.type = "iavs";
    h.handler = "dvsd";
    Bytes file =
        Riff("AVI ", {List("hdrl", {Avih(40000, 25), List("strl", {Strh(h), Chunk("strf", DvInfo(0x50, 0))})})});
    // Leaves 12 of the 32 bytes, and the byte 0x50 that announces audio is among them. The parser
    // must still not list audio from a block it could not read whole.
    file.resize(file.size() - 20);  // the DV information block is cut off
    const Loaded avi = zantest::Load<AviParser>(file);
    ASSERT_EQ(avi.result, ZAN_OK);
    ASSERT_EQ(avi.StreamCount(), 1u);
    EXPECT_EQ(avi.Stream(0).kind, ZAN_STREAM_VIDEO);
}

// ---- classification and the movie-data scan ----------------------------------

struct ClassCase {
    // Exactly four bytes go into the header, so the numeric codes 0 and 1 are written with their
    // zero bytes.
    const char* compression;
    // In these cases 5 stands for the DV codes, 6 for MJPG, 7 for the DivX, XviD and MPEG-4 codes,
    // and 3 for the rest.
    uint32_t videoClass;
    // The code as the file spells it. It ends at the first zero byte, so code 1 is a single
    // character, and code 0 is replaced by "RGB".
    const char16_t* text;  // attribute 12
    const char* codecName;
    uint32_t codecId;
};

class AviClassification : public ::testing::TestWithParam<ClassCase> {};

TEST_P(AviClassification, ByCompressionText) {
    const ClassCase& c = GetParam();
    // The handler in the stream header is left at zero, so class, name and id can come only from
    // the compression field.
    const Loaded avi =
        zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {VideoStrl(StrhFields{}, 160, 120, c.compression)})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyVideoClass), c.videoClass);
    EXPECT_EQ(avi.Text16(KeyVideoCodecName), c.text);
    EXPECT_EQ(zantest::CodecName(avi.Stream(0)), c.codecName);
    EXPECT_EQ(avi.Format(0).codecId, c.codecId);
}

// Class and codec lookup do not depend on each other: DVHD, dvld and dx40 get a class but codec id
// 0, and WMV3 has a codec id but only the general class. Changing one table must not be assumed to
// change the other.
INSTANTIATE_TEST_SUITE_P(
    FourCCs, AviClassification,
    ::testing::Values(
        ClassCase{"dvsd", 5, u"dvsd", "DV", 0x10004}, ClassCase{"DVHD", 5, u"DVHD", "DVHD", 0},
        ClassCase{"dvld", 5, u"dvld", "dvld", 0}, ClassCase{"DX50", 7, u"DX50", "DivX", 0x10002},
        ClassCase{"dx40", 7, u"dx40", "dx40", 0}, ClassCase{"DIVX", 7, u"DIVX", "DivX", 0x10002},
        ClassCase{"DIV3", 7, u"DIV3", "DivX", 0x10002}, ClassCase{"XVID", 7, u"XVID", "XviD", 0x10018},
        ClassCase{"MPG4", 7, u"MPG4", "MPEG-4", 0x10009}, ClassCase{"mp4v", 7, u"mp4v", "MPEG-4", 0x10009},
        ClassCase{"MP42", 7, u"MP42", "MPEG-4", 0x10009}, ClassCase{"MJPG", 6, u"MJPG", "Motion JPEG", 0x10005},
        ClassCase{"H264", 3, u"H264", "H.264", 0x10001},
        ClassCase{"WMV3", 3, u"WMV3", "Windows Media Video 9", 0x10006},
        ClassCase{"\0\0\0\0", 3, u"RGB", "RGB", 0x10019}, ClassCase{"\x01\0\0\0", 3, u"\x01", "RLE RGB", 0x10021}));

// A file with one video stream of the given code whose movie data holds
// the given chunks.
Bytes MovieScanAvi(const char* compression, std::initializer_list<Bytes> movieChunks) {
    // The type "movi" is put in front of the chunks, which is the layout List would give; the
    // index chunk after it gives the walk something to go on to.
    const Bytes movi = Builder().Text("movi").Append(Concat(movieChunks));
    return Concat({Riff("AVI ", {List("hdrl", {VideoStrl(StrhFields{}, 160, 120, compression)}), Chunk("LIST", movi),
                                 Chunk("idx1", Bytes(16, 0))})});
}

// The MPEG-4 visual sequence start code 00 00 01 B0 is followed by the profile and level byte. The
// filler 0x11 cannot be mistaken for part of a start code, and the result is `before` + 6 bytes
// long.
Bytes WithStartCode(size_t before, uint8_t level) {
    return Builder().Fill(before, 0x11).BE32(0x000001B0).U8(level).U8(0x00);
}

TEST(AviMovieScan, StoresTheProfileLevelOfTheFirstStartCode) {
    // The levels 0xF5 and 0xF4 sit in an index chunk and a JUNK chunk, which are not stream data
    // and must not be searched. Of the two video chunks the first, with 0x08, wins over 0x03.
    const Loaded avi = zantest::Load<AviParser>(MovieScanAvi(
        "XVID",
        {Chunk("ix00", WithStartCode(3, 0xF5)), Chunk("01wb", Bytes(33, 0)), Chunk("JUNK", WithStartCode(0, 0xF4)),
         Chunk("00dc", WithStartCode(7, 0x08)), Chunk("00dc", WithStartCode(0, 0x03))}));
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyMpeg4ProfileLevel), 0x08u);
}

TEST(AviMovieScan, SearchesAllStreamDataChunkKinds) {
    for (const auto* id : {"00db", "01wb", "02__"}) {
        // The payload is 6 bytes, start code, level and one more byte, so the size is written by
        // hand and no pad byte is needed.
        const Bytes chunk = Builder().Text(id).LE32(6).Append(WithStartCode(0, 0xF1));
        const Loaded avi = zantest::Load<AviParser>(MovieScanAvi("DX50", {chunk}));
        EXPECT_EQ(avi.U32(KeyMpeg4ProfileLevel), 0xF1u) << id;
    }
}

TEST(AviMovieScan, NoStartCodeOrNoMpeg4Video) {
    // A start code whose byte lies outside the chunk, one beyond the first
    // 0x80000 bytes of the list, and MPEG-4 bytes in an H.264 file.
    Bytes cut = WithStartCode(5, 0x07);
    // 11 bytes become 9. The byte that follows in the file is padding and then another chunk, and
    // neither may be taken for the level.
    cut.resize(cut.size() - 2);
    EXPECT_FALSE(zantest::Load<AviParser>(MovieScanAvi("XVID", {Chunk("00dc", cut), Chunk("01wb", Bytes{0x07, 0})}))
                     .Has(KeyMpeg4ProfileLevel));
    // The first chunk fills the whole searched range of 0x80000 bytes, so the second lies behind
    // it although it holds a complete start code.
    EXPECT_FALSE(zantest::Load<AviParser>(
                     MovieScanAvi("XVID", {Chunk("00dc", Bytes(0x80000, 0)), Chunk("00dc", WithStartCode(0, 1))}))
                     .Has(KeyMpeg4ProfileLevel));
    // The bytes are valid, but the scan runs only for the MPEG-4 class of codecs.
    EXPECT_FALSE(
        zantest::Load<AviParser>(MovieScanAvi("H264", {Chunk("00dc", WithStartCode(0, 1))})).Has(KeyMpeg4ProfileLevel));
    // The scan reads the list but the walk goes on after it.
    const Loaded avi = zantest::Load<AviParser>(Concat(
        {Riff("AVI ", {List("hdrl", {VideoStrl(StrhFields{}, 160, 120, "XVID")}),
                       List("movi", {Chunk("00dc", Bytes(100, 0))}), List("INFO", {Chunk("INAM", Bytes{'T', 0})})})}));
    // The scan moves the read position inside "movi"; the title in the list after it is found only
    // if the walk returns to the end of that list.
    EXPECT_EQ(avi.Text16(KeyTitle), u"T");
}

// ---- H.264 parameter sets ------------------------------------------------------

// A 10-bit High 10 set with a BT.2020 / PQ colour description, and a
// valid 8-bit one without a VUI, as annex B units.
Bytes TenBitPqSps() { return elementarytest::H264SpsNal({}); }
// Profile 66 is the Baseline profile, which is 8 bits deep. Without the VUI part there is no
// colour description, so transfer and HDR have to stay unset.
Bytes EightBitSps() {
    elementarytest::H264Options o;
    o.profile = 66;
    o.vui = false;
    return elementarytest::H264SpsNal(o);
}
// Too short for the fields that hold the bit depth; the parser must report nothing rather than
// default values.
Bytes CutSps() {
    Bytes sps = TenBitPqSps();
    // Four bytes of start code, one NAL header and two more.
    sps.resize(7);  // the start code, the NAL header and two bytes
    return sps;
}
// The parameter set comes before the slice, as at the start of a decodable stream.
Bytes KeyFrame(const Bytes& sps) { return Concat({sps, elementarytest::H264Slice(true, true)}); }

// Audio first (stream 00), then H.264 video (stream 01), the video's
// stream format followed by `extra`, the movie data made of `movieChunks`.
Bytes H264Avi(const Bytes& extra, std::initializer_list<Bytes> movieChunks) {
    // Anything after the 40-byte bitmap header belongs to the same "strf" chunk, where a writer
    // can put the parameter sets.
    const Bytes videoStrl =
        List("strl", {Strh(StrhFields{}), Chunk("strf", Concat({BitmapHeader(1920, 1080, 24, "H264"), extra}))});
    const Bytes movi = Builder().Text("movi").Append(Concat(movieChunks));
    // Audio is listed first so that the video has number 1. Its data chunks are then "01dc", and a
    // parser that assumed stream 0 would fail.
    return Riff("AVI ", {List("hdrl", {Avih(40000, 25), AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8)), videoStrl}),
                         Chunk("LIST", movi)});
}

struct H264FactsCase {
    const char* label;
    Bytes file;
    // No value means that the key must be absent, which is not the same as a value of 0.
    std::optional<uint32_t> bitDepth;
    // 16 is the code of the PQ transfer function in the common video colour tables.
    std::optional<uint32_t> transfer;
};

TEST(AviH264Facts, BitDepthAndColourOfTheFirstParameterSetOfTheStream) {
    // The second case holds two different sets, 10 bits in the format chunk and 8 bits in the
    // first frame; the expected 10 shows that the format chunk has precedence. In the last case
    // 0x10000 bytes of zeros push the only set out of the searched range.
    const H264FactsCase cases[] = {
        {"in the stream's first frame", H264Avi({}, {Chunk("00wb", Bytes(64, 0)), Chunk("01dc", KeyFrame(TenBitPqSps()))}),
         10, 16},
        {"after the bitmap header", H264Avi(TenBitPqSps(), {Chunk("01dc", KeyFrame(EightBitSps()))}), 10, 16},
        {"a set without colour", H264Avi({}, {Chunk("01dc", KeyFrame(EightBitSps()))}), 8, std::nullopt},
        {"the first frame has none, the next has", H264Avi({}, {Chunk("01dc", elementarytest::H264Slice(false, true)),
                                                              Chunk("01dc", KeyFrame(EightBitSps()))}),
         8, std::nullopt},
        {"only in another stream's chunks", H264Avi({}, {Chunk("00wb", KeyFrame(TenBitPqSps())), Chunk("01dc", Bytes(9, 0))}),
         std::nullopt, std::nullopt},
        {"a set cut short", H264Avi({}, {Chunk("01dc", CutSps())}),
         std::nullopt, std::nullopt},
        {"beyond the first 64 KiB of the movie data",
         H264Avi({}, {Chunk("01dc", Bytes(0x10000, 0)), Chunk("01dc", KeyFrame(TenBitPqSps()))}), std::nullopt,
         std::nullopt},
    };
    // The load must succeed for each case, since a missing or cut parameter set costs these facts
    // and nothing else.
    for (const H264FactsCase& c : cases) {
        const Loaded avi = zantest::Load<AviParser>(c.file);
        ASSERT_EQ(avi.result, ZAN_OK) << c.label;
        ASSERT_EQ(avi.StreamCount(), 2u) << c.label;
        // The video is the second stream record.
        EXPECT_EQ(avi.U32(ZAN_ITEM_KEY(KeyBitDepth, 1)), c.bitDepth) << c.label;
        EXPECT_EQ(avi.U32(ZAN_ITEM_KEY(KeyColorTransfer, 1)), c.transfer) << c.label;
        // The HDR flag is expected only together with a transfer code. For files without one it is
        // left out, not set to false.
        EXPECT_EQ(avi.Bool(ZAN_ITEM_KEY(KeyHdr, 1)), c.transfer ? std::optional<uint32_t>(1) : std::nullopt) << c.label;
        // Index 0 is the audio stream, so a key here would mean that the facts were stored under
        // the wrong stream.
        EXPECT_FALSE(avi.Has(ZAN_ITEM_KEY(KeyBitDepth, 0))) << c.label;
    }
}

TEST(AviH264Facts, OtherCodecsAreNotSearched) {
    // An MPEG-4 stream whose frame happens to hold an H.264 set, and RGB.
    for (const char* code : {"XVID", "\0\0\0\0"}) {
        // The frame holds a complete, valid set, so only the stream's codec can keep it from being
        // read.
        const Loaded avi = zantest::Load<AviParser>(MovieScanAvi(code, {Chunk("00dc", KeyFrame(TenBitPqSps()))}));
        ASSERT_EQ(avi.result, ZAN_OK);
        EXPECT_FALSE(avi.Has(ZAN_ITEM_KEY(KeyBitDepth, 0))) << code;
    }
}

// ---- INFO tags -----------------------------------------------------------------

TEST(AviInfoTags, TextAndRawTags) {
    // The raw tags have odd lengths, so each is followed by a pad byte in the file. That makes the
    // difference between stated and padded size visible.
    const Loaded avi = zantest::Load<AviParser>(
        Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))}),
                      List("INFO", {Chunk("INAM", Bytes{'C', 'a', 'f', 0xE9, 0, 'x'}), Chunk("DTIM", Bytes{1, 2, 3}),
                                    Chunk("ISFT", Bytes{'L', 'a', 'v', 'f', 0}), Chunk("SRAT", Bytes{0xFF, 0x01}),
                                    Chunk("IKEY", Bytes{'k'}), Chunk("ICMT", Bytes{'c', 0})})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    // 0xE9 is read as one Latin-1 character, and the text ends at the zero byte, so the 'x' behind
    // it is dropped.
    EXPECT_EQ(avi.Text16(KeyTitle), u"Caf\u00e9");
    // Raw tags keep their pad byte: the chunk is read by its padded size.
    EXPECT_EQ(avi.Blob(KeyInfoDtim), (Bytes{1, 2, 3, 0}));
    // Five bytes with their own zero, then the pad byte, make six.
    EXPECT_EQ(avi.Blob(KeyInfoIsft), (Bytes{'L', 'a', 'v', 'f', 0, 0}));
    EXPECT_EQ(avi.Blob(KeyInfoIkey), (Bytes{'k', 0}));
    // The expected value is 255 and not the 511 of a plain little-endian read of FF 01: the first
    // byte counts as -1 and the second as 256.
    EXPECT_EQ(avi.U16(KeyInfoSrat), static_cast<uint16_t>(-1 + 256));
    // ICMT is a text tag: the comment.
    EXPECT_EQ(avi.Text16(KeyDescription), u"c");
}

// The facts of a music library in INFO tags: ICMT the comment, ICRD the
// date, ISFT the encoder (its raw bytes stay key 212), IPRT or ITRK the
// track, IMUS the composer.
TEST(AviInfoTags, MusicLibraryFacts) {
    // "Writer" has no closing zero, so the text must also end with the chunk.
    const Loaded avi = zantest::Load<AviParser>(
        Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))}),
                      List("INFO", {Chunk("ICMT", Bytes{'n', 'o', 't', 'e', 0}), Chunk("ICRD", Bytes{'2', '0', '2', '1', '-', '0', '5', 0}),
                                    Chunk("ISFT", Bytes{'L', 'a', 'v', 'f', 0}), Chunk("IPRT", Bytes{'3', '/', '1', '2', 0}),
                                    Chunk("IMUS", Bytes{'W', 'r', 'i', 't', 'e', 'r'})})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    // One ICMT chunk sets two keys, the comment and the older description.
    EXPECT_EQ(avi.Text16(KeyComment), u"note");
    EXPECT_EQ(avi.Text16(KeyDescription), u"note");
    EXPECT_EQ(avi.Text16(KeyDate), u"2021-05");
    EXPECT_EQ(avi.Text16(KeyYear), u"2021-05");  // key 109 as before: the whole text
    EXPECT_EQ(avi.Text16(KeyEncoder), u"Lavf");
    // The encoder text does not replace the raw tag: the blob is still there, with its zero and
    // pad byte.
    EXPECT_EQ(avi.Blob(KeyInfoIsft), (Bytes{'L', 'a', 'v', 'f', 0, 0}));
    // "3/12" is split at the slash into the track number and the number of tracks.
    EXPECT_EQ(avi.U32(KeyTrackNumber), 3u);
    EXPECT_EQ(avi.U32(KeyTrackTotal), 12u);
    EXPECT_EQ(avi.Text16(KeyComposer), u"Writer");
}

TEST(AviInfoTags, EmptyTagAndStreamChunksOutsideInfo) {
    // A zero-size chunk in an INFO list is not a tag; an INAM outside an
    // INFO list is no title.
    const Loaded avi = zantest::Load<AviParser>(
        Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8)), Chunk("INAM", Bytes{'x', 0})}),
                      List("INFO", {Chunk("INAM", Bytes{}), Chunk("ISFT", Bytes{'s', 0})})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    // Both possible sources of a title are ruled out here: the INAM in "hdrl" for its place, the
    // one in INFO for its size of 0.
    EXPECT_FALSE(avi.Has(KeyTitle));
    EXPECT_EQ(avi.Blob(KeyInfoIsft), (Bytes{'s', 0}));
}

TEST(AviInfoTags, OversizedTagStopsEveryLevel) {
    // A tag of more than 1 MiB ends the walk: what came before stands,
    // nothing after it is read, and the file still loads.
    Bytes big = Chunk("ISFT", Bytes{'x', 0}, 0x100001);
    // The stream list behind the INFO lists holds a valid audio stream. It shows that the stop
    // reaches the outermost walk and not only the list with the oversized tag.
    const Loaded avi = zantest::Load<AviParser>(
        Riff("AVI ", {List("hdrl", {Avih(40000, 50), VideoStrl(StrhFields{}, 320, 240, "XVID")}),
                      List("INFO", {Chunk("INAM", Bytes{'A', 0}), big}), List("INFO", {Chunk("IKEY", Bytes{'k', 0})}),
                      List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.Text16(KeyTitle), u"A");
    EXPECT_FALSE(avi.Has(KeyInfoIsft));
    EXPECT_FALSE(avi.Has(KeyInfoIkey));
    // Only the video stream that came before the tag; the audio stream behind it was not reached.
    EXPECT_EQ(avi.StreamCount(), 1u);
    // The duration is still worked out after the early stop: 25 frames at 25 a second.
    EXPECT_EQ(avi.Duration(), 1000u);

    // Exactly 1 MiB is still a tag; it is read as far as the file goes.
    const Loaded edge =
        zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))}),
                                               List("INFO", {Chunk("INAM", Bytes{'E', 'n', 'd'}, 0x100000)})}));
    ASSERT_EQ(edge.result, ZAN_OK);
    // The tag claims a full MiB where the file has three bytes and a pad byte, so the text ends
    // where the data does.
    EXPECT_EQ(edge.Text16(KeyTitle), u"End");
}

TEST(AviInfoTags, TagBeyondTheEndOfTheFile) {
    // The list size fits the false tag size: 0xF000C is 4 for the type, 8 for the chunk header and
    // 0xF0000 of payload. The end of the file is therefore the only limit that can stop the read.
    const Loaded avi =
        zantest::Load<AviParser>(Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))}),
                                               List("INFO", {Chunk("IKEY", Bytes{'a', 'b', 'c'}, 0xF0000)}, 0xF000C)}));
    ASSERT_EQ(avi.result, ZAN_OK);
    // The blob has the length of what was read, not the 0xF0000 bytes claimed.
    EXPECT_EQ(avi.Blob(KeyInfoIkey), (Bytes{'a', 'b', 'c', 0}));
}

TEST(AviInfoTags, EncoderTagWithNoBytesLeftInTheFile) {
    // The file ends right after the ISFT chunk's header: no raw bytes to
    // read, and no encoder.
    const Loaded avi = zantest::Load<AviParser>(
        Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))}),
                      List("INFO", {Chunk("INAM", Bytes{'T', 0}), Chunk("ISFT", Bytes{}, 16)})}));
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.Text16(KeyTitle), u"T");
    EXPECT_FALSE(avi.Has(KeyEncoder));
}

// ---- lists with bad sizes ---------------------------------------------------------

// Sizes that run past the parent, the file or the depth limit: each list
// and chunk walk ends within its parent and goes on after it.
struct BadSizeCase {
    const char* name;
    Bytes file;
    // The defaults fit most cases: the file loads and one stream is found.
    uint32_t result = ZAN_OK;
    uint32_t streams = 1;
    // Set only where the INFO list comes after the bad size, so it proves that the walk picked up
    // again at the right place.
    std::optional<std::u16string> title = {};  // key 101, read after the bad size
    std::optional<uint16_t> width = {};        // key 3
};

void PrintTo(const BadSizeCase& c, std::ostream* os) { *os << c.name; }

class AviBadSizes : public ::testing::TestWithParam<BadSizeCase> {};

TEST_P(AviBadSizes, WalkStaysWithinTheParent) {
    const BadSizeCase& c = GetParam();
    const Loaded avi = zantest::Load<AviParser>(c.file);
    ASSERT_EQ(avi.result, c.result);
    // When the load is meant to fail there are no streams or tags to compare.
    if (c.result != ZAN_OK) return;
    EXPECT_EQ(avi.StreamCount(), c.streams);
    if (c.title) {
        EXPECT_EQ(avi.Text16(KeyTitle), *c.title);
    }
    if (c.width) {
        EXPECT_EQ(avi.U16(KeyWidth), *c.width);
    }
}

// A complete stream list of 100 bytes: 12 for the list header, 64 for "strh" and 24 for "strf".
Bytes PcmStrl() { return AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8)); }

// An empty LIST of size 0 or 2 before the header list.
Bytes EmptyListFirst(uint32_t size) {
    // With size 0 not even the four type characters belong to the list. Reading them regardless
    // would swallow the id of the next list, and taking 4 from a size of 0 or 2 would wrap.
    const Bytes empty = Builder().Text("LIST").LE32(size).Text(size == 2 ? "xy" : "");
    return Riff("AVI ", {empty, List("hdrl", {PcmStrl()}), List("INFO", {Chunk("INAM", Bytes{'O', 'k'})})});
}

// 20000 lists, each inside the one before; the stream lies below the depth limit.
Bytes NestedLists(uint32_t levels) {
    // Placed at the innermost level, so it is found only if the walk goes down all the way.
    const Bytes inner = PcmStrl();
    Builder nested;
    for (uint32_t level = 0; level < levels; ++level) {
        // Each list holds its own type, 12 bytes for each list further in, and the stream. With
        // two levels the outer size is 4 + 12 + 100 = 116 and the inner one 104, so all sizes are
        // correct and only the depth is unusual.
        nested.Text("LIST").LE32(static_cast<uint32_t>(4 + 12 * (levels - 1 - level) + inner.size())).Text("deep");
    }
    nested.Append(inner);
    return Riff("AVI ", {nested});
}

// The JUNK case claims 4000 bytes, and the movie data is large enough that this range still lies
// within the file. Checking against the file size alone would therefore skip the title; the end of
// the parent list has to be the limit. With a RIFF size of 0, 0 - 4 wraps to 0xFFFFFFFC. The
// two-level case is the counterpart to the depth limit: moderate nesting still yields its stream.
// The names also serve as test names, so they must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Cases, AviBadSizes,
    ::testing::Values(
        BadSizeCase{
            "StreamFormatBeyondTheFile",
            Riff("AVI ", {List("hdrl", {Avih(40000, 25), List("strl", {Strh(StrhFields{}),
                                                                       Chunk("strf", BitmapHeader(160, 120, 24, "XVID"),
                                                                             0x7FFFFFF0)})})}),
            ZAN_OK, 1, std::nullopt, 160},
        BadSizeCase{"EmptyListOfSizeZero", EmptyListFirst(0), ZAN_OK, 1, u"Ok"},
        BadSizeCase{"EmptyListOfSizeTwo", EmptyListFirst(2), ZAN_OK, 1, u"Ok"},
        // "strl" claims far more than "hdrl" holds; the INFO list after hdrl is read.
        BadSizeCase{
            "ListRunningPastItsParent",
            Riff("AVI ",
                 {List("hdrl", {Avih(40000, 25),
                                List("strl", {Strh(StrhFields{}), Chunk("strf", BitmapHeader(160, 120, 24, "XVID"))},
                                     0x00FFFFF0)}),
                  List("INFO", {Chunk("INAM", Bytes{'O', 'k'})}), List("movi", {Chunk("00dc", Bytes(8, 0))})}),
            ZAN_OK, 1, u"Ok"},
        // A JUNK chunk in hdrl that claims 4000 bytes but holds 16.
        BadSizeCase{"ChunkRunningPastItsListReturnsToTheListEnd",
                    Riff("AVI ", {List("hdrl", {Avih(40000, 25), PcmStrl(), Chunk("JUNK", Bytes(16, 0), 4000)}),
                                  List("INFO", {Chunk("INAM", Bytes{'T', 'i', 't', 0})}),
                                  List("movi", {Chunk("01wb", Bytes(4000, 0))})}),
                    ZAN_OK, 1, u"Tit"},
        // A RIFF size below 4 makes the budget wrap to nearly 4 GiB; the walk
        // still ends at the end of the file.
        BadSizeCase{"RiffSizeSmallerThanItsForm", Riff("AVI ", {List("hdrl", {PcmStrl()})}, 0)},
        BadSizeCase{"TwentyThousandNestedListsStopAtTheDepthLimit", NestedLists(20000), ZAN_E_FAIL},
        BadSizeCase{"TwoNestedListsAreWalked", Riff("AVI ", {List("aaaa", {List("bbbb", {PcmStrl()})})})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AviWalk, ManyEmptyChunksAreBounded) {
    // 300000 zero-size chunks: the walk gives up after its chunk limit
    // instead of reading them all.
    Bytes junk(300000 * 8, 0);
    for (size_t i = 0; i < junk.size(); i += 8) std::memcpy(&junk[i], "JUNK", 4);
    Bytes file = Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))})});
    file = Builder().Append(file).Append(junk).Append(List("INFO", {Chunk("INAM", Bytes{'L', 0})}));
    // The RIFF size was computed before the chunks were appended. It is patched to cover them, as
    // otherwise the walk would end at the old RIFF end and the chunk limit would not be tested.
    const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
    std::memcpy(&file[4], &riffSize, 4);
    const Loaded avi = zantest::Load<AviParser>(file);
    ASSERT_EQ(avi.result, ZAN_OK);
    // The title lies behind the empty chunks, so finding it would mean that all 300000 had been
    // walked.
    EXPECT_FALSE(avi.Has(KeyTitle));
}

// A file of `size` bytes, mostly a hole, with `head` at its start.
std::unique_ptr<FileSource> SparseFile(const TempDir& dir, const Bytes& head, uint64_t size) {
    const fs::path path = dir.WriteSparse("sparse.avi", head, size);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_FALSE(path.empty()) << "no sparse file";
    auto source = std::make_unique<FileSource>();
    EXPECT_NE(source->Open(Utf8ToUtf16(path.string())), 0u);
    return source;
}

// Larger than 32 bits can express, so sizes and offsets cut to 32 bits would show up as wrong
// durations.
constexpr uint64_t kTenGiB = 10ull << 30;

TEST(AviWalk, HugeMovieListOfASparseFileIsNotRead) {
    // RIFF size near 4 GiB, a movie data list filling it; the file is 10 GiB.
    const Bytes hdrl = List("hdrl", {Avih(40000, 100000), VideoStrl(StrhFields{}, 160, 120, "XVID"),
                                     AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))});
    const uint32_t riffSize = 0xFFFFFFF0u;
    Builder head;
    head.Text("RIFF").LE32(riffSize).Text("AVI ").Append(hdrl).Text("LIST");
    // The list ends where the RIFF chunk ends.
    head.LE32(static_cast<uint32_t>(riffSize - (head.size() - 4)));
    head.Text("movi").Append(Chunk("00dc", WithStartCode(9, 0x03)));

    TempDir dir;
    auto source = SparseFile(dir, head, kTenGiB);
    const auto start = std::chrono::steady_clock::now();
    const Loaded avi = zantest::LoadFrom<AviParser>(*source);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyMpeg4ProfileLevel), 3u);  // the scan ran, in one read
    EXPECT_EQ(avi.Duration(), 1000u);
    // 10737418240 bytes * 1000 / 8000 = 1342177280 ms. The true file size is used, not the RIFF
    // size, and the product needs 64 bits although the result fits in 32.
    EXPECT_EQ(avi.U32(KeyAudioDuration), static_cast<uint32_t>(kTenGiB * 1000 / 8000));
    // Headers, movie scan and whatever follows the list must come from a few windows; walking
    // gigabytes of chunks would take far more reads.
    EXPECT_LE(source->SystemReads(), 4u);
    // A generous bound that catches reading through the hole, not small differences in speed.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

TEST(AviWalk, H264ParameterSetsOfAHugeSparseFileCostOneRead) {
    // The same 10 GiB file with H.264 video whose first frame opens with
    // its sequence parameter set.
    const Bytes hdrl = List("hdrl", {Avih(40000, 100000), VideoStrl(StrhFields{}, 1920, 1080, "H264")});
    const uint32_t riffSize = 0xFFFFFFF0u;
    Builder head;
    head.Text("RIFF").LE32(riffSize).Text("AVI ").Append(hdrl).Text("LIST");
    // The same sum as in the test above: the list has to end exactly where the RIFF chunk does.
    head.LE32(static_cast<uint32_t>(riffSize - (head.size() - 4)));
    // The parameter set is in the first bytes of the movie data, well within the 64 KiB that are
    // searched.
    head.Text("movi").Append(Chunk("00dc", KeyFrame(TenBitPqSps())));

    TempDir dir;
    auto source = SparseFile(dir, head, kTenGiB);
    const Loaded avi = zantest::LoadFrom<AviParser>(*source);
    ASSERT_EQ(avi.result, ZAN_OK);
    // The video is the only stream in this file, so its index is 0.
    EXPECT_EQ(avi.U32(ZAN_ITEM_KEY(KeyBitDepth, 0)), 10u);
    EXPECT_LE(source->SystemReads(), 4u);
}

TEST(AviWalk, ZeroFilledTailOfASparseFileEndsAtTheChunkLimit) {
    // The RIFF size claims 4 GiB but only the headers are written: the rest
    // reads as empty chunks, which the chunk limit cuts short.
    Bytes head = Riff("AVI ", {List("hdrl", {AudioStrl(WaveFormat(1, 1, 8000, 8000, 1, 8))})});
    // Overwrites the correct size with all ones. The walk then goes on into the hole, where each 8
    // zero bytes look like a chunk with an empty id and size 0.
    const uint32_t riffSize = 0xFFFFFFFFu;
    std::memcpy(&head[4], &riffSize, 4);
    TempDir dir;
    auto source = SparseFile(dir, head, kTenGiB);
    const Loaded avi = zantest::LoadFrom<AviParser>(*source);
    ASSERT_EQ(avi.result, ZAN_OK);
    // The stream found before the hole must survive the stop at the chunk limit.
    EXPECT_EQ(avi.StreamCount(), 1u);
    // At most about kMaxChunks * 8 bytes read in 64 KiB windows.
    EXPECT_LE(source->SystemReads(), uint64_t{AviParser::kMaxChunks} * 8 / FileSource::kMaxWindow + 8);
}

// ---- stereo ---------------------------------------------------------------------

Bytes TwoVideoAvi() {
    // The two streams differ in size, so the view size attributes reveal which stream they were
    // taken from.
    return Riff("AVI ", {List("hdrl", {Avih(40000, 25), VideoStrl(StrhFields{}, 320, 240, "XVID"),
                                       VideoStrl(StrhFields{}, 640, 480, "XVID")})});
}

// The parameter is the name of the ini file that carries the switch, since either of two files can
// turn it on.
class AviStereo : public ::testing::TestWithParam<const char*> {};

TEST_P(AviStereo, TwoVideoStreamsWithTheSwitchOn) {
    // Must exist before the load and stay in scope across it, because the switch is looked up in
    // this folder.
    LibraryFolder ini(GetParam(), "Avi3D=1");
    const Loaded avi = zantest::Load<AviParser>(TwoVideoAvi());
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi->StereoEnabled(), 1u);
    // The media type changes from AVI to stereo AVI only when the switch is on and two video
    // streams are listed; the tests below take away one condition at a time.
    EXPECT_EQ(avi.U32(KeyMediaType), MediaStereoAvi);
    EXPECT_EQ(avi.U32(KeyStereoLayout), 5u);
    // The size of the last video stream read.
    EXPECT_EQ(avi.Type(KeyViewWidth), uint32_t{ZAN_ATTR_U16});
    EXPECT_EQ(avi.U16(KeyViewWidth), 640);
    EXPECT_EQ(avi.U16(KeyViewHeight), 480);
    EXPECT_EQ(avi.StreamCount(), 2u);
}

INSTANTIATE_TEST_SUITE_P(EitherIniFile, AviStereo, ::testing::Values("ZanMediaInfo3D.ini", "ZanMediaInfo.ini"));

TEST(AviStereo, SwitchOffOrOneVideoStream) {
    {
        // A folder without any ini file, so the switch has its default, off.
        LibraryFolder none;
        const Loaded avi = zantest::Load<AviParser>(TwoVideoAvi());
        EXPECT_EQ(avi->StereoEnabled(), 0u);
        EXPECT_EQ(avi.U32(KeyMediaType), MediaAvi);
        EXPECT_FALSE(avi.Has(KeyStereoLayout));
    }
    {
        // 0 in the 3D file, 1 in the main file: on.
        LibraryFolder ini("ZanMediaInfo3D.ini", "Avi3D=0");
        // The 3D file says 0 and the main one 1. The result is on, so a 0 in one file does not
        // overrule the other.
        ini.WriteSwitches("ZanMediaInfo.ini", "Avi3D=1");
        EXPECT_EQ(zantest::Load<AviParser>(TwoVideoAvi()).U32(KeyMediaType), MediaStereoAvi);
        // The switch is still on here, so it is the single video stream that keeps the file an
        // ordinary AVI.
        const Loaded single = zantest::Load<AviParser>(VideoAndAudioAvi());
        EXPECT_EQ(single.U32(KeyMediaType), MediaAvi);
        EXPECT_FALSE(single.Has(KeyViewWidth));
    }
    {
        // Only the value 1 turns the switch on; 2 is not read as true.
        LibraryFolder ini("ZanMediaInfo3D.ini", "Avi3D=2");
        EXPECT_EQ(zantest::Load<AviParser>(TwoVideoAvi()).U32(KeyMediaType), MediaAvi);
    }
}

// ---- RIFF WAVE --------------------------------------------------------------------

TEST(AviWave, DescribesOneAudioStream) {
    const Bytes pcm = WaveFormat(1, 2, 44100, 176400, 4, 16);
    // The "fact" chunk may come before the format chunk. Its count of 16 must not affect the
    // duration.
    for (bool withFact : {false, true}) {
        Bytes file =
            withFact
                ? Riff("WAVE", {Chunk("fact", Bytes{0x10, 0, 0, 0}), Chunk("fmt ", pcm), Chunk("data", Bytes(1000, 0))})
                : Riff("WAVE", {Chunk("fmt ", pcm), Chunk("data", Bytes(176400, 0))});
        const Loaded wav = zantest::Load<AviParser>(file);
        ASSERT_EQ(wav.result, ZAN_OK) << withFact;
        EXPECT_EQ(wav.U32(KeyMediaType), MediaWav);
        EXPECT_EQ(wav.U32(KeyHasAudio), 1u);
        const uint32_t riffSize = static_cast<uint32_t>(file.size() - 8);
        // This parser divides the RIFF size by the byte rate. With "fact" that is 1048 * 1000 /
        // 176400 = 5 ms, without it 176436 * 1000 / 176400 = 1000 ms.
        EXPECT_EQ(wav.Duration(), static_cast<uint32_t>(uint64_t{riffSize} * 1000 / 176400));
        EXPECT_EQ(wav.U32(KeyDuration), wav.Duration());
        EXPECT_EQ(wav.U32(KeyAudioBitRate), 1411200u);
        EXPECT_EQ(wav.Text16(KeyAudioCodecName), u"PCM");
        ASSERT_EQ(wav.StreamCount(), 1u);
        EXPECT_EQ(wav.Stream(0).kind, ZAN_STREAM_AUDIO);
        EXPECT_EQ(wav.Stream(0).format.audio.channels, 2);
        EXPECT_EQ(wav.Stream(0).format.audio.samplesPerSec, 44100u);
        EXPECT_EQ(wav.Format(0).codecId, 0x100001u);
        EXPECT_EQ(wav.Format(0).format.audio.bitRate, 1411200u);
    }
}

TEST(AviWave, FormatChunkMustComeFirst) {
    // The WAVE branch does not search for the format chunk as WavParser does: a LIST before it is
    // enough to fail here.
    const Bytes pcm = WaveFormat(1, 1, 8000, 16000, 2, 16);
    EXPECT_EQ(zantest::Load<AviParser>(Riff("WAVE", {Chunk("LIST", Bytes(8, 0)), Chunk("fmt ", pcm)})).result,
              ZAN_E_FAIL);
    EXPECT_EQ(zantest::Load<AviParser>(Riff("WAVE", {Chunk("data", Bytes(8, 0))})).result, ZAN_E_FAIL);
    // "fmt_" is accepted in this branch as well. With a byte rate of 0 the load succeeds with
    // duration 0; the bit rate is not derived from 8000 Hz and 16 bits to replace it.
    const Loaded zeroRate = zantest::Load<AviParser>(Riff("WAVE", {Chunk("fmt_", WaveFormat(1, 1, 8000, 0, 2, 16))}));
    ASSERT_EQ(zeroRate.result, ZAN_OK);
    EXPECT_EQ(zeroRate.Duration(), 0u);
}

// ---- detector, factory and fallback ---------------------------------------------------

MediaTypeCode Detect(const Bytes& bytes) {
    // The source is built on the caller's bytes and the handle on the source, so both locals are
    // declared in that order and used only inside this call.
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    return DetectAviOrWav(handle, u"/x.avi");
}

TEST(DetectAviOrWav, ByFormTypeOrByTheParserWithTheSwitchOn) {
    const Bytes wave = Riff("WAVE", {Chunk("fmt ", WaveFormat(1, 1, 8000, 16000, 2, 16))});
    {
        LibraryFolder none;
        // Two video streams, yet plain AVI: with the switch off the answer rests on the form type.
        EXPECT_EQ(Detect(TwoVideoAvi()), MediaAvi);
        EXPECT_EQ(Detect(wave), MediaWav);
        // Without the switch the parser is not run: any AVI form counts.
        EXPECT_EQ(Detect(Riff("AVI ", {})), MediaAvi);
        EXPECT_EQ(Detect(Riff("RMID", {})), 0u);
        EXPECT_EQ(Detect(Bytes{'R', 'I', 'F'}), 0u);
    }
    {
        LibraryFolder ini("ZanMediaInfo.ini", "Avi3D=1");
        // With the switch on the detector runs the parser and passes on its media type, so the
        // stream count now matters.
        EXPECT_EQ(Detect(TwoVideoAvi()), MediaStereoAvi);
        EXPECT_EQ(Detect(VideoAndAudioAvi()), MediaAvi);
        EXPECT_EQ(Detect(wave), MediaWav);
        // The parser fails (no streams); the form type still decides.
        EXPECT_EQ(Detect(Riff("AVI ", {})), MediaAvi);
    }
}

// Returned by value, so each test keeps the string in a local while its c_str() is in use.
std::u16string MediaPath(const char* name) {
    return zantest::MediaFile("avi/" + std::string(name)).u16string();
}

TEST(AviRequest, WavNamedAviLoadsThroughTheAviParser) {
    const std::u16string path = MediaPath("wav_named.avi");
    IMediaInfo* info = nullptr;
    // The result is a media code, not a success flag: 1 is WAV, although the name ends in .avi.
    EXPECT_EQ(GetMediaInfo(path.c_str(), &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&info)), 1);
    ASSERT_NE(info, nullptr);
    uint32_t ms = 0;
    info->GetDuration(&ms);
    // 1670 * 1000 / 16000 = 104.4, rounded down.
    EXPECT_EQ(ms, 104u);  // RIFF size 1670 at 16000 bytes per second
    // Attribute 2 is the AVI parser's.
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    // Only the AVI parser sets the video class, so its presence tells which parser loaded the
    // file.
    EXPECT_EQ(info->GetItem(KeyVideoClass, &type, &data, &size), ZAN_OK);
    // The call handed out a reference that the caller has to give back.
    info->Release();
    EXPECT_EQ(CheckMediaType(path.c_str()), 1);
}

TEST(AviRequest, AviNamedWavIsFoundByTheFallback) {
    TempDir dir;
    const fs::path path = dir / "movie.wav";
    // A copy under a .wav name, so the extension points to a parser that has to refuse the
    // content.
    fs::copy_file(zantest::MediaFile("avi/xvid_pcm.avi"), path);
    const std::u16string wide = Utf8ToUtf16(path.string());
    IMediaInfo* info = nullptr;
    // 512 is the media code for AVI: the answer follows the content found by the fallback, not the
    // extension.
    EXPECT_EQ(GetMediaInfo(wide.c_str(), &ZAN_IID_IMediaInfo, reinterpret_cast<void**>(&info)), 512);
    ASSERT_NE(info, nullptr);
    uint32_t count = 0;
    info->GetStreamCount(&count);
    EXPECT_EQ(count, 2u);
    info->Release();
    EXPECT_EQ(CheckMediaType(wide.c_str()), 512);
}

TEST(AviRequest, FallbackTriesTheAviParserBeforeTheWavParser) {
    // A WAV under an extension whose parser failed: the AVI parser loads it.
    const std::u16string path = MediaPath("wav_named.avi");
    IInfoAttributes* attrs = nullptr;
    // The second argument is the code of the type already tried, which the probe leaves out. With
    // 8 the AVI parser is still among the candidates and comes before the WAV parser.
    EXPECT_EQ(ProbeParsers(path.c_str(), 8, &ZAN_IID_IInfoAttributes, reinterpret_cast<void**>(&attrs)), 1u);
    ASSERT_NE(attrs, nullptr);
    uint32_t type = 0, size = 0;
    void* data = nullptr;
    EXPECT_EQ(attrs->GetItem(KeyVideoClass, &type, &data, &size), ZAN_OK);
    // The same pointer receives the second result below, so the first object has to be released
    // before it is overwritten.
    attrs->Release();
    // Skipped for the AVI code: the WAV parser loads it then.
    EXPECT_EQ(ProbeParsers(path.c_str(), 512, &ZAN_IID_IInfoAttributes, reinterpret_cast<void**>(&attrs)), 1u);
    ASSERT_NE(attrs, nullptr);
    // The same file and the same code 1, but no video class: this time the WAV parser loaded it.
    EXPECT_NE(attrs->GetItem(KeyVideoClass, &type, &data, &size), ZAN_OK);
    attrs->Release();
}

TEST(AviRequest, StereoFileThroughTheTypeCheck) {
    const std::u16string path = MediaPath("twoview.avi");
    // The same file gives 512 without the switch and 2048 with it, so a stored result from the
    // first call must not be reused for the second.
    EXPECT_EQ(CheckMediaType(path.c_str()), 512);
    LibraryFolder ini("ZanMediaInfo3D.ini", "Avi3D=1");
    EXPECT_EQ(CheckMediaType(path.c_str()), 2048);
}

// ---- real files --------------------------------------------------------------------------

// The files' streams, codes and sizes are in the oracle of tests/media;
// these are the rules it does not spell out.
TEST(AviRealFiles, VideoBitRateAndInfoTags) {
    const Loaded avi = zantest::LoadFile<AviParser>(zantest::MediaFile("avi/xvid_pcm.avi"));
    ASSERT_EQ(avi.result, ZAN_OK);
    // 38990 bytes over 1000 ms less the 128 kbit/s of the PCM stream.
    EXPECT_EQ(avi.U32(KeyVideoBitRate), 38990u * 8 - 128000);
    EXPECT_EQ(avi.U32(KeyAudioBitRate), 128000u);
    const std::string software = "Lavf59.27.100";
    // 13 characters and the closing zero make 14 bytes. The length is even, so no pad byte is
    // added to the raw tag.
    const Bytes expected(software.c_str(), software.c_str() + software.size() + 1);
    EXPECT_EQ(avi.Blob(KeyInfoIsft), expected);
    EXPECT_FALSE(avi.Has(KeyTitle));

    EXPECT_EQ(zantest::LoadFile<AviParser>(zantest::MediaFile("avi/title.avi")).Text(KeyTitle), "AVI Title Test");
}

TEST(AviRealFiles, AudioOnlyDurationIsTheFileAtTheByteRate) {
    const Loaded avi = zantest::LoadFile<AviParser>(zantest::MediaFile("avi/audio_mp3.avi"));
    ASSERT_EQ(avi.result, ZAN_OK);
    // The whole file of 10964 bytes at 4000 bytes a second gives 2741 ms, headers included.
    EXPECT_EQ(avi.Duration(), 10964u * 1000 / 4000);
    EXPECT_FALSE(avi.Has(KeyVideoBitRate));
}

TEST(AviRealFiles, TwoViewFileWithTheSwitchOn) {
    // Without this the file would be reported as a plain AVI and would have no view keys.
    LibraryFolder ini("ZanMediaInfo.ini", "Avi3D=1");
    const Loaded avi = zantest::LoadFile<AviParser>(zantest::MediaFile("avi/twoview.avi"));
    ASSERT_EQ(avi.result, ZAN_OK);
    EXPECT_EQ(avi.U32(KeyMediaType), 2048u);
    EXPECT_EQ(avi.U32(KeyStereoLayout), 5u);
    EXPECT_EQ(avi.U16(KeyViewWidth), 160);
    EXPECT_EQ(avi.U16(KeyViewHeight), 120);
    // The stereo path, with its lookup of the switch, must not add more than a few reads to a
    // small file.
    EXPECT_LE(avi.SystemReads(), 6u);
}

}  // namespace
}  // namespace zan
