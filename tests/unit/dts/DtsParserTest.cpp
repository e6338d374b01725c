// Raw DTS streams: the core header in its four stored forms, the chain,
// DTS-HD extension substreams.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "formats/DtsHeader.h"
#include "parsers/dts/DtsParser.h"

namespace zan {
namespace {

using zantest::Bits;
using zantest::Bytes;

// 48 kHz stereo core frame of 512 samples and `bytes` bytes, LFE present.
Bits CoreBits(uint32_t bytes) {
    return Bits().Put(32, 0x7FFE8001).Put(1, 1).Put(5, 31).Put(1, 0).Put(7, 15).Put(14, bytes - 1).Put(6, 2).Put(4, 13)
        .Put(5, 24).Put(10, 0).Put(2, 1);
}

Bytes CoreFrame(uint32_t bytes) {
    Bytes frame = CoreBits(bytes).Done(false);
    frame.Zeros(bytes - frame.size());
    return frame;
}

// The same frame stored little-endian, and in 14 of every 16 bits (the
// top two bits of each word repeat bit 13).
std::vector<uint8_t> Swapped(const Bytes& be) {
    std::vector<uint8_t> le(be.vec());
    for (size_t i = 0; i + 1 < le.size(); i += 2) std::swap(le[i], le[i + 1]);
    return le;
}

std::vector<uint8_t> Packed14(uint32_t codedBytes) {
    const Bytes coded = CoreFrame(codedBytes);
    const uint64_t bitCount = uint64_t{codedBytes} * 8;
    std::vector<uint8_t> out;
    for (uint64_t bit = 0; bit < bitCount; bit += 14) {
        uint32_t word = 0;
        for (uint64_t b = bit; b < bit + 14; ++b) word = word << 1 | (b < bitCount ? (coded[b / 8] >> (7 - b % 8)) & 1u : 0u);
        if ((word & 0x2000) != 0) word |= 0xC000;
        out.push_back(static_cast<uint8_t>(word >> 8));
        out.push_back(static_cast<uint8_t>(word & 0xFF));
    }
    return out;
}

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
