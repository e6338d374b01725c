// MXF: the header partition and its metadata (packages, tracks, essence
// descriptors and their coding labels), the footer partition for open or
// incomplete headers, run-ins, damaged files and the detector.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "io/CodecIds.h"
#include "io/MemorySource.h"
#include "parsers/mxf/MxfParser.h"
#include "unit/mxf/MxfTestSupport.h"

namespace zan {
namespace {

using namespace mxftest;
using zantest::Bytes;

// Builds small MXF files in memory, loads them with MxfParser and compares the reported streams,
// items and durations with numbers chosen in the fixture. Op1a holds the parts a test may change,
// its Metadata() turns them into a primer and sets, and File() places those between a header
// partition pack, fill, essence and an optional footer. The coding, sound and damage checks are
// table driven, with the input and the expected result side by side in a case. Durations are in
// milliseconds. The cost test at the end works on a sparse 4 GiB file on disk and also bounds how
// much of it is read.
TEST(MxfParser, Op1aWithPictureAndSound) {
    const auto mxf = zantest::Load<MxfParser>(File(Op1a{}.Metadata()));
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.U32(KeyMediaType), MediaMxf);
    EXPECT_EQ(mxf.Duration(), 2000u) << "50 edit units at 25/1";
    EXPECT_EQ(mxf.U32(KeyDuration), 2000u);
    ASSERT_EQ(mxf.StreamCount(), 2u);

    // Picture before sound follows the multiple descriptor, which refers to instance 31 (picture)
    // and then 32 (sound).
    const ZanStreamInfo video = mxf.Stream(0);
    EXPECT_EQ(video.kind, ZAN_STREAM_VIDEO);
    EXPECT_EQ(zantest::CodecName(video), "MPEG-2");
    EXPECT_EQ(mxf.Format(0).codecId, kCodecMpeg2);
    EXPECT_EQ(video.format.video.width, 720u);
    EXPECT_EQ(video.format.video.height, 576u);
    // The value sits under tag 0x8000, which has a meaning only through the primer entry that
    // Metadata() writes. A parser that ignored the primer could not connect 5000000 with the bit
    // rate.
    EXPECT_EQ(video.format.video.bitRate, 5000000u) << "the bit rate item the primer names";
    EXPECT_EQ(video.format.video.aspectX, 4u);
    EXPECT_EQ(video.format.video.aspectY, 3u);
    EXPECT_DOUBLE_EQ(video.format.video.frameRate, 25.0);

    const ZanStreamInfo audio = mxf.Stream(1);
    EXPECT_EQ(audio.kind, ZAN_STREAM_AUDIO);
    EXPECT_EQ(zantest::CodecName(audio), "PCM");
    EXPECT_EQ(mxf.Format(1).codecId, kCodecPcm);
    EXPECT_EQ(audio.format.audio.formatTag, 1);
    EXPECT_EQ(audio.format.audio.channels, 2);
    EXPECT_EQ(audio.format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(audio.format.audio.bitsPerSample, 24);
    // The block align comes from the wave descriptor and agrees with the other fields: 2 channels
    // of 24 bits are 2 * 3 = 6 bytes, and 48000 * 6 gives the 288000 bytes per second expected
    // next.
    EXPECT_EQ(audio.format.audio.blockAlign, 6);
    EXPECT_EQ(audio.format.audio.avgBytesPerSec, 288000u);
    // No bit rate item is written for sound, so this one is derived: 288000 bytes per second * 8 =
    // 2304000.
    EXPECT_EQ(mxf.Format(1).format.audio.bitRate, 2304000u);

    EXPECT_EQ(mxf.U16(KeyWidth), 720);
    EXPECT_EQ(mxf.U16(KeyHeight), 576);
    EXPECT_EQ(mxf.Double(KeyFrameRate), 25.0);
    EXPECT_EQ(mxf.Text(KeyVideoCodecName), "MPEG-2");
    EXPECT_EQ(mxf.Text(KeyAudioCodecName), "PCM");
    EXPECT_EQ(mxf.U32(KeyAudioBitRate), 2304000u);
    EXPECT_EQ(mxf.Bool(KeyHasVideo), 1u);
    EXPECT_EQ(mxf.Bool(KeyHasAudio), 1u);
    EXPECT_EQ(mxf.Text(KeyTitle), "Clip 7") << "the material package's name";
    // Three separate text items of the identification set are joined with single spaces.
    EXPECT_EQ(mxf.Text(KeyEncoder), "FFmpeg OP1a Muxer 59.27.100") << "the identification's company, product, version";
    EXPECT_EQ(mxf.U32(ZAN_ITEM_KEY(ZAN_KeyBitDepth, 0)), 8u) << "the CDCI component depth";
    EXPECT_EQ(mxf.Text(ZAN_ITEM_KEY(ZAN_KeyChromaSubsampling, 0)), "4:2:0") << "subsampled 2 by 2";
    // The second argument of the key is the stream index. The sound stream has no bit depth item
    // even though its format reports 24 bits per sample.
    EXPECT_FALSE(mxf.Has(ZAN_ITEM_KEY(ZAN_KeyBitDepth, 1)));
}

// One row of the picture table: the coding label and descriptor type to write, and the name and id
// to expect. Rows with kCodecNone cover codings that are reported by name but have no codec id.
struct PictureCase {
    const char* name;
    Label coding;
    uint8_t descriptor;
    const char* codecName;
    uint32_t codecId;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failures
// instead of the raw bytes of the struct.
void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class MxfPictureCoding : public ::testing::TestWithParam<PictureCase> {};

// Puts the row's label and descriptor type into an otherwise ordinary file, so a wrong name or id
// can come only from how these two are read.
TEST_P(MxfPictureCoding, NamesTheCodec) {
    const PictureCase& c = GetParam();
    Op1a op;
    op.pictureCoding = c.coding;
    op.pictureType = c.descriptor;
    // Without sound the multiple descriptor refers to the picture alone, which is why exactly one
    // stream is expected and index 0 is the stream under test.
    op.withSound = false;
    const auto mxf = zantest::Load<MxfParser>(File(op.Metadata()));
    ASSERT_TRUE(mxf.ok());
    ASSERT_EQ(mxf.StreamCount(), 1u);
    EXPECT_EQ(zantest::CodecName(mxf.Stream(0)), c.codecName);
    EXPECT_EQ(mxf.Format(0).codecId, c.codecId);
}

// The label decides the codec first. The two NoLabel rows differ only in descriptor type, CDCI
// giving "Uncompressed" and the MPEG-2 descriptor giving "MPEG-2", so they check the fallback to
// the descriptor. UnknownLabel checks that an unrecognised label is reported as "Unknown" and does
// not take that fallback. Row names become part of the test names, so they must be unique and made
// of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Labels, MxfPictureCoding,
    ::testing::Values(PictureCase{"Mpeg2LongGop", Coding(0x03, {0x02, 0x01, 0x01, 0x11}), kCdci, "MPEG-2", kCodecMpeg2},
                      PictureCase{"D10", Coding(0x01, {0x02, 0x01, 0x02, 0x01, 0x01}), kCdci, "MPEG-2", kCodecMpeg2},
                      PictureCase{"Mpeg4Visual", Coding(0x03, {0x02, 0x01, 0x20, 0x02, 0x03}), kCdci, "MPEG-4",
                                  kCodecMpeg4},
                      PictureCase{"H264", Coding(0x0A, {0x02, 0x01, 0x31, 0x70, 0x01}), kCdci, "H.264", kCodecH264},
                      PictureCase{"AvcIntra", Coding(0x0A, {0x02, 0x01, 0x32, 0x31, 0x04}), kCdci, "AVC-Intra",
                                  kCodecH264},
                      PictureCase{"Dv", Coding(0x01, {0x02, 0x02, 0x01, 0x02}), kCdci, "DV", kCodecDv},
                      PictureCase{"Jpeg2000", Coding(0x07, {0x02, 0x03, 0x01, 0x01}), kRgba, "JPEG 2000", kCodecNone},
                      PictureCase{"Vc3", Coding(0x0A, {0x02, 0x03, 0x02, 0x01}), kCdci, "DNxHD", kCodecNone},
                      PictureCase{"AvidDnxhd", Coding(0x0A, {0x02, 0x71, 0x03}), kCdci, "DNxHD", kCodecNone},
                      PictureCase{"AvidDnxhr", Coding(0x0A, {0x02, 0x71, 0x26}), kCdci, "DNxHR", kCodecNone},
                      PictureCase{"ProRes", Coding(0x0D, {0x02, 0x03, 0x06, 0x03}), kCdci, "ProRes", kCodecNone},
                      PictureCase{"Uncompressed", Coding(0x01, {0x01, 0x7F}), kCdci, "Uncompressed", kCodecNone},
                      PictureCase{"NoLabelCdci", Label(16, 0), kCdci, "Uncompressed", kCodecNone},
                      PictureCase{"NoLabelMpegDescriptor", Label(16, 0), kMpeg2Descriptor, "MPEG-2", kCodecMpeg2},
                      PictureCase{"UnknownLabel", Label(16, 0x77), kCdci, "Unknown", kCodecNone}),
    [](const auto& info) { return std::string(info.param.name); });

// One row of the sound table. An empty compression or container label means that the item is left
// out of the descriptor, not written as an empty value.
struct SoundCase {
    const char* name;
    uint8_t descriptor;
    Label compression;
    Label container;
    const char* codecName;
    uint32_t codecId;
    uint16_t formatTag;
};

void PrintTo(const SoundCase& c, std::ostream* os) { *os << c.name; }

class MxfSound : public ::testing::TestWithParam<SoundCase> {};

// Builds the sound descriptor by hand and hands it to Op1a as soundSet. The instance number 32 and
// track 3 must match what Op1a refers to, or the descriptor would not be reached through the
// multiple descriptor.
TEST_P(MxfSound, NamesTheCodec) {
    const SoundCase& c = GetParam();
    LocalSet sound = Sound(32, 3, c.descriptor);
    // Sound() writes neither 0x3D06 nor 0x3004, so adding them here does not leave two items with
    // the same tag.
    if (!c.compression.empty()) sound.Ul(0x3D06, c.compression);
    if (!c.container.empty()) sound.Ul(0x3004, c.container);
    Op1a op;
    op.soundSet = sound.Build();
    const auto mxf = zantest::Load<MxfParser>(File(op.Metadata()));
    ASSERT_TRUE(mxf.ok());
    ASSERT_EQ(mxf.StreamCount(), 2u);
    EXPECT_EQ(zantest::CodecName(mxf.Stream(1)), c.codecName);
    EXPECT_EQ(mxf.Format(1).codecId, c.codecId);
    EXPECT_EQ(mxf.Stream(1).format.audio.formatTag, c.formatTag);
    EXPECT_EQ(mxf.Stream(1).format.audio.channels, 2);
}

// GenericInD10 has the same descriptor type as GenericPcm and no compression label; its container
// label alone turns the result into AES3. The PCM and AC3 labels are spelled out because Coding()
// has a fixed picture prefix (04 01 02), while these continue with 04 02 02.
INSTANTIATE_TEST_SUITE_P(
    Descriptors, MxfSound,
    ::testing::Values(
        SoundCase{"Wave", kWave, {}, {}, "PCM", kCodecPcm, 1},
        SoundCase{"Aes3", kAes3, {}, {}, "AES3", kCodecPcm, 1},
        SoundCase{"GenericInD10", kGenericSound, {}, Container({0x01, 0x01, 0x01}), "AES3", kCodecPcm, 1},
        SoundCase{"GenericPcm", kGenericSound,
                  {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x02, 0x02, 0x01, 0x7F, 0, 0, 0}, {}, "PCM",
                  kCodecPcm, 1},
        SoundCase{"GenericAc3", kGenericSound,
                  {0x06, 0x0E, 0x2B, 0x34, 0x04, 0x01, 0x01, 0x01, 0x04, 0x02, 0x02, 0x02, 0x03, 0x02, 0x01, 0},
                  {}, "AC3", kCodecAc3, 0x2000},
        SoundCase{"GenericUnknown", kGenericSound, Label(16, 0x55), {}, "Unknown", kCodecNone, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks which of several height items is used and when it is doubled. Both files hold a primer
// and one descriptor without packages, so nothing else can supply a size.
TEST(MxfParser, SeparateFieldsGiveTheFrameHeightAndSampledSizeWins) {
    const Label d10 = Coding(0x01, {0x02, 0x01, 0x02, 0x01, 0x01});
    Bytes sets = Primer({});
    // Coded and sampled height are 304 and the display height 0x3208 is 288. Layout 1 in 0x320C
    // means separate fields, so the result is 2 * 304 = 608; starting from the display height
    // would give 576.
    sets.Append(LocalSet(kCdci)
                    .Id(1)
                    .Ul(0x3201, d10)
                    .U32(0x3203, 720)
                    .U32(0x3202, 304)
                    .U32(0x3205, 720)
                    .U32(0x3204, 304)
                    .U32(0x3208, 288)
                    .U8(0x320C, 1)
                    .Rate(0x3001, 25, 1)
                    .Build());
    auto mxf = zantest::Load<MxfParser>(File(sets));
    ASSERT_TRUE(mxf.ok());
    ASSERT_EQ(mxf.StreamCount(), 1u);
    EXPECT_EQ(mxf.Stream(0).format.video.height, 608u) << "two fields of 304 sampled lines";

    Bytes cropped = Primer({});
    // No frame layout is written here, so the height is taken as it stands, without doubling.
    cropped.Append(LocalSet(kCdci)
                       .Id(1)
                       .Ul(0x3201, Coding(0x0A, {0x02, 0x71, 0x03}))
                       .U32(0x3203, 1920)
                       .U32(0x3202, 1088)
                       .U32(0x3205, 1920)
                       .U32(0x3204, 1080)
                       .Build());
    mxf = zantest::Load<MxfParser>(File(cropped));
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.Stream(0).format.video.height, 1080u) << "the sampled height, not the coded 1088";
}

// ---- the footer partition ------------------------------------------------

TEST(MxfParser, OpenHeaderTakesTheFooterMetadata) {
    // The length of -1 goes into the sequences and clips of both packages, so the header offers no
    // usable track duration. The footer repeats the same sets with 75 edit units, and 75 / 25 = 3
    // s gives the 3000 expected below.
    Op1a open;
    open.length = -1;  // not known while the file was written
    Op1a closed;
    closed.length = 75;
    // With false, the footer offset in the header pack stays 0 and the footer can be located only
    // through the random index pack at the end of the file.
    for (const bool offsetInHeader : {true, false}) {
        const auto mxf = zantest::Load<MxfParser>(
            File(open.Metadata(), kOpenIncomplete, closed.Metadata(), true, {}, offsetInHeader));
        ASSERT_TRUE(mxf.ok());
        EXPECT_EQ(mxf.Duration(), 3000u) << (offsetInHeader ? "footer offset in the header" : "found through the RIP");
        EXPECT_EQ(mxf.StreamCount(), 2u);
    }
}

TEST(MxfParser, OpenHeaderWithoutFooterMetadataTakesTheIndexDuration) {
    Op1a open;
    open.length = -1;
    // Both segments have start position 0 and differ in duration, so the 50 units expected are the
    // sum 30 + 20. Taking the last segment alone would give 800 ms.
    const Bytes index = IndexSegment(25, 1, 30).Append(IndexSegment(25, 1, 20));
    const auto mxf = zantest::Load<MxfParser>(File(open.Metadata(), kOpenIncomplete, {}, true, index, false));
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.Duration(), 2000u) << "50 indexed edit units at 25/1";
    EXPECT_EQ(mxf.StreamCount(), 2u);
}

// The footer holds a different length on purpose: 500 units would be 20000 ms. Getting 2000 shows
// that a closed and complete header is used as it is, even though its pack points at the footer.
TEST(MxfParser, ClosedCompleteHeaderIsNotCompletedFromTheFooter) {
    Op1a header;
    Op1a footer;
    footer.length = 500;
    const auto mxf = zantest::Load<MxfParser>(File(header.Metadata(), kClosedComplete, footer.Metadata(), true));
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.Duration(), 2000u);
}

TEST(MxfParser, RunInBeforeTheHeaderPartition) {
    // The filler byte 0x55 does not occur in the partition key, so the first match of the key is
    // the real header at offset 1000.
    Bytes file = Bytes().Fill(1000, 0x55).Append(File(Op1a{}.Metadata()));
    const auto mxf = zantest::Load<MxfParser>(file);
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.StreamCount(), 2u);
    MemorySource memory(file.vec());
    SourceHandle handle(&memory);
    // The detector has to skip the run-in as well, since it looks at the file separately from the
    // parser. The file name is left empty, so the content alone must be enough.
    EXPECT_EQ(DetectMxf(handle, u""), MediaMxf);

    // 70000 is past the limit of 65536 bytes, so the header is not looked for that far in and the
    // load fails.
    const Bytes tooLate = Bytes().Fill(70000, 0x55).Append(File(Op1a{}.Metadata()));
    EXPECT_FALSE(zantest::Load<MxfParser>(tooLate).ok()) << "a run-in is at most 64 KiB";
}

TEST(MxfParser, DescriptorsWithoutPackagesAreStillListed) {
    Bytes sets = Primer({});
    // The linked track is 0 because there is no track to link to. With no sequence to give a
    // length, the duration comes from item 0x3002: 100 units at 25/1 are 4000 ms.
    sets.Append(Picture(1, 0, kMpeg2Coding).I64(0x3002, 100).Build()).Append(Sound(2, 0).I64(0x3002, 100).Build());
    const auto mxf = zantest::Load<MxfParser>(File(sets));
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.StreamCount(), 2u);
    EXPECT_EQ(mxf.Duration(), 4000u) << "the container duration of the descriptors";
}

// ---- damaged and hostile files -------------------------------------------

struct DamageCase {
    const char* name;
    Bytes file;
    bool loads;
    uint32_t streams;
};

// Prints the name alone; without it a failure would dump the file's bytes, which for ManySets is
// over a megabyte.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

class MxfDamage : public ::testing::TestWithParam<DamageCase> {};

// A file either fails to load as a whole or loads with the streams that could still be read. The
// cases also exercise reading past the end, endless recursion and oversized counts, which would
// show up as a crash or a hang, not as a failed comparison.
TEST_P(MxfDamage, FailsOrKeepsWhatItRead) {
    const DamageCase& c = GetParam();
    const auto mxf = zantest::Load<MxfParser>(c.file);
    EXPECT_EQ(mxf.ok(), c.loads);
    if (c.loads) {
        EXPECT_EQ(mxf.StreamCount(), c.streams);
    }
}

// Makes the table by building a good file and changing single bytes, or by building sets that
// contradict themselves. Offsets into a file rest on the fixed layout of the pack: a 16-byte key,
// 4 length bytes, then the value.
std::vector<DamageCase> DamageCases() {
    const Bytes good = File(Op1a{}.Metadata());
    std::vector<DamageCase> cases;
    // The unchanged file is the control: it shows that the failures below come from the change and
    // not from the fixture.
    cases.push_back({"Good", good, true, 2});
    cases.push_back({"Empty", Bytes(), false, 0});
    {
        Bytes b = good;
        // Byte 13 of the partition key is the kind.
        b[13] = 0x03;  // a body partition first
        cases.push_back({"BodyPartitionFirst", b, false, 0});
    }
    {
        Bytes b = good;
        // Byte 16 is the first length byte, right after the key. With the high bit set, its low
        // seven bits count the length bytes that follow, so 0x89 asks for nine, more than a 64-bit
        // length can hold.
        b[16] = 0x89;  // a length of nine bytes
        cases.push_back({"BerLengthOfNineBytes", b, false, 0});
    }
    {
        Bytes b = good;
        b[16] = 0x80;  // an unknown length
        cases.push_back({"BerLengthUnknown", b, false, 0});
    }
    // The key and length are well formed, but the value has 40 bytes where the full pack has 88.
    cases.push_back({"PackShorterThanItsFields", Klv(PartitionKey(kHeader, kClosedComplete), Bytes().Zeros(40)), false, 0});
    cases.push_back({"HeaderOnly", PartitionPack(kHeader, kClosedComplete, {}), false, 0});
    // The 900 bytes hold the pack, fill, primer and the sets up to the source clip of the timecode
    // track. No descriptor has been reached by then, so there is no stream to report.
    cases.push_back({"CutInTheMetadata", Bytes().Append(std::vector<uint8_t>(good.vec().begin(), good.vec().begin() + 900)),
                     false, 0});
    {
        // A set whose length runs past the file.
        Bytes sets = Primer({});
        sets.Append(Picture(1, 0, kMpeg2Coding).Build());
        Bytes broken = LocalSet(kWave).Id(2).Build();
        // Overwrites the length of the second descriptor, which starts at offset 16, with 0x83 and
        // FFFFFF: three length bytes giving 16777215. The picture descriptor before it is intact
        // and is the one stream expected.
        broken.PutBE32(16, 0x83FFFFFF);
        sets.Append(broken);
        cases.push_back({"SetLongerThanTheFile", File(sets), true, 1});
    }
    {
        Bytes sets = Primer({});
        // The package names itself as its descriptor, and the multiple descriptor below lists
        // itself three times. Following references without a guard would not end; the picture
        // descriptor still has to be found.
        sets.Append(LocalSet(kSourcePackage).Id(9).Refs(0x4403, {}).Ref(0x4701, 9).Build());
        sets.Append(LocalSet(kMultiple).Id(8).Refs(0x3F01, {8, 8, 8}).Build());
        sets.Append(Picture(1, 0, kMpeg2Coding).Build());
        cases.push_back({"SelfReferences", File(sets), true, 1});
    }
    {
        // Batch and primer counts far beyond their items.
        Bytes primer;
        // The value has just the 8 bytes of count and entry size. Multiplied in 32 bits,
        // 0xFFFFFFFF * 18 would wrap, so the count has to be limited by the bytes present.
        PutLabel(primer, kPrimerKey).U8(0x83).BE24(8).BE32(0xFFFFFFFF).BE32(18);
        Bytes sets = primer;
        Bytes batch;
        // Claims 0xFFFFFFFF references of 16 bytes but has room for two. The descriptor reference
        // added after this item must still be read.
        batch.BE32(0xFFFFFFFF).BE32(16).Zeros(32);
        sets.Append(LocalSet(kSourcePackage).Id(9).Item(0x4403, batch).Ref(0x4701, 1).Build());
        sets.Append(Picture(1, 0, kMpeg2Coding).Build());
        cases.push_back({"CountsPastTheirItems", File(sets), true, 1});
    }
    {
        Bytes sets = Primer({});
        // 10000 sound descriptors go in and 8192 streams are expected: a limit keeps a file from
        // growing the list without bound, and reaching it is not an error.
        for (int i = 0; i < 10000; ++i) sets.Append(Sound(static_cast<uint32_t>(1000 + i), 0).Build());
        cases.push_back({"ManySets", File(sets), true, 8192});
    }
    {
        Op1a open;
        open.length = -1;
        Bytes b = File(open.Metadata(), kOpenIncomplete, {}, true);
        // The last four bytes of the file give the pack's total size, from which its start is
        // found by going back from the end. 0xFFFFFFF0 would lead to before the start of the file.
        b.PutBE32(b.size() - 4, 0xFFFFFFF0);  // the RIP's length
        cases.push_back({"RipLengthPastTheFile", b, true, 2});
    }
    {
        Op1a open;
        open.length = -1;
        Bytes b = File(open.Metadata(), kOpenIncomplete, {}, true);
        // 16 key bytes, 4 length bytes and 24 bytes into the value lead to the footer offset. This
        // replaces its upper four bytes, giving an offset far past the end that is still positive
        // as a signed number.
        b.PutBE32(24 + 16 + 4, 0x7FFFFFFF);  // the footer offset, past the end
        cases.push_back({"FooterOffsetPastTheEnd", b, true, 2});
    }
    {
        Op1a open;
        open.length = -1;
        // At 1/1000000000 an edit unit lasts 10^9 seconds, so nearly INT64_MAX units in
        // milliseconds do not fit in 64 bits. The row checks that the file still loads with both
        // streams, not what duration comes out.
        cases.push_back({"HugeIndexDuration",
                         File(open.Metadata(), kOpenIncomplete, {}, true, IndexSegment(1, 1000000000, INT64_MAX - 5)),
                         true, 2});
    }
    {
        Op1a bad;
        // A rate of 0/0 would divide by zero if it were used for a duration. No package refers to
        // instance 500, so the two normal streams remain.
        bad.extraSets.push_back(LocalSet(kTrack).Id(500).Rate(0x4B01, 0, 0).Build());
        cases.push_back({"TrackWithoutRate", File(bad.Metadata()), true, 2});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Files, MxfDamage, ::testing::ValuesIn(DamageCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MxfParser, EditRateWithoutDenominatorGivesNoDuration) {
    Bytes sets = Primer({});
    // Picture() has already written 25/1 under 0x3001, and this appends a second item with the
    // same tag. The later one counts: with 25/1, 100 units would give 4000 instead of 0.
    sets.Append(Picture(1, 0, kMpeg2Coding).Rate(0x3001, 25, 0).I64(0x3002, 100).Build());
    const auto mxf = zantest::Load<MxfParser>(File(sets));
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.Duration(), 0u);
}

TEST(MxfDetector, HeaderPartitionPack) {
    const Bytes good = File(Op1a{}.Metadata());
    Bytes footerFirst = good;
    // A footer kind in an otherwise good pack must not be taken for the start of a file; the
    // detector answers 0 when it finds no header partition.
    footerFirst[13] = 0x04;
    for (const auto& [bytes, expected] :
         {std::pair{good, MediaMxf}, std::pair{footerFirst, 0u}, std::pair{Bytes().Zeros(100), 0u}}) {
        MemorySource memory(bytes.vec());
        SourceHandle handle(&memory);
        EXPECT_EQ(DetectMxf(handle, u""), expected);
    }
}

// 4 GiB files: a closed header is all that is read; an open one adds the
// footer at the end of the file and the random index pack.
class MxfHeaderCost : public ::testing::TestWithParam<bool> {};

// Builds a small file, cuts it before the footer and writes the two pieces at the start and the
// end of a sparse file. The gap stands for essence, which the parser must not read through, and
// the limits on reads and bytes would show it if it did.
TEST_P(MxfHeaderCost, FourGigabyteFileIsDescribedFromItsPartitions) {
#ifdef _WIN32
    GTEST_SKIP() << "needs a sparse file";
#endif
    const bool open = GetParam();
    constexpr uint64_t kSize = uint64_t{4} << 30;
    Op1a header;
    if (open) header.length = -1;
    Op1a footer;
    footer.length = 100000;
    // Built with a footer in both variants, so the closed run also shows that an available footer
    // is not read.
    const Bytes small = File(header.Metadata(), open ? kOpenIncomplete : kClosedComplete, footer.Metadata(), true);
    // The head up to its essence, then the footer and RIP moved to the end.
    const size_t footerAt = small.size() - (footer.Metadata().size() + PartitionPack(kFooter, 4, {}).size() + 48);
    std::vector<uint8_t> head(small.vec().begin(), small.vec().begin() + static_cast<long>(footerAt));
    std::vector<uint8_t> tail(small.vec().begin() + static_cast<long>(footerAt), small.vec().end());
    const uint64_t newFooter = kSize - tail.size();
    // The header's footer offset (at 16 + 4 + 24) and the footer's own and
    // the RIP's offsets point at the new place.
    for (int i = 0; i < 8; ++i) head[16 + 4 + 24 + i] = static_cast<uint8_t>(newFooter >> (56 - 8 * i));
    // In the footer pack the partition's own offset is 8 bytes into the value and the footer
    // offset 24 bytes, hence two loops over the same tail.
    for (int i = 0; i < 8; ++i) tail[16 + 4 + 8 + i] = static_cast<uint8_t>(newFooter >> (56 - 8 * i));
    for (int i = 0; i < 8; ++i) tail[16 + 4 + 24 + i] = static_cast<uint8_t>(newFooter >> (56 - 8 * i));
    // The random index pack ends with the footer's 8-byte offset and a 4-byte length, so the
    // offset begins 12 bytes before the end. The length stays valid because the pack itself does
    // not change size.
    for (int i = 0; i < 8; ++i) tail[tail.size() - 12 + i] = static_cast<uint8_t>(newFooter >> (56 - 8 * i));

    zantest::TempDir dir;
    const auto path = dir.WriteSparse("big.mxf", kSize, {{0, head}, {newFooter, tail}});
    if (path.empty()) GTEST_SKIP() << "no sparse file";

    const auto start = std::chrono::steady_clock::now();
    const auto mxf = zantest::LoadFile<MxfParser>(path);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(mxf.ok());
    EXPECT_EQ(mxf.StreamCount(), 2u);
    // The open header takes the footer's 100000 units: 100000 / 25 = 4000 s. The closed one keeps
    // its own 50.
    EXPECT_EQ(mxf.Duration(), open ? 4000000u : 2000u);
    // An open header is allowed two more reads, for the random index pack and the footer at the
    // far end.
    EXPECT_LE(mxf.SystemReads(), open ? 4u : 2u);
    EXPECT_LE(mxf.SystemBytes(), 96u * 1024);
    std::printf("[ cost     ] MXF as 4 GiB, %s header: %llu reads, %llu bytes, %lld us\n", open ? "open" : "closed",
                static_cast<unsigned long long>(mxf.SystemReads()), static_cast<unsigned long long>(mxf.SystemBytes()),
                static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
}

INSTANTIATE_TEST_SUITE_P(Headers, MxfHeaderCost, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "Open" : "Closed"); });

}  // namespace
}  // namespace zan
