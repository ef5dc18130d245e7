#include "VeviVevade/color/framework/WorkBlockPool.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "VeviVevade/color/framework/PDibBlock.h"

namespace {

// A filter alive for the length of a test, as the pool keeps memory only
// while one is.
struct FilterAlive {
    FilterAlive() { workblocks::FilterMade(); }
    ~FilterAlive() { workblocks::FilterGone(); }
};

TEST(WorkBlockPool, ADroppedBlockServesTheNextOneThatFits) {
    FilterAlive alive;
    workblocks::ReleaseIdle();
    const unsigned char* first = nullptr;
    {
        PDibBlock block(1000, 1000, true, true);
        first = block.Packed();
        std::memset(block.PixelRows()[0], 9, 30);
        block.MaskRows()[0][0] = 0;
    }
    EXPECT_GE(workblocks::IdleBytes(), std::size_t{4} * 1000 * 1000);

    // A block a little smaller takes the same memory, and starts cleared
    // unless it is made to be overwritten whole.
    {
        PDibBlock again(990, 1000, true, true);
        EXPECT_EQ(again.Packed(), first);
        EXPECT_EQ(workblocks::IdleBytes(), 0u);
        EXPECT_EQ(again.PixelRows()[0][0], 0);
        EXPECT_EQ(again.MaskRows()[0][0], 255);
    }
    {
        PDibBlock unset(1000, 1000, true, true, PDibBlock::Start::kUnset);
        EXPECT_EQ(unset.Packed(), first);
        EXPECT_EQ(unset.Width(), 1000);  // the headers are written all the same
    }

    // One less than half its size does not: the memory stays for another.
    {
        PDibBlock small(600, 600, true, true);
        EXPECT_NE(small.Packed(), first);
        EXPECT_GE(workblocks::IdleBytes(), std::size_t{4} * 1000 * 1000);
    }
    workblocks::ReleaseIdle();
    EXPECT_EQ(workblocks::IdleBytes(), 0u);
}

TEST(WorkBlockPool, SmallBlocksAndBlocksWithoutFiltersAreNotKept) {
    workblocks::ReleaseIdle();
    { PDibBlock small(10, 10, true, true); }
    EXPECT_EQ(workblocks::IdleBytes(), 0u);

    auto* alive = new FilterAlive;
    auto block = std::make_unique<PDibBlock>(1000, 1000, true, true);
    block.reset();
    EXPECT_GT(workblocks::IdleBytes(), 0u);
    // The filter gone (its chain ended): when it was the last one, nothing is
    // kept any more.
    delete alive;
    EXPECT_EQ(workblocks::IdleBytes(), 0u);

    // Nor is a block dropped while no filter lives.
    block = std::make_unique<PDibBlock>(1000, 1000, true, true);
    block.reset();
    EXPECT_EQ(workblocks::IdleBytes(), 0u);
}

}  // namespace
