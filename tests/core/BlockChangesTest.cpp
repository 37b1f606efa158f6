// The bytes an edit changed: found, taken back and made again, and two edits joined into one.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/BlockChanges.h"

namespace vud::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(BlockChanges, RunsAreFoundUndoneAndRedone) {
    Bytes before(64, 0);
    Bytes after = before;
    after[3] = 1;
    after[9] = 2;   // five equal bytes from the first: one run
    after[40] = 3;  // far away: a run of its own
    const ByteChanges changes = ChangesBetween(before, after);
    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].offset, 3u);
    EXPECT_EQ(changes[0].after.size(), 7u);
    EXPECT_EQ(changes[1], (ByteRun{40, {0}, {3}}));
    EXPECT_TRUE(ChangesBetween(before, before).empty());

    Bytes block = after;
    ApplyChanges(block, changes, /*after=*/false);
    EXPECT_EQ(block, before);
    ApplyChanges(block, changes, /*after=*/true);
    EXPECT_EQ(block, after);
    // A run beyond the block is left alone.
    Bytes small(8, 9);
    ApplyChanges(small, changes, /*after=*/false);
    EXPECT_EQ(small, Bytes(8, 9));
}

TEST(BlockChanges, TwoEditsCombineFromTheFirstStartToTheLastEnd) {
    const Bytes start = {1, 2, 3, 4};
    const Bytes middle = {1, 9, 3, 4};
    const Bytes end = {1, 8, 3, 7};
    const ByteChanges both =
        CombineChanges(ChangesBetween(start, middle), ChangesBetween(middle, end));
    Bytes block = end;
    ApplyChanges(block, both, /*after=*/false);
    EXPECT_EQ(block, start);
    ApplyChanges(block, both, /*after=*/true);
    EXPECT_EQ(block, end);
    // Typed back to where it began: nothing left.
    EXPECT_TRUE(
        CombineChanges(ChangesBetween(start, middle), ChangesBetween(middle, start)).empty());
}

}  // namespace
}  // namespace vud::test
