// Musepack stream versions 7 and 8.
#include <gtest/gtest.h>

#include "common/Harness.h"
#include "common/TestSupport.h"
#include "parsers/musepack/MusepackParser.h"

namespace zan {
namespace {

using zantest::Bytes;

Bytes Sv7(uint32_t frames, uint32_t rateIndex) {
    return Bytes().Text("MP+").U8(0x17).LE32(frames).LE32(rateIndex << 16).Zeros(16);
}

// A variable-length number of SV8.
Bytes VarLen(uint64_t v) {
    Bytes groups;
    std::vector<uint8_t> parts;
    do {
        parts.push_back(static_cast<uint8_t>(v & 0x7F));
        v >>= 7;
    } while (v != 0);
    for (size_t i = parts.size(); i-- > 0;) groups.U8(static_cast<uint8_t>(parts[i] | (i != 0 ? 0x80 : 0)));
    return groups;
}

Bytes Packet(std::string_view key, const Bytes& payload) {
    // The size counts the key and itself; one byte of size for small packets.
    return Bytes().Text(key).Append(VarLen(payload.size() + 3)).Append(payload);
}

Bytes StreamHeader(uint64_t samples, uint8_t rateIndex, uint8_t channels) {
    return Bytes().BE32(0).U8(8).Append(VarLen(samples)).Append(VarLen(0)).U8(static_cast<uint8_t>(rateIndex << 5 | 3))
        .U8(static_cast<uint8_t>((channels - 1) << 4));
}

TEST(MusepackParser, StreamVersion7) {
    const auto mpc = zantest::Load<MusepackParser>(Sv7(1000, 1).Zeros(500));
    ASSERT_TRUE(mpc.ok());
    EXPECT_EQ(mpc.U32(KeyMediaType), MediaMusepack);
    EXPECT_EQ(mpc.Format(0).format.audio.samplesPerSec, 48000u);
    EXPECT_EQ(mpc.Format(0).format.audio.channels, 2u);
    EXPECT_EQ(mpc.Duration(), 24000u);  // 1000 x 1152 samples
    EXPECT_EQ(mpc.CodecName(0), "MPC");
    EXPECT_FALSE(zantest::Load<MusepackParser>(Bytes().Text("MP+").U8(0x06).Zeros(20)).ok()) << "version 6";
}

TEST(MusepackParser, StreamVersion8) {
    const Bytes file = Bytes().Text("MPCK").Append(Packet("SH", StreamHeader(441000, 0, 1))).Append(Packet("RG", Bytes().Zeros(9)))
                           .Append(Packet("AP", Bytes().Zeros(100)));
    const auto mpc = zantest::Load<MusepackParser>(file);
    ASSERT_TRUE(mpc.ok());
    EXPECT_EQ(mpc.Duration(), 10000u);
    EXPECT_EQ(mpc.Format(0).format.audio.channels, 1u);
    // The stream header after other packets is found; a key that is not two
    // capitals, or audio first, is not a stream.
    const Bytes later = Bytes().Text("MPCK").Append(Packet("EI", Bytes().Zeros(4))).Append(Packet("SH", StreamHeader(48000, 1, 2)));
    EXPECT_EQ(zantest::Load<MusepackParser>(later).Duration(), 1000u);
    EXPECT_FALSE(zantest::Load<MusepackParser>(Bytes().Text("MPCK").Append(Packet("sh", StreamHeader(1, 0, 2)))).ok());
    EXPECT_FALSE(zantest::Load<MusepackParser>(Bytes().Text("MPCK").Append(Packet("AP", Bytes().Zeros(8)))).ok());
    // A size of 2^63 and a size that runs on for 10 bytes.
    EXPECT_FALSE(zantest::Load<MusepackParser>(Bytes().Text("MPCKSH").Fill(9, 0xFF).U8(0)).ok());
    EXPECT_FALSE(zantest::Load<MusepackParser>(Bytes().Text("MPCKEI").Append(VarLen(1ull << 62))).ok());
}

}  // namespace
}  // namespace zan
