/*
 * Opens audio files through the C exports and compares codes, stream data and attributes with
 * known values. The MP3 goes through zan_GetMediaInfo, the AMR file through zan_GetMediaInfo2,
 * which hands back an IInfoAttributes pointer. Both tests release the single reference they were
 * given and expect the count to reach zero.
 */
#include <gtest/gtest.h>

#include <string>

#include "abi/AbiSupport.h"
#include "zanMediaInfo.h"

namespace {

using zantest::AttrString;

// Returned by value: the temporary lives to the end of the full expression, so z() stays valid
// during the call it is passed to.
zantest::Utf16Path MediaPath(const char* name) { return zantest::Utf16Path(zantest::MediaFile(name)); }

TEST(AudioAbi, Mp3ThroughTheExports) {
    IMediaInfo* info = nullptr;
    ASSERT_EQ(zan_GetMediaInfo(MediaPath("cbr_mpeg1_mono_64k_tags.mp3").z(), &info), 9);
    ASSERT_NE(info, nullptr);
    uint32_t count = 0;
    EXPECT_EQ(info->GetStreamCount(&count), ZAN_OK);
    EXPECT_EQ(count, 1u);
    ZanStreamInfo stream{};
    EXPECT_EQ(info->GetStreamInfo(0, &stream), ZAN_OK);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(stream.codecName)), u"MPEG-1 layer 3");
    EXPECT_EQ(stream.format.audio.samplesPerSec, 44100u);
    // With one stream, index 1 is the first past the end.
    EXPECT_EQ(info->GetStreamInfo(1, &stream), ZAN_E_INVALIDARG);
    uint32_t ms = 0;
    EXPECT_EQ(info->GetDuration(&ms), ZAN_OK);
    // Accepts 2033 to 2074 ms.
    EXPECT_NEAR(ms, 2053.5, 20.5);
    EXPECT_EQ(AttrString(*info, ZAN_KeyTitle), u"Test Title");
    EXPECT_EQ(AttrString(*info, ZAN_KeyGenre), u"Rock");
    EXPECT_EQ(info->Release(), 0u);
}

TEST(AudioAbi, AacAndAmrThroughTheExports) {
    EXPECT_EQ(zan_CheckMediaType(MediaPath("adts_aac_lc_48k_mono.aac").z()), 10);
    EXPECT_EQ(zan_CheckMediaType(MediaPath("amr_nb_mr122.amr").z()), 11);
    // Layer II has its own code, 2, where the MP3 above gives 9.
    EXPECT_EQ(zan_CheckMediaType(MediaPath("mpeg1_layer2_mono_48k.mp2").z()), 2);

    IInfoAttributes* attributes = nullptr;
    ASSERT_EQ(zan_GetMediaInfo2(MediaPath("amr_nb_mr122.amr").z(), &ZAN_IID_IInfoAttributes,
                                reinterpret_cast<void**>(&attributes)),
              11);
    ASSERT_NE(attributes, nullptr);
    EXPECT_EQ(attributes->GetFormatCount(), 1u);
    ZanStreamFormat format{};
    EXPECT_EQ(attributes->GetStreamFormat(0, &format), ZAN_OK);
    EXPECT_EQ(format.codecId, 0x10001Cu);
    EXPECT_EQ(format.format.audio.bitRate, 12200u);
    EXPECT_EQ(attributes->GetDurationMs(), 2003u);
    EXPECT_EQ(attributes->Release(), 0u);
}

}  // namespace
