// The shared DTS core header reader in the four stored forms of a frame.
#include <gtest/gtest.h>

#include <vector>

#include "formats/DtsHeader.h"
#include "unit/dts/DtsTestSupport.h"

namespace zan {
namespace {

using namespace dtstest;

TEST(DtsHeader, StoredForms) {
    const Bytes be = CoreFrame(1024);
    const auto h = ParseDtsHeader(be.data());
    ASSERT_TRUE(h);
    EXPECT_EQ(h->sampleRate, 48000u);
    EXPECT_EQ(h->samples, 512u);
    EXPECT_EQ(h->frameBytes, 1024u);
    EXPECT_EQ(h->channels, 3u);
    EXPECT_EQ(h->nominalBitRate, 1536000u);
    const auto le = ParseDtsHeader(Swapped(be).data());
    ASSERT_TRUE(le);
    EXPECT_EQ(le->frameBytes, 1024u);
    const std::vector<uint8_t> p14 = Packed14(1792);
    const auto b14 = ParseDtsHeader(p14.data());
    ASSERT_TRUE(b14);
    EXPECT_EQ(b14->packing, DtsPacking::Be14);
    EXPECT_EQ(b14->frameBytes, 2048u);
    EXPECT_EQ(b14->sampleRate, 48000u);
}

}  // namespace
}  // namespace zan
