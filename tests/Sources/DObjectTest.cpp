#include "Sources/DObject.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <thread>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "tests/Sources/doubles/RuntimeDoubles.h"

namespace {

// An archived object of a few bytes.
class Probe : public DObject {
public:
    int value = 7;
};

class MemoryPoolTest : public ::testing::Test {
protected:
    MemoryPoolTest() { pool.SetBlockAlloc(1); }
    MemoryPool pool{doubles::kProjectBlockSize};
};

TEST_F(MemoryPoolTest, LargestAllocationFitsAFreshBlockAndOneByteMoreThrows) {
    const std::size_t largest = pool.GetMaxAllocation();
    EXPECT_EQ(largest, doubles::kProjectBlockSize - MemoryPool::kFirstOffset);

    EXPECT_THROW(pool.Alloc(largest + 1, 1), CMemoryException);
    EXPECT_EQ(pool.GetUseCount(), 0);  // a failed allocation is not counted
    EXPECT_EQ(pool.GetBlockCount(), 0);

    void* small = pool.Alloc(16, 1);
    void* big = pool.Alloc(largest, 1);  // does not fit behind `small`: a fresh block
    EXPECT_EQ(pool.GetBlockCount(), 2);
    EXPECT_TRUE(pool.Owns(big));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(big) % alignof(std::max_align_t), 0u);
    static_cast<char*>(big)[largest - 1] = 1;  // the whole size is usable
    pool.Free(small);
    pool.Free(big);
    EXPECT_EQ(pool.GetBlockCount(), 0);
}

TEST_F(MemoryPoolTest, ObjectsAreAlignedAndBackToBack) {
    char* a = static_cast<char*>(pool.Alloc(1, 1));
    char* b = static_cast<char*>(pool.Alloc(17, 1));
    char* c = static_cast<char*>(pool.Alloc(16, 1));
    EXPECT_EQ(b - a, 16);
    EXPECT_EQ(c - b, 32);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(a) % MemoryPool::kAlignment, 0u);
    for (void* p : {a, b, c}) pool.Free(p);
}

TEST_F(MemoryPoolTest, LastCountedReleaseFreesEveryBlockAndTheNextAllocationOpensAFreshOne) {
    std::vector<void*> objects;
    for (int i = 0; i < 3000; ++i) objects.push_back(pool.Alloc(64, 1));  // spans several blocks
    void* uncounted = pool.Alloc(100, 0);
    EXPECT_GT(pool.GetBlockCount(), 1);
    EXPECT_EQ(pool.GetUseCount(), 3000);
    EXPECT_TRUE(pool.Owns(uncounted));

    for (std::size_t i = 1; i < objects.size(); ++i) pool.Free(objects[i]);
    EXPECT_EQ(pool.GetUseCount(), 1);
    EXPECT_GT(pool.GetBlockCount(), 1);  // single objects are never given back
    pool.Free(objects[0]);
    EXPECT_EQ(pool.GetUseCount(), 0);
    EXPECT_EQ(pool.GetBlockCount(), 0);

    void* next = pool.Alloc(8, 1);
    EXPECT_EQ(pool.GetBlockCount(), 1);
    EXPECT_TRUE(pool.Owns(next));
    pool.Free(next);
}

TEST_F(MemoryPoolTest, WhichReleasesArePoolReleases) {
    void* mine = pool.Alloc(32, 1);
    void* other = pool.Alloc(32, 1);

    // Automatic delete: a pointer outside every block goes to the heap and
    // leaves the count alone.
    pool.SetAutomaticDelete(1);
    pool.Free(::operator new(24));
    EXPECT_EQ(pool.GetUseCount(), 2);
    pool.Free(mine);
    EXPECT_EQ(pool.GetUseCount(), 1);
    pool.Free(nullptr);
    EXPECT_EQ(pool.GetUseCount(), 1);

    // Block allocation off: allocations come from the heap, and without
    // automatic delete releases go back there.
    pool.SetAutomaticDelete(0);
    pool.SetBlockAlloc(0);
    void* heap = pool.Alloc(24, 1);
    EXPECT_FALSE(pool.Owns(heap));
    pool.Free(heap);
    EXPECT_EQ(pool.GetUseCount(), 1);

    pool.SetBlockAlloc(1);
    pool.Free(other);
    EXPECT_EQ(pool.GetBlockCount(), 0);
}

TEST(DObject, WithoutAPoolObjectsComeFromTheHeap) {
    ASSERT_EQ(DObject::GetMemoryPool(), nullptr);
    DObject::SetBlockAlloc(1);
    EXPECT_EQ(DObject::GetBlockAlloc(), 0);
    DObject::SetAutomaticDelete(1);
    Probe* probe = new Probe;  // ASan checks that heap new meets heap delete
    EXPECT_EQ(probe->value, 7);
    probe->Kill();
    void* raw = DObject::OperatorNew(10);
    DObject::operator delete(raw);
}

TEST(DObject, ObjectsOfTheSelectedPoolCountDownAndTheLastFreesIt) {
    // The foundation treats a project as a handle that the runtime maps to
    // its pool; the stand-in never looks behind it.
    char handle = 0;
    Project* project = reinterpret_cast<Project*>(&handle);
    doubles::ScopedRuntimeServices services;
    MemoryPool& pool = doubles::PoolOf(project);
    MemoryPool::UseMemoryPoolOfProject(project);
    ASSERT_EQ(DObject::GetMemoryPool(), &pool);
    DObject::SetBlockAlloc(1);
    EXPECT_EQ(DObject::GetBlockAlloc(), 1);

    Probe* a = new Probe;
    Probe* b = new Probe;
    void* name = DObject::OperatorNew(40);  // lives as long as the pool, uncounted
    EXPECT_TRUE(pool.Owns(a));
    EXPECT_TRUE(pool.Owns(b));
    EXPECT_TRUE(pool.Owns(name));
    EXPECT_EQ(pool.GetUseCount(), 2);

    a->Kill();
    EXPECT_EQ(pool.GetBlockCount(), 1);
    DObject::Kill(b);
    EXPECT_EQ(pool.GetUseCount(), 0);
    EXPECT_EQ(pool.GetBlockCount(), 0);

    DObject::SetBlockAlloc(0);
    MemoryPool::UseMemoryPoolOfProject(nullptr);
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
    doubles::ForgetProject(project);
}

TEST(DObject, WithoutTheRuntimesServicesAProjectSelectsNoPool) {
    // No engine registered its services: the default answers no pool.
    char handle = 0;
    MemoryPool::UseMemoryPoolOfProject(reinterpret_cast<Project*>(&handle));
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
}

TEST(DObject, SelectingTheSelectedPoolIsTracedAndLeavesTheLockBalanced) {
    MemoryPool pool(1000);
    platform::DebugMonitorCapture capture;
    DObject::UseMemoryPool(&pool);
    DObject::UseMemoryPool(&pool);
    EXPECT_EQ(DObject::GetMemoryPool(), &pool);
    ASSERT_EQ(capture.Entries().size(), 1u);
    EXPECT_EQ(capture.Entries()[0].first, "VodororDLL_Error");

    DObject::UseMemoryPool(nullptr);
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
    // Had the lock been kept, another thread could not allocate now (the
    // test would hang).
    std::thread other([] { delete new Probe; });
    other.join();
}

TEST(DObject, SelectionHoldsOffOtherThreadsUntilCleared) {
    MemoryPool pool(1000);
    DObject::UseMemoryPool(&pool);
    DObject::SetBlockAlloc(1);
    Probe* fromOther = nullptr;
    std::thread other([&] { fromOther = new Probe; });
    // The other thread waits for the lock; whatever it allocates comes after
    // the selection is gone, from the heap.
    Probe* mine = new Probe;
    EXPECT_TRUE(pool.Owns(mine));
    mine->Kill();
    DObject::SetBlockAlloc(0);
    DObject::UseMemoryPool(nullptr);
    other.join();
    ASSERT_NE(fromOther, nullptr);
    EXPECT_FALSE(pool.Owns(fromOther));
    fromOther->Kill();
}

// A class's version word and its registration, as archived classes have them.
short sm_versionProbe = 5;
SerialInit initSerialProbe(&sm_versionProbe);

TEST(DObject, VersionWordsAndLockException) {
    SerialInit::ResetVersion();
    EXPECT_EQ(sm_versionProbe, -1);
    EXPECT_THROW(VuzThrowLockException(), CLockException);
    try {
        VuzThrowLockException();
    } catch (CException& e) {
        EXPECT_TRUE(e.IsKindOf(RUNTIME_CLASS(CLockException)));
    }
}

}  // namespace
