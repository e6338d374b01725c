// The shared RIFF chunk walker: headers, pad bytes, and a chunk that
// claims more than its level holds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/TestSupport.h"
#include "formats/RiffChunkWalker.h"
#include "io/MemorySource.h"
#include "io/SourceHandle.h"

namespace zan {
namespace {

using zantest::Bytes;

struct Seen {
    std::string id;
    uint32_t size;
    uint64_t start;
    std::string data;  // the data view's bytes, pad byte excluded
};

// Walks bytes from offset 0; also tells whether the last step stayed inside.
std::vector<Seen> Walk(const std::vector<uint8_t>& bytes, bool* lastAdvanceOk = nullptr) {
    MemorySource memory(bytes.data(), bytes.size());
    SourceHandle handle(&memory);
    ByteView level(handle);
    RiffChunkWalker walker(level);
    std::vector<Seen> seen;
    RiffChunkHeader h;
    while (walker.Next(&h)) {
        const std::string id{static_cast<char>(h.id >> 24), static_cast<char>(h.id >> 16), static_cast<char>(h.id >> 8),
                             static_cast<char>(h.id)};
        ByteView data = walker.Data();
        seen.push_back({id, h.size, h.start, data.Text(static_cast<size_t>(data.Size()))});
        EXPECT_EQ(walker.PaddedData().Size(), std::min<uint64_t>(h.size + (h.size & 1), level.Left()));
        const bool ok = walker.Advance();
        if (lastAdvanceOk != nullptr) *lastAdvanceOk = ok;
    }
    return seen;
}

TEST(RiffChunkWalker, OddSizesArePaddedToEvenOffsets) {
    const Bytes file = Bytes().Text("abc ").LE32(3).Text("xyz").U8(0).Text("de  ").LE32(2).Text("uv");
    bool ok = false;
    const auto seen = Walk(file, &ok);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].id, "abc ");
    EXPECT_EQ(seen[0].size, 3u);
    EXPECT_EQ(seen[0].data, "xyz");
    EXPECT_EQ(seen[1].id, "de  ");
    EXPECT_EQ(seen[1].start, 12u);
    EXPECT_EQ(seen[1].data, "uv");
    EXPECT_TRUE(ok);
}

TEST(RiffChunkWalker, OversizedChunkEndsTheWalkAtTheLevelsEnd) {
    // The first chunk claims 1000 bytes of the 20 that follow: its data is
    // cut to them, and the chunk header inside them is never reached.
    const Bytes file = Bytes().Text("big ").LE32(1000).Text("x   ").LE32(4).Text("abcdefghijkl");
    bool ok = true;
    const auto seen = Walk(file, &ok);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].data.size(), 20u);
    EXPECT_FALSE(ok);
}

TEST(RiffChunkWalker, StopsWhenNoHeaderFits) {
    EXPECT_TRUE(Walk(Bytes().Text("abcdefg")).empty());
    const auto seen = Walk(Bytes().Text("zero").LE32(0).Text("tail..."));
    ASSERT_EQ(seen.size(), 1u) << "seven bytes after an empty chunk hold no header";
    EXPECT_EQ(seen[0].data, "");
}

}  // namespace
}  // namespace zan
