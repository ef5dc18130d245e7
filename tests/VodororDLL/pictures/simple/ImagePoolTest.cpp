/*
 * Exercises the lifetime of named pictures in an image pool: adding, locking, unlocking and
 * dropping them by time to live. Adding leaves an entry with one lock; once its last lock is gone
 * it is dropped at once, kept for good, or dropped by a later Cycle. Tracked pictures enter
 * themselves in a set and leave it when deleted, so the tests can count what is alive. The pool's
 * calls return false when done and true when not, and the clock is set by hand.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/ImagePool.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// A picture that reports its deletion.
class TrackedPicture : public Picture {
public:
    // The set is held by reference and is used again in the destructor, so it must outlive the
    // picture.
    explicit TrackedPicture(std::set<const Picture*>& alive) : m_alive(alive) { m_alive.insert(this); }
    ~TrackedPicture() override { m_alive.erase(this); }
    void Clear() override {}

protected:
    void Blit_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {}
    void BlitInv_(BitmapPicture*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, void*) override {}

private:
    std::set<const Picture*>& m_alive;
};

class ImagePoolTest : public ::testing::Test {
protected:
    void SetUp() override { animSetTime(1000); }
    // The clock is shared beyond the fixture, so it is set back for the tests that follow.
    void TearDown() override { animSetTime(0); }

    // Adds a tracked picture under the name; false when added.
    bool Add(const char* name, int timeToLive) { return pool.AddImage(name, timeToLive, new TrackedPicture(alive)); }
    // Searches by pointer, as the multimap may hold several pictures under one name.
    bool Registered(const Picture* picture) const {
        const auto& pictures = *project->GetPicturePool();
        return std::any_of(pictures.begin(), pictures.end(),
                           [&](const auto& entry) { return entry.second == picture; });
    }
    size_t Pictures() const { return alive.size(); }

    // The project's pictures, in the project's picture pool.
    const std::multimap<std::string, Picture*>& PoolEntries() const { return *project->GetPicturePool(); }

    // The order matters: members are destroyed from last to first, so the pool deletes its
    // pictures while the set they report to and the project still exist.
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    std::set<const Picture*> alive;
    ImagePool pool{project.get()};
};

TEST_F(ImagePoolTest, AddingRegistersAndASecondPictureOfTheNameIsDeleted) {
    auto* first = new TrackedPicture(alive);
    EXPECT_FALSE(pool.AddImage("thumb", 0, first));
    EXPECT_STREQ(first->GetName(), "thumb");
    EXPECT_TRUE(Registered(first));

    auto* second = new TrackedPicture(alive);
    EXPECT_TRUE(pool.AddImage("thumb", 0, second));
    // The refused picture is deleted by the pool, so `second` must not be used from here on.
    EXPECT_EQ(alive, std::set<const Picture*>{first});
    EXPECT_EQ(PoolEntries().size(), 1u);

    // Names are compared with letter case; a picture keeps its own name without one given.
    EXPECT_FALSE(Add("Thumb", 0));
    auto* named = new TrackedPicture(alive);
    named->SetName("own");
    EXPECT_FALSE(pool.AddImage(nullptr, 0, named));
    EXPECT_FALSE(pool.LockImage("own", 1));
    EXPECT_EQ(Pictures(), 3u);
}

TEST_F(ImagePoolTest, TimeToLiveZeroDropsOnUnlockAndLocksCount) {
    ASSERT_FALSE(Add("a", 0));
    EXPECT_FALSE(pool.UnlockImage("a"));
    EXPECT_EQ(Pictures(), 0u);
    EXPECT_TRUE(PoolEntries().empty());

    ASSERT_FALSE(Add("b", 0));
    // The new 50 takes effect at the unlock below, which therefore starts an expiry instead of
    // dropping the entry.
    EXPECT_FALSE(pool.SetTimeToLive("b", 50));  // locked: only stored
    EXPECT_FALSE(pool.UnlockImage("b"));
    EXPECT_TRUE(pool.UnlockImage("b"));  // not locked any more
    // Three locks in one call need three unlocks, and the time to live of 0 acts only at the last
    // of them.
    EXPECT_FALSE(pool.LockImage("b", 3));
    EXPECT_FALSE(pool.SetTimeToLive("b", 0));
    EXPECT_FALSE(pool.UnlockImage("b"));
    EXPECT_FALSE(pool.UnlockImage("b"));
    EXPECT_EQ(Pictures(), 1u);
    EXPECT_FALSE(pool.UnlockImage("b"));
    EXPECT_EQ(Pictures(), 0u);
}

TEST_F(ImagePoolTest, UnknownNamesAreNotDone) {
    EXPECT_TRUE(pool.UnlockImage("none"));
    EXPECT_TRUE(pool.LockImage("none", 1));
    EXPECT_TRUE(pool.SetTimeToLive("none", 10));
    EXPECT_TRUE(pool.AddImage("none", 0, nullptr, nullptr, -1, -1, 0, 0));
}

TEST_F(ImagePoolTest, CycleDropsUnlockedEntriesOnceExpired) {
    ASSERT_FALSE(Add("timed", 100));
    ASSERT_FALSE(Add("forever", -1));
    ASSERT_FALSE(Add("locked", 1));
    pool.UnlockImage("timed");  // expires at 1100
    pool.UnlockImage("forever");

    // An entry expires exactly at its time: 1099 is too early for 1100, and 1100 is enough.
    pool.Cycle(1099);
    EXPECT_EQ(Pictures(), 3u);
    pool.Cycle(1100);
    EXPECT_EQ(Pictures(), 2u);
    EXPECT_TRUE(pool.LockImage("timed", 1));
    // Neither the time to live of -1 nor a held lock gives way, however late the clock.
    pool.Cycle(0x7FFFFFFF);
    pool.Cycle(0xFFFFFFFF);
    EXPECT_EQ(Pictures(), 2u);

    // SetTimeToLive on an unlocked entry starts its expiry from now; 0 drops it.
    animSetTime(5000);
    EXPECT_FALSE(pool.SetTimeToLive("forever", 10));
    animSetTime(5010);
    // A time of 0 makes Cycle go by the clock set above; taken literally it would lie before 5010
    // and drop nothing.
    pool.Cycle(0);
    // The second lock, on top of the one from adding, hence the two unlocks below. After them the
    // entry waits out its time to live of 1 until 0 drops it at once.
    EXPECT_FALSE(pool.LockImage("locked", 1));
    EXPECT_TRUE(pool.LockImage("forever", 1));
    EXPECT_FALSE(pool.UnlockImage("locked"));
    EXPECT_FALSE(pool.UnlockImage("locked"));
    EXPECT_FALSE(pool.SetTimeToLive("locked", 0));
    EXPECT_EQ(Pictures(), 0u);
}

TEST_F(ImagePoolTest, ExpiryFollowsTheWrappingClock) {
    animSetTime(0xFFFFFFF0u);
    ASSERT_FALSE(Add("wrap", 0x20));
    pool.UnlockImage("wrap");  // expires at 0x10, after the wrap
    // The plain number is far above 0x10, yet the expiry is still 17 ticks ahead. Comparing the
    // values directly would drop the entry here.
    pool.Cycle(0xFFFFFFFFu);
    EXPECT_EQ(Pictures(), 1u);
    pool.Cycle(0x0F);
    EXPECT_EQ(Pictures(), 1u);
    pool.Cycle(0x10);
    EXPECT_EQ(Pictures(), 0u);
}

TEST_F(ImagePoolTest, DibImagesWrapTheDibsAndThePoolFreesThem) {
    BITMAPINFOHEADER* picture = PDibPicture::CreateDib(24, 4, 3);
    BITMAPINFOHEADER* mask = PDibPicture::CreateDib(-8, 4, 3);
    // The original width of -1 falls back to the picture's own 4, while the height of 20 is taken
    // as given.
    ASSERT_FALSE(pool.AddImage("dib", 0, picture, mask, -1, 20, 2, 1));
    ASSERT_EQ(PoolEntries().size(), 1u);
    auto* pic = dynamic_cast<PDibPicture*>(PoolEntries().begin()->second);
    ASSERT_NE(pic, nullptr);
    // The same blocks, not copies: the pool's picture now owns them and the test must not free
    // them.
    EXPECT_EQ(pic->GetPictureHeader(), picture);
    EXPECT_EQ(pic->GetMaskHeader(), mask);
    EXPECT_STREQ(pic->GetName(), "dib");
    EXPECT_EQ(pic->GetXSize(), 4);
    EXPECT_EQ(pic->GetYSize(), 3);
    EXPECT_EQ(pic->GetOrigXSize(), 4);
    EXPECT_EQ(pic->GetOrigYSize(), 20);
    EXPECT_EQ(pic->GetHotX(), 2);
    EXPECT_EQ(pic->GetHotY(), 1);

    // A second image of the name frees its DIBs; only a mask is enough for an image.
    EXPECT_TRUE(pool.AddImage("dib", 0, PDibPicture::CreateDib(24, 2, 2), nullptr, -1, -1, 0, 0));
    EXPECT_FALSE(pool.AddImage("mask", 0, nullptr, PDibPicture::CreateDib(-8, 2, 2), -1, -1, 0, 0));
    EXPECT_EQ(PoolEntries().size(), 2u);
    // The rest is freed by the pool's destructor (the leak checker watches).
}

TEST_F(ImagePoolTest, DestroyingThePoolDropsEveryEntry) {
    {
        ImagePool other(project.get());
        ASSERT_FALSE(other.AddImage("x", -1, new TrackedPicture(alive)));
        ASSERT_FALSE(other.AddImage("y", 0, new TrackedPicture(alive)));
        EXPECT_EQ(PoolEntries().size(), 2u);
    }
    // Neither the lock still held on both entries nor the -1 of "x" keeps them alive.
    EXPECT_EQ(Pictures(), 0u);
    EXPECT_TRUE(PoolEntries().empty());
}

}  // namespace
