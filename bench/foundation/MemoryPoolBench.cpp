// Loading a project allocates many small objects and releases them all at
// once: the memory pool (a bump pointer in 65,000-byte blocks, one free of
// every block at the end) against malloc/free of the same sizes, and the
// pool behind DObject's allocation lock.  Before timing, each benchmark
// runs all three once and stops with an error unless every object got room
// of its own (each filled with its number and read back intact, aligned as
// malloc aligns) and the pool holds no block once all are released.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Sources/DObject.h"
#include "bench/support/WorkMismatch.h"

namespace {

constexpr unsigned kBlockSize = 65000;

// 16, 24, ... 64 bytes in turn.
std::size_t SizeOf(std::size_t i) { return 16 + (i % 7) * 8; }

// Allocates `count` objects, fills each with its number, reads them all
// back and releases them; answers "" or what went wrong with which object.
template <class Allocate, class Release>
std::string Misplaced(std::size_t count, Allocate allocate, Release release) {
    std::vector<void*> objects(count);
    for (std::size_t i = 0; i < count; ++i) {
        objects[i] = allocate(SizeOf(i));
        std::memset(objects[i], static_cast<int>(i % 251), SizeOf(i));
    }
    std::string wrong;
    for (std::size_t i = 0; i < count && wrong.empty(); ++i) {
        const auto* bytes = static_cast<const unsigned char*>(objects[i]);
        if (reinterpret_cast<std::uintptr_t>(bytes) % alignof(std::max_align_t) != 0)
            wrong = "object " + std::to_string(i) + " is not aligned";
        for (std::size_t b = 0; b < SizeOf(i) && wrong.empty(); ++b)
            if (bytes[b] != i % 251)
                wrong = "object " + std::to_string(i) + " was overwritten at byte " + std::to_string(b);
    }
    for (void* p : objects) release(p);
    return wrong;
}

// True when malloc, the pool and DObject's pool give every one of `count`
// objects room of its own and the pools free all their blocks at the end.
bool SameWork(benchmark::State& state) {
    const auto count = static_cast<std::size_t>(state.range(0));
    MemoryPool pool(kBlockSize), objectPool(kBlockSize);
    pool.SetBlockAlloc(1);
    std::string wrong = Misplaced(
        count, [](std::size_t size) { return std::malloc(size); }, std::free);
    if (!wrong.empty()) wrong = "malloc: " + wrong;
    if (wrong.empty()) {
        wrong = Misplaced(
            count, [&pool](std::size_t size) { return pool.Alloc(size, 1); }, [&pool](void* p) { pool.Free(p); });
        if (wrong.empty() && (pool.GetBlockCount() != 0 || pool.GetUseCount() != 0))
            wrong = std::to_string(pool.GetBlockCount()) + " blocks and " + std::to_string(pool.GetUseCount()) +
                    " uses left after releasing every object";
        if (!wrong.empty()) wrong = "the pool: " + wrong;
    }
    if (wrong.empty()) {
        DObject::UseMemoryPool(&objectPool);
        DObject::SetBlockAlloc(1);
        wrong = Misplaced(
            count, [](std::size_t size) { return DObject::operator new(size); },
            [](void* p) { DObject::operator delete(p); });
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
        if (wrong.empty() && objectPool.GetBlockCount() != 0)
            wrong = std::to_string(objectPool.GetBlockCount()) + " blocks left after releasing every object";
        if (!wrong.empty()) wrong = "DObject's pool: " + wrong;
    }
    if (wrong.empty()) return true;
    benchsupport::StopOnMismatch(state, wrong);
    return false;
}

void PoolAllocateAndReleaseAll(benchmark::State& state) {
    if (!SameWork(state)) return;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<void*> objects(count);
    MemoryPool pool(kBlockSize);
    pool.SetBlockAlloc(1);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) objects[i] = pool.Alloc(SizeOf(i), 1);
        benchmark::DoNotOptimize(objects.data());
        for (void* p : objects) pool.Free(p);  // the last release frees every block
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void MallocAndFree(benchmark::State& state) {
    if (!SameWork(state)) return;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<void*> objects(count);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) objects[i] = std::malloc(SizeOf(i));
        benchmark::DoNotOptimize(objects.data());
        for (void* p : objects) std::free(p);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void DObjectNewDeleteInPool(benchmark::State& state) {
    if (!SameWork(state)) return;
    const auto count = static_cast<std::size_t>(state.range(0));
    std::vector<void*> objects(count);
    MemoryPool pool(kBlockSize);
    DObject::UseMemoryPool(&pool);
    DObject::SetBlockAlloc(1);
    for (auto _ : state) {
        for (std::size_t i = 0; i < count; ++i) objects[i] = DObject::operator new(SizeOf(i));
        benchmark::DoNotOptimize(objects.data());
        for (void* p : objects) DObject::operator delete(p);
    }
    DObject::SetBlockAlloc(0);
    DObject::UseMemoryPool(nullptr);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(PoolAllocateAndReleaseAll)->Arg(1000)->Arg(100000);
BENCHMARK(MallocAndFree)->Arg(1000)->Arg(100000);
BENCHMARK(DObjectNewDeleteInPool)->Arg(1000)->Arg(100000);

}  // namespace
