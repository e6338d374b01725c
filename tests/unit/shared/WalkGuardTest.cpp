// Bounded-walk helpers: the walk guard and the in-memory cursor.
#include <gtest/gtest.h>

#include <vector>

#include "io/ByteCursor.h"
#include "io/WalkGuard.h"

namespace zan {
namespace {

TEST(WalkGuard, StopsWhenThePositionDoesNotAdvance) {
    WalkGuard guard(100);
    EXPECT_TRUE(guard.Step(0));
    EXPECT_TRUE(guard.Step(8));
    EXPECT_FALSE(guard.Step(8));
    WalkGuard back(100);
    EXPECT_TRUE(back.Step(50));
    EXPECT_FALSE(back.Step(10));
}

TEST(WalkGuard, StopsWhenTheBudgetIsSpent) {
    WalkGuard guard(3);
    EXPECT_TRUE(guard.Step(1));
    EXPECT_TRUE(guard.Step(2));
    EXPECT_TRUE(guard.Step(3));
    EXPECT_FALSE(guard.Step(4));
    WalkGuard none(0);
    EXPECT_FALSE(none.Step(0));
}

TEST(ByteCursor, ReadsAndStickyFailure) {
    const uint8_t bytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06};
    ByteCursor c(bytes, sizeof bytes);
    EXPECT_EQ(c.BE16(), 0x0102u);
    EXPECT_EQ(c.LE16(), 0x0403u);
    EXPECT_FALSE(c.Failed());
    EXPECT_EQ(c.Left(), 2u);
    EXPECT_EQ(c.BE32(), 0u) << "past the end reads 0";
    EXPECT_TRUE(c.Failed());
    EXPECT_EQ(c.Left(), 0u);
    EXPECT_EQ(c.U8(), 0u);
    EXPECT_TRUE(c.Failed()) << "the failure stays";
}

TEST(ByteCursor, SkipSeekAndBytes) {
    const uint8_t bytes[] = {'a', 'b', 'c', 'd', 'e'};
    ByteCursor c(bytes, sizeof bytes);
    EXPECT_TRUE(c.Skip(1));
    EXPECT_EQ(c.Bytes(2), "bc");
    EXPECT_EQ(c.Bytes(10), "de") << "clamped to what is left";
    EXPECT_TRUE(c.Failed());
    ByteCursor d(bytes, sizeof bytes);
    EXPECT_FALSE(d.Skip(6));
    EXPECT_EQ(d.Position(), 5u);
    ByteCursor e(bytes, sizeof bytes);
    EXPECT_TRUE(e.SeekTo(5));
    EXPECT_FALSE(e.SeekTo(6));
    EXPECT_EQ(e.Position(), 5u);
    EXPECT_EQ(e.Here(), bytes + 5);
    ByteCursor empty(nullptr, 0);
    EXPECT_EQ(empty.LE32(), 0u);
    EXPECT_EQ(empty.Bytes(3).size(), 0u);
}

TEST(ByteCursor, WideValues) {
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    ByteCursor c(bytes, sizeof bytes);
    EXPECT_EQ(c.BE24(), 0x010203u);
    ByteCursor d(bytes, sizeof bytes);
    EXPECT_EQ(d.LE64(), 0x0807060504030201ull);
    EXPECT_EQ(d.Left(), 1u);
    ByteCursor e(bytes, sizeof bytes);
    EXPECT_EQ(e.BE64(), 0x0102030405060708ull);
    EXPECT_EQ(e.LE32(), 0u);
    EXPECT_TRUE(e.Failed());
}

}  // namespace
}  // namespace zan
