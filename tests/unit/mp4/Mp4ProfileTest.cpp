// Profile and level naming, the AVC configuration record with its
// sequence parameter set, and the elementary stream descriptor.
#include <gtest/gtest.h>

#include "common/Readers.h"
#include "unit/mp4/Mp4BoxBuilder.h"
#include "core/AttributeKeys.h"
#include "core/AttributeStore.h"
#include "parsers/mp4/Mp4Descriptors.h"
#include "formats/H264Profiles.h"
#include "parsers/mp4/Mp4ProfileNames.h"
#include "platform/Text.h"

namespace zan {
namespace {

using namespace zan::test;

// Checks the MP4 parser's codec helpers by feeding them small hand-built byte arrays. The name
// functions turn profile and level codes into text directly. The configuration readers take a
// cursor over the bytes and leave their findings in an attribute store, where an absent key means
// nothing was found. The descriptor readers share one cursor instead, so the decoder configuration
// has to be read before the audio configuration that follows it.
std::string Name(const std::u16string& s) { return Utf16ToUtf8(s); }

// The store's text of a key in UTF-8, as the shared readers give it.
std::optional<std::string> StringAttr(AttributeStore& a, uint32_t key) {
    const auto text = zantest::AttrString(a, key);
    return text ? std::optional<std::string>(zantest::Utf8(*text)) : std::nullopt;
}

TEST(Mp4ProfileNames, H264) {
    EXPECT_EQ(Name(H264ProfileLevelName(100, 41)), "H.264 High@L4.1");
    EXPECT_EQ(Name(H264ProfileLevelName(66, 30)), "H.264 Baseline@L3.0");
    EXPECT_EQ(Name(H264ProfileLevelName(144, 51)), "H.264 High 4:4:4@L5.1");
    // Profile and level are named independently: 118 has no name but level 40 still gives its
    // suffix, while level 9 below drops the suffix and keeps the profile.
    EXPECT_EQ(Name(H264ProfileLevelName(118, 40)), "@L4.0");
    EXPECT_EQ(Name(H264ProfileLevelName(244, 13)), "H.264 High 4:4:4 Predictive@L1.3");
    EXPECT_EQ(Name(H264ProfileLevelName(77, 9)), "H.264 Main");
    EXPECT_EQ(Name(H264ProfileLevelName(1, 2)), "");
}

TEST(Mp4ProfileNames, Mpeg4Visual) {
    EXPECT_EQ(Name(Mpeg4VisualProfileName(0xF5)), "MPEG-4 Advanced Simple @ L5");
    EXPECT_EQ(Name(Mpeg4VisualProfileName(0x10)), "MPEG-4 Simple Scalable @ L0");
    EXPECT_EQ(Name(Mpeg4VisualProfileName(0xF7)), "MPEG-4 Advanced Simple @ L3b");
    EXPECT_EQ(Name(Mpeg4VisualProfileName(0xB2)), "MPEG-4 Advanced Coding Efficieny @ L2");
    EXPECT_EQ(Name(Mpeg4VisualProfileName(0x09)), "");
    // Counting over all 256 codes catches an entry gained or lost that the samples above do not
    // touch.
    int named = 0;
    for (int code = 0; code < 256; ++code) named += Mpeg4VisualProfileName(static_cast<uint8_t>(code)).empty() ? 0 : 1;
    EXPECT_EQ(named, 59);
}

// A sequence parameter set NAL: header 0x67, profile_idc, constraint
// flags, level_idc, then seq_parameter_set_id ue(0) and a stop bit.
Bytes Sps(uint8_t profile, uint8_t level) { return {0x67, profile, 0x00, level, 0xF0}; }

TEST(Mp4Avc, ConfigurationRecordAndParameterSets) {
    AttributeStore a;
    const Bytes pps = {0x68, 0xEE, 0x3C, 0x80};
    const Bytes box = AvcC(100, 41, Sps(100, 41), pps);
    ByteCursor c(box.data(), box.size());
    // The returned count covers the whole box, its 8-byte header included.
    EXPECT_EQ(ReadAvcConfiguration(c, a), box.size());
    EXPECT_EQ(a.GetU32(KeyH264Profile), 100u);
    EXPECT_EQ(a.GetU32(KeyH264Level), 41u);
    EXPECT_EQ(StringAttr(a, KeyProfileName), "H.264 High@L4.1");
    ASSERT_NE(a.FindValue(KeySps), nullptr);
    // The stored blob is the bare NAL with its header byte, without the 16-bit length that
    // precedes it in the record.
    EXPECT_EQ(a.FindValue(KeySps)->length, 5u);
    ASSERT_NE(a.FindValue(KeyPps), nullptr);
    EXPECT_EQ(a.FindValue(KeyPps)->length, 4u);
}

TEST(Mp4Avc, ParameterSetProfileWins) {
    AttributeStore a;
    // Record and parameter set disagree on purpose (77 at 30 against 100 at 31), so the values
    // show which one was used. The name must follow the same source.
    const Bytes box = AvcC(77, 30, Sps(100, 31), {});
    ByteCursor c(box.data(), box.size());
    ReadAvcConfiguration(c, a);
    EXPECT_EQ(a.GetU32(KeyH264Profile), 100u);
    EXPECT_EQ(a.GetU32(KeyH264Level), 31u);
    EXPECT_EQ(StringAttr(a, KeyProfileName), "H.264 High@L3.1");
    EXPECT_EQ(a.FindValue(KeyPps), nullptr);
}

TEST(Mp4Avc, MultiviewProfileKeepsRecordLevel) {
    AttributeStore a;
    // Profile 118 is an exception to the rule above: the set says level 41, yet the record's 40
    // stays.
    const Bytes box = AvcC(118, 40, Sps(118, 41), {});
    ByteCursor c(box.data(), box.size());
    ReadAvcConfiguration(c, a);
    EXPECT_EQ(a.GetU32(KeyH264Profile), 118u);
    EXPECT_EQ(a.GetU32(KeyH264Level), 40u);
    EXPECT_EQ(StringAttr(a, KeyProfileName), "@L4.0");
}

TEST(Mp4Avc, UnlistedBytesGiveNoName) {
    AttributeStore a;
    // With no parameter set the record's own numbers are stored. The name for them is empty, and
    // then the key is left out rather than set to an empty string.
    const Bytes box = AvcC(1, 2, {}, {});
    ByteCursor c(box.data(), box.size());
    ReadAvcConfiguration(c, a);
    EXPECT_EQ(a.GetU32(KeyH264Profile), 1u);
    EXPECT_EQ(a.FindValue(KeyProfileName), nullptr);
}

TEST(Mp4Avc, ShortParameterSets) {
    {
        AttributeStore a;
        const Bytes nal = {0x67};
        SetSpsProfileLevel(nal, a);
        EXPECT_EQ(a.FindValue(KeyH264Profile), nullptr);
    }
    {
        // profile_idc only: 202 from it, 203 left alone.
        AttributeStore a;
        a.SetU32(KeyH264Level, 30);
        // 0x4D is 77. The NAL ends after the constraint flags, so there is no level byte to
        // replace the 30 set beforehand.
        const Bytes nal = {0x67, 0x4D, 0x80};
        SetSpsProfileLevel(nal, a);
        EXPECT_EQ(a.GetU32(KeyH264Profile), 77u);
        EXPECT_EQ(a.GetU32(KeyH264Level), 30u);
    }
}

TEST(Mp4Avc, SecondSequenceParameterSetIsSteppedOver) {
    // Two SPS, then one PPS: the PPS count is read after both.
    Bytes p = {1, 100, 0, 30, 0xFF, 0xE2};
    const Bytes sps1 = Sps(100, 30);
    // Only this set says level 31; the record and the first set both say 30, so a 30 shows that
    // this one changed nothing.
    const Bytes sps2 = Sps(100, 31);
    const Bytes pps = {0x68, 0xEE, 0x3C, 0x80};
    Append(p, Cat(Be16(5), sps1, Be16(5), sps2, Bytes{1}, Be16(4), pps));
    const Bytes box = Box("avcC", p);
    AttributeStore a;
    ByteCursor c(box.data(), box.size());
    ReadAvcConfiguration(c, a);
    EXPECT_EQ(a.GetU32(KeyH264Level), 30u);  // from the first set only
    ASSERT_NE(a.FindValue(KeyPps), nullptr);
    // Without stepping over the second set, the high byte of its length, 0, would be taken as the
    // PPS count.
    EXPECT_EQ(a.FindValue(KeyPps)->length, 4u);
}

TEST(Mp4Avc, TruncatedRecordKeepsWhatWasRead) {
    const Bytes full = AvcC(100, 41, Sps(100, 41), {});
    for (size_t cut = 0; cut < full.size(); ++cut) {
        AttributeStore a;
        ByteCursor c(full.data(), cut);
        EXPECT_LE(ReadAvcConfiguration(c, a), cut);
        // Eight header bytes and the version byte put the profile at offset 9, so a cut of 10 is
        // the first to include it. A cut of exactly 9 is not checked.
        if (cut >= 10) {
            EXPECT_EQ(a.GetU32(KeyH264Profile), 100u) << cut;
        } else if (cut < 9) {
            EXPECT_EQ(a.FindValue(KeyH264Profile), nullptr) << cut;
        }
    }
}

TEST(Mp4Esds, DescriptorLengths) {
    const Bytes one = {0x25};
    // Each byte carries seven bits and a set high bit means more follow, so three 0x80 bytes are
    // mere padding.
    const Bytes four = {0x80, 0x80, 0x80, 0x25};
    // (1 << 7) | 1 = 129.
    const Bytes two = {0x81, 0x01};
    uint32_t n = 0;
    ByteCursor c1(one.data(), one.size());
    ASSERT_TRUE(ReadDescriptorLength(c1, &n));
    EXPECT_EQ(n, 0x25u);
    ByteCursor c4(four.data(), four.size());
    ASSERT_TRUE(ReadDescriptorLength(c4, &n));
    EXPECT_EQ(n, 0x25u);
    ByteCursor c2(two.data(), two.size());
    ASSERT_TRUE(ReadDescriptorLength(c2, &n));
    EXPECT_EQ(n, 129u);
}

TEST(Mp4Esds, AudioConfiguration) {
    const Bytes esds = Esds(0x40, 160000, 128000, {0x12, 0x10});
    // Skips the 8-byte box header and the 4-byte version and flags, to start at the first
    // descriptor.
    ByteCursor c(esds.data() + 12, esds.size() - 12);
    DecoderConfig config;
    ASSERT_TRUE(ReadEsDecoderConfig(c, &config));
    EXPECT_EQ(config.objectType, 0x40);
    EXPECT_EQ(config.BitRate(), 128000u);
    AudioSpecificInfo info;
    ASSERT_TRUE(ReadAudioSpecificInfo(c, &info));
    // 0x12 0x10 splits into object type 2 (5 bits), frequency index 4 (4 bits), which is 44100 Hz,
    // and channel configuration 2 (4 bits).
    EXPECT_EQ(info.samplesPerSec, 44100u);
    EXPECT_EQ(info.channels, 2);
}

TEST(Mp4Esds, OptionalEsFieldsAreSkipped) {
    // flags 0xE0: depends-on id, a 3-byte URL, an OCR id.
    const Bytes dcd = Cat(Bytes{4, 13, 0x40, 0x15}, Be24(0), Be32(64000), Be32(0));
    // The length is 3 for id and flags, 2 for the depends-on id, 4 for the URL with its length
    // byte, 2 for the OCR id and 15 for the decoder configuration: 26.
    const Bytes es = Cat(Bytes{3, static_cast<uint8_t>(3 + 2 + 4 + 2 + dcd.size())}, Be16(1), Bytes{0xE0}, Be16(2),
                         Bytes{3}, Text("abc"), Be16(3), dcd);
    ByteCursor c(es.data(), es.size());
    DecoderConfig config;
    ASSERT_TRUE(ReadEsDecoderConfig(c, &config));
    // The average rate is 0 here, so the maximum of 64000 is reported.
    EXPECT_EQ(config.BitRate(), 64000u);
}

TEST(Mp4Esds, UnusableAudioConfigurations) {
    AudioSpecificInfo info;
    const Bytes escape = {5, 2, 0x17, 0x80};     // frequency index 15
    const Bytes noChannels = {5, 2, 0x12, 0x00};  // channel configuration 0
    const Bytes reserved = {5, 2, 0x16, 0x88};    // index 13: keeps the entry's rate
    // The payload is the valid one from the test above, so the tag alone causes the refusal.
    const Bytes privateTag = {0x60, 2, 0x12, 0x10};
    ByteCursor a(escape.data(), escape.size());
    EXPECT_FALSE(ReadAudioSpecificInfo(a, &info));
    ByteCursor b(noChannels.data(), noChannels.size());
    EXPECT_FALSE(ReadAudioSpecificInfo(b, &info));
    ByteCursor d(privateTag.data(), privateTag.size());
    EXPECT_FALSE(ReadAudioSpecificInfo(d, &info));
    // A refused descriptor is still consumed, payload included.
    EXPECT_EQ(d.Left(), 0u);
    ByteCursor r(reserved.data(), reserved.size());
    ASSERT_TRUE(ReadAudioSpecificInfo(r, &info));
    // Index 13 is no failure: a rate of 0 is returned along with the valid channel count.
    EXPECT_EQ(info.samplesPerSec, 0u);
    EXPECT_EQ(info.channels, 1);
}

TEST(Mp4Esds, VisualProfileSearch) {
    {
        AttributeStore a;
        const Bytes dsi = {5, 8, 0, 0, 1, 0xB0, 0xF5, 0, 0, 1};
        ReadMpeg4VisualProfile(dsi.data(), dsi.size(), 40, a);
        EXPECT_EQ(a.GetU32(KeyMpeg4ProfileLevel), 245u);
        EXPECT_EQ(StringAttr(a, KeyProfileName), "MPEG-4 Advanced Simple @ L5");
    }
    {
        AttributeStore a;
        // The declared length of 8 exceeds the six bytes present, yet the profile byte is found.
        // Its raw code is stored even though it has no name.
        const Bytes dsi = {5, 8, 0, 0, 1, 0xB0, 0x09, 0};
        ReadMpeg4VisualProfile(dsi.data(), dsi.size(), 40, a);
        EXPECT_EQ(a.GetU32(KeyMpeg4ProfileLevel), 9u);
        EXPECT_EQ(a.FindValue(KeyProfileName), nullptr);
    }
    {
        // The start code must be followed by a byte inside the buffer.
        AttributeStore a;
        const Bytes dsi = {5, 4, 0, 0, 1, 0xB0};
        ReadMpeg4VisualProfile(dsi.data(), dsi.size(), 40, a);
        EXPECT_EQ(a.FindValue(KeyMpeg4ProfileLevel), nullptr);
    }
}

}  // namespace
}  // namespace zan
