// The family table: every code has at most one row, the orders hold the
// rows the Parts give and in their order.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "api/FamilyTable.h"

namespace zan {
namespace {

TEST(FamilyTable, EveryCodeHasAtMostOneRow) {
    std::set<MediaTypeCode> seen;
    for (const FamilyRow& row : Families()) {
        for (MediaTypeCode c : row.codes) {
            if (c == 0) continue;
            EXPECT_TRUE(seen.insert(c).second) << row.name << " repeats code " << c;
            EXPECT_TRUE(InCodeSet(row.reports, c)) << row.name << " serves " << c << " but never reports it";
        }
    }
}

TEST(FamilyTable, RanksAreUniqueAndEachProbedRowNamesItsSkipCode) {
    std::set<int> probe, fallback;
    for (const FamilyRow& row : Families()) {
        if (row.probeRank != kNotRanked) {
            EXPECT_TRUE(probe.insert(row.probeRank).second) << row.name;
            EXPECT_TRUE(InCodeSet(row.codes, row.probeSkip)) << row.name;
        }
        if (row.fallbackRank != kNotRanked) {
            EXPECT_TRUE(fallback.insert(row.fallbackRank).second) << row.name;
        }
    }
}

TEST(FamilyTable, OrdersFollowTheRanks) {
    int last = 0;
    for (const FamilyRow* row : ProbeOrder()) {
        EXPECT_GT(row->probeRank, last) << row->name;
        EXPECT_NE(row->detect, nullptr);
        last = row->probeRank;
    }
    last = 0;
    for (const FamilyRow* row : FallbackOrder()) {
        EXPECT_GT(row->fallbackRank, last) << row->name;
        EXPECT_NE(row->make, nullptr);
        last = row->fallbackRank;
    }
}

TEST(FamilyTable, WavFollowsAviInBothOrders) {
    auto index = [](std::span<const FamilyRow* const> order, MediaTypeCode code) {
        for (size_t i = 0; i < order.size(); ++i)
            if (InCodeSet(order[i]->codes, code)) return static_cast<int>(i);
        return -1;
    };
    EXPECT_LT(index(FallbackOrder(), MediaAvi), index(FallbackOrder(), MediaWav));
    EXPECT_LT(index(ProbeOrder(), MediaAvi), index(ProbeOrder(), MediaWav));
}

TEST(FamilyTable, CodesWithoutAFamily) {
    EXPECT_EQ(FindParserFactory(MediaWtv), nullptr) << "WTV is recognised by name only";
    EXPECT_EQ(FindParserFactory(MediaUnknown), nullptr);
    EXPECT_EQ(FindDetector(MediaWtv), nullptr);
}

}  // namespace
}  // namespace zan
