// The family table: each code and each extension belongs to one row, each
// order names a family at most once and only families that can take part
// in it, and the places that depend on one another hold.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <span>
#include <string>

#include "api/FamilyTable.h"
#include "platform/Text.h"

namespace zan {
namespace {

TEST(FamilyTable, EveryCodeHasAtMostOneRow) {
    std::set<MediaTypeCode> seen;
    for (const FamilyRow& row : Families()) {
        for (const ExtensionCode& named : row.extensions) {
            if (named.code == 0) continue;
            if (!seen.insert(named.code).second) ADD_FAILURE() << row.name << " repeats code " << named.code;
            EXPECT_TRUE(InCodeSet(row.reports, named.code)) << row.name << " serves " << named.code << " but never reports it";
        }
    }
}

// The lookup takes the first row that lists a name; with no name listed
// twice the order of the rows cannot change a lookup.
TEST(FamilyTable, NoExtensionIsListedTwice) {
    std::set<std::string> seen;
    for (const FamilyRow& row : Families()) {
        for (const ExtensionCode& named : row.extensions) {
            for (const char16_t* extension : named.extensions) {
                std::string upper = Utf16ToUtf8(extension);
                for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
                EXPECT_TRUE(seen.insert(upper).second) << row.name << " repeats ." << upper;
            }
        }
    }
}

void ExpectEachFamilyOnceWithAReason(std::span<const OrderStep> order) {
    std::set<const FamilyRow*> seen;
    for (const OrderStep& step : order) {
        ASSERT_NE(step.family, nullptr);
        EXPECT_TRUE(seen.insert(step.family).second) << step.family->name << " appears twice";
        EXPECT_NE(std::string(step.reason), "") << step.family->name;
    }
}

TEST(FamilyTable, ProbeOrderNamesDetectorsOnce) {
    ExpectEachFamilyOnceWithAReason(ProbeOrder());
    for (const OrderStep& step : ProbeOrder()) EXPECT_NE(step.family->detect, nullptr) << step.family->name;
}

TEST(FamilyTable, FallbackOrderNamesParsersOnce) {
    ExpectEachFamilyOnceWithAReason(FallbackOrder());
    for (const OrderStep& step : FallbackOrder()) EXPECT_NE(step.family->make, nullptr) << step.family->name;
}

// The AVI test and parser read RIFF WAVE files too (and answer 1), so a
// WAVE file reaches WAV's own only when AVI's said no.
TEST(FamilyTable, WavFollowsAviInBothOrders) {
    auto index = [](std::span<const OrderStep> order, MediaTypeCode code) {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].family->Serves(code)) return static_cast<int>(i);
        return -1;
    };
    EXPECT_GE(index(FallbackOrder(), MediaAvi), 0);
    EXPECT_LT(index(FallbackOrder(), MediaAvi), index(FallbackOrder(), MediaWav));
    EXPECT_GE(index(ProbeOrder(), MediaAvi), 0);
    EXPECT_LT(index(ProbeOrder(), MediaAvi), index(ProbeOrder(), MediaWav));
}

// Every ASF file has the header that the DVR-MS test accepts.
TEST(FamilyTable, AsfIsProbedBeforeDvrMs) {
    int asf = -1, dvrMs = -1;
    for (size_t i = 0; i < ProbeOrder().size(); ++i) {
        if (ProbeOrder()[i].family->Serves(MediaAsf)) asf = static_cast<int>(i);
        if (ProbeOrder()[i].family->Serves(MediaDvrMs)) dvrMs = static_cast<int>(i);
    }
    EXPECT_GE(asf, 0);
    EXPECT_LT(asf, dvrMs);
}

TEST(FamilyTable, CodesWithoutAFamily) {
    EXPECT_EQ(FindParserFactory(MediaUnknown), nullptr);
    EXPECT_EQ(FindFamily(MediaUnknown), nullptr);
}

TEST(FamilyTable, WtvIsParsedButItsNameAloneAnswersTheTypeCheck) {
    EXPECT_NE(FindParserFactory(MediaWtv), nullptr);
    EXPECT_NE(FindDetector(MediaWtv), nullptr);
    ASSERT_NE(FindFamily(MediaWtv), nullptr);
    EXPECT_TRUE(FindFamily(MediaWtv)->byNameOnly);
}

}  // namespace
}  // namespace zan
