// Damaged and hostile box trees end cleanly and fast: sizes that do not
// advance, sizes past their parent or the file, deep nesting, a compressed
// header declaring 4 GiB, a decoding-time table with a huge count, and
// sample descriptions whose child search runs to their end.
#include <gtest/gtest.h>

#include <chrono>

#include "unit/mp4/Mp4TestSupport.h"
#include "core/AttributeKeys.h"

namespace zan {
namespace {

using namespace zan::test;

struct Hostile {
    const char* label;
    Bytes file;
    bool loads;
};

Bytes WithMovie(const Bytes& before, const Bytes& moovExtra = {}) { return Cat(before, AvcAacMovie(moovExtra)); }

// depth boxes, each the only child of the one before, around a "free" box.
Bytes Nested(uint32_t depth) {
    Bytes out;
    out.reserve(8 * depth + 12);
    for (uint32_t i = 0; i < depth; ++i) Append(out, Cat(Be32(8 * (depth - i) + 12), Text(i % 2 ? "trak" : "mdia")));
    Append(out, Box("free", Zeros(4)));
    return out;
}

std::vector<Hostile> Cases() {
    std::vector<Hostile> cases;
    // Top level: a box that cannot be stepped over ends the walk there.
    cases.push_back({"top_size0_before_movie", WithMovie(BoxWithSize(0, "free", Zeros(8))), false});
    cases.push_back({"top_size1_not_mdat", WithMovie(BoxWithSize(1, "free", Zeros(8))), false});
    cases.push_back({"top_size7", WithMovie(BoxWithSize(7, "free", Zeros(8))), false});
    cases.push_back({"top_size0_after_movie", Cat(AvcAacMovie(), BoxWithSize(0, "mdat", Zeros(8))), true});
    // Inside the movie: the same sizes fail the walk.
    for (uint32_t size : {0u, 1u, 7u}) {
        cases.push_back({"moov_child_size_small", AvcAacMovie(BoxWithSize(size, "free", Zeros(8))), false});
        cases.push_back({"udta_child_size_small",
                         AvcAacMovie(Box("udta", Cat(BoxWithSize(size, "cprt", Zeros(8)), Zeros(8)))), false});
    }
    // A child larger than its parent ends the parent's walk.
    cases.push_back({"child_larger_than_parent",
                     AvcAacMovie(Box("udta", BoxWithSize(0x7FFFFFF0, "cprt", Text("PUXZANN3DSS")))), true});
    cases.push_back({"movie_larger_than_file", Cat(BoxWithSize(0xFFFFFFF0, "moov", Cat(Mvhd(1000, 1000),
                                                                                     VideoTrack(Avc1Entry(64, 64), 64, 64)))),
                     true});
    // 64-bit media data size past the end, with and without a movie before it.
    const Bytes hugeMdat = Cat(Be32(1), Text("mdat"), Be64(0xFFFFFFFFFFFFFF00ull), Zeros(16));
    cases.push_back({"mdat64_past_end_after_movie", Cat(AvcAacMovie(), hugeMdat), true});
    cases.push_back({"mdat64_past_end_first", Cat(hugeMdat, AvcAacMovie()), false});
    cases.push_back({"mdat64_size_below_header", Cat(Be32(1), Text("mdat"), Be64(9), AvcAacMovie()), false});
    // Deep nesting of container types that are not walked into where they stand.
    cases.push_back({"deep_nesting", AvcAacMovie(Nested(20000)), true});
    cases.push_back({"deep_udta", AvcAacMovie(Box("udta", Box("udta", Box("udta", Zeros(16))))), true});
    // A compressed header declaring 4 GiB of inflated data.
    cases.push_back({"cmov_4gib",
                     Box("moov", Box("cmov", Cat(Box("dcom", Text("zlib")),
                                                 Box("cmvd", Cat(Be32(0xFFFFFFFF), Zeros(64)))))),
                     false});
    // "stts" with a count of 2^32 - 1 and one real entry.
    const Bytes stts = Box("stts", Cat(Be32(0), Be32(0xFFFFFFFF), Be32(250), Be32(1000)));
    cases.push_back({"stts_huge_count",
                     Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(Avc1Entry(64, 64), 64, 64, 25000, 250000, stts))),
                     true});
    // Sample entries whose search for "avcC" / "esds" finds nothing, one of
    // them declaring far more bytes than the file has.
    cases.push_back({"avc1_search_to_end",
                     Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(VisualEntry("avc1", 64, 64, Zeros(5000)), 64, 64))),
                     true});
    Bytes bigEntry = SoundEntry("mp4a", 2, 16, 44100, Zeros(100));
    bigEntry[0] = 0x7F;  // size field: about 2 GiB
    cases.push_back({"mp4a_search_past_file", Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(bigEntry))), true});
    cases.push_back({"stsd_count_huge",
                     Box("moov", Cat(Mvhd(1000, 1000), Track(Tkhd(0, 64, 64), Mdhd(1000, 1000), Hdlr("vide", {}),
                                                             "vmhd", Stsd(Avc1Entry(64, 64), 0xFFFFFFFF)))),
                     true});
    // Header boxes cut short.
    cases.push_back({"short_mvhd", Box("moov", Cat(Box("mvhd", Zeros(20)))), false});
    cases.push_back({"short_tkhd_at_end", Box("moov", Box("trak", Box("tkhd", Zeros(10)))), false});
    // A trailing fragment shorter than a box header.
    cases.push_back({"trailing_bytes", Cat(AvcAacMovie(), Zeros(5)), true});
    return cases;
}

TEST(Mp4Robustness, HostileTreesEndCleanlyAndFast) {
    for (const Hostile& c : Cases()) {
        const auto start = std::chrono::steady_clock::now();
        auto p = LoadMp4(c.file);
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(p.ok(), c.loads) << c.label;
        EXPECT_LT(ms, 500) << c.label;
        if (p.ok()) {
            uint32_t count = 0;
            p->GetStreamCount(&count);
            EXPECT_EQ(count, p->GetFormatCount()) << c.label;
        }
    }
}

TEST(Mp4Robustness, HugeTimeTableCountUsesTheEntriesThatFit) {
    const Bytes stts = Box("stts", Cat(Be32(0), Be32(0xFFFFFFFF), Be32(250), Be32(1000)));
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), VideoTrack(Avc1Entry(64, 64), 64, 64, 25000, 250000, stts))));
    EXPECT_EQ(p.Double(KeyFrameRate), 25.0);
}

TEST(Mp4Robustness, BlockAlignOfHugeChannelCountsIsCutTo16Bits) {
    const Bytes entry = SoundEntry("twos", 0xFFFF, 0xFFFF, 8000);
    auto p = LoadMp4(Box("moov", Cat(Mvhd(1000, 1000), AudioTrack(entry, 8000, 8000))));
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.Format(0).format.audio.blockAlign, (0xFFFFu * 0xFFFFu / 8) & 0xFFFF);
}

TEST(Mp4Robustness, OversizedChildStillHandled) {
    // The tag sits at the end of what the file holds of the box.
    zantest::LibraryFolder ini;
    ini.StereoIni("[ZanMediaInfo]\nMp43D=1\n");
    auto p = LoadMp4(AvcAacMovie(Box("udta", BoxWithSize(0x7FFFFFF0, "cprt", Text("PUXZANN3DSS")))));
    EXPECT_EQ(p.U32(KeyMediaType), MediaStereoMp4);
}

TEST(Mp4Robustness, EveryTruncationOfAFixtureEndsCleanly) {
    const Bytes whole = Cat(Ftyp("isom"), AvcAacMovie(Box("udta", Box("\xA9inf", Cat(Be16(5), Be16(0), Text("KODAK"))))));
    for (size_t n = 0; n <= whole.size(); ++n) {
        auto p = LoadMp4(Bytes(whole.begin(), whole.begin() + static_cast<long>(n)));
        (void)p;
    }
}

}  // namespace
}  // namespace zan
