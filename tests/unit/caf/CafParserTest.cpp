// Core Audio Format: the description, packet table, data and info chunks.
#include <gtest/gtest.h>

#include <bit>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "parsers/caf/CafParser.h"

namespace zan {
namespace {

using zantest::Bytes;

// Builds small CAF files in memory and checks what CafParser reports for them. Desc lays out the
// 32-byte description, Chunk puts a type and a 64-bit payload size before it, and Caf adds the
// file header; zantest::Load parses the bytes and the tests query its result. Playing time is
// checked by two routes: data bytes over packet size for PCM, and the packet table's frame count
// for AAC.
Bytes Desc(double rate, const char* format, uint32_t flags, uint32_t bytesPerPacket, uint32_t framesPerPacket,
           uint32_t channels, uint32_t bits) {
    return Bytes().BE64(std::bit_cast<uint64_t>(rate)).Text(format).BE32(flags).BE32(bytesPerPacket)
        .BE32(framesPerPacket).BE32(channels).BE32(bits);
}

Bytes Chunk(std::string_view type, const Bytes& payload) {
    return Bytes().Text(type).BE64(payload.size()).Append(payload);
}

Bytes Caf(const Bytes& chunks) { return Bytes().Text("caff").BE16(1).BE16(0).Append(chunks); }

TEST(CafParser, PcmFromDataSize) {
    const Bytes file = Caf(Bytes()
                               .Append(Chunk("desc", Desc(48000, "lpcm", 2, 4, 1, 2, 16)))
                               .Append(Chunk("info", Bytes().BE32(2).Text("title").U8(0).Text("Caf Song").U8(0)
                                                         .Text("artist").U8(0).Text("Caf Band").U8(0)))
                               .Append(Chunk("data", Bytes().BE32(0).Zeros(48000 * 4))));
    const auto caf = zantest::Load<CafParser>(file);
    ASSERT_TRUE(caf.ok());
    EXPECT_EQ(caf.U32(KeyMediaType), MediaCaf);
    EXPECT_EQ(caf.CodecName(0), "16-bit Little Endian");
    // 192000 sound bytes at 4 bytes and one frame a packet are 48000 frames, one second at 48000
    // Hz.
    EXPECT_EQ(caf.Duration(), 1000u);
    EXPECT_EQ(caf.U32(KeyAudioBitRate), 1536000u);
    EXPECT_EQ(caf.Text(KeyTitle), "Caf Song");
    EXPECT_EQ(caf.Text(KeyArtist), "Caf Band");
}

TEST(CafParser, PacketTableAndDataToTheEnd) {
    // AAC: 1024 frames a packet, 100 valid frames short of 50 packets.
    Bytes file = Caf(Bytes()
                         .Append(Chunk("desc", Desc(44100, "aac ", 0, 0, 1024, 2, 0)))
                         .Append(Chunk("pakt", Bytes().BE64(50).BE64(50 * 1024 - 100).BE32(0).BE32(0))));
    // Written by hand because Chunk always stores the true size; all ones is -1 as a signed size,
    // meaning the data runs to the end of the file.
    file.Text("data").BE64(0xFFFFFFFFFFFFFFFFull).BE32(0).Zeros(10000);
    const auto caf = zantest::Load<CafParser>(file);
    ASSERT_TRUE(caf.ok());
    EXPECT_EQ(caf.CodecName(0), "AAC");
    EXPECT_EQ(caf.Duration(), 1158u);
    // 80000 bits over 51100 / 44100 s give 69041. The 4-byte edit count is not sound, and dividing
    // by the truncated 1158 ms would give 69084.
    EXPECT_EQ(caf.U32(KeyAudioBitRate), 69041u);
}

TEST(CafParser, DamagedFiles) {
    const Bytes desc = Chunk("desc", Desc(8000, "ulaw", 0, 1, 1, 1, 8));
    EXPECT_FALSE(zantest::Load<CafParser>(Bytes().Text("caff").BE16(2).BE16(0).Append(desc)).ok()) << "version 2";
    EXPECT_FALSE(zantest::Load<CafParser>(Caf(Chunk("data", Bytes().Zeros(4)))).ok()) << "no desc";
    // The header announces the full 32 bytes of a description, but only 10 follow.
    EXPECT_FALSE(zantest::Load<CafParser>(Caf(Bytes().Text("desc").BE64(32).Zeros(10))).ok()) << "desc cut";
    // A negative size other than -1 and a size near 2^63 end the walk.
    const auto negative = zantest::Load<CafParser>(Caf(Bytes().Append(desc).Text("free").BE64(0x8000000000000001ull)));
    ASSERT_TRUE(negative.ok());
    const auto huge = zantest::Load<CafParser>(Caf(Bytes().Append(desc).Text("data").BE64(0x7FFFFFFFFFFFFFF0ull).Zeros(4)));
    ASSERT_TRUE(huge.ok());
    EXPECT_EQ(huge.CodecName(0), "uLaw 2:1");
}

}  // namespace
}  // namespace zan
