// Raw DTS streams: the first core frame, the chain, and the
// DTS-HD extension substreams after it.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "formats/DtsHeader.h"
#include "parsers/dts/DtsParser.h"
#include "unit/dts/DtsTestSupport.h"

namespace zan {
namespace {

using namespace dtstest;

TEST(DtsParser, ChainDurationAndExtension) {
    Bytes stream;
    stream.Repeat(CoreFrame(1024), 30);
    const auto dts = zantest::Load<DtsParser>(stream);
    ASSERT_TRUE(dts.ok());
    EXPECT_EQ(dts.U32(KeyMediaType), MediaDts);
    EXPECT_EQ(dts.Duration(), 320u);
    EXPECT_EQ(dts.U32(KeyAudioBitRate), 768000u);
    EXPECT_EQ(dts.CodecName(0), "DTS");
    // A DTS-HD substream of 976 bytes after each core frame.
    const Bytes ext = Bits().Put(32, 0x64582025).Put(8, 0).Put(2, 0).Put(1, 0).Put(8, 15).Put(16, 975).Done(false);
    Bytes hd;
    for (int i = 0; i < 10; ++i) hd.Append(CoreFrame(1024)).Append(ext).Zeros(976 - ext.size());
    const auto withHd = zantest::Load<DtsParser>(hd);
    ASSERT_TRUE(withHd.ok());
    EXPECT_EQ(withHd.CodecName(0), "DTS-HD");
    EXPECT_EQ(withHd.Duration(), 106u);
    EXPECT_EQ(withHd.U32(KeyAudioBitRate), 1500000u);
}

TEST(DtsParser, Refuses) {
    Bytes broken;
    broken.Append(CoreFrame(1024)).Append(CoreFrame(1024)).Zeros(2000);
    EXPECT_FALSE(zantest::Load<DtsParser>(broken).ok());
    Bytes small = CoreBits(50).Done(false);  // FSIZE below 95
    small.Zeros(64);
    EXPECT_FALSE(zantest::Load<DtsParser>(small).ok());
    EXPECT_FALSE(zantest::Load<DtsParser>(Bytes().BE32(0x7FFE8001)).ok()) << "cut";
}

}  // namespace
}  // namespace zan
