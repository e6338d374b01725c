/*
 * Checks that a handle reports its three-byte memory source's size.
 */
#include <gtest/gtest.h>
#include "io/MemorySource.h"
#include "io/SourceHandle.h"
TEST(Smoke, Builds) { zan::MemorySource m(std::vector<unsigned char>{1,2,3}); zan::SourceHandle h(&m); EXPECT_EQ(h.GetSize(), 3u); }
