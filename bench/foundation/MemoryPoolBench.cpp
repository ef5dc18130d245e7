// Loading a project allocates many small objects and releases them all at
// once: the memory pool (a bump pointer in 65,000-byte blocks, one free of
// every block at the end) against malloc/free of the same sizes, and the
// pool behind DObject's allocation lock.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Sources/DObject.h"
namespace {

constexpr unsigned kBlockSize = 65000;

// 16, 24, ... 64 bytes in turn.
std::size_t SizeOf(std::size_t i) { return 16 + (i % 7) * 8; }

void PoolAllocateAndReleaseAll(benchmark::State& state) {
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
