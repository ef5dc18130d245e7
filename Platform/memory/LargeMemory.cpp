#include "Platform/memory/LargeMemory.h"

#include <sys/mman.h>

#include <cstdint>

namespace platform {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

std::size_t Rounded(std::size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

}  // namespace

void* AllocateLargeMemory(std::size_t bytes) {
    if (bytes == 0) bytes = 1;
    const std::size_t length = Rounded(bytes);
    // One huge page more, so that the block can start on a huge-page boundary.
    const std::size_t mapped = length + kHugePage;
    void* memory = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    auto* start = static_cast<unsigned char*>(memory);
    const auto address = reinterpret_cast<std::uintptr_t>(start);
    const std::size_t lead = (kHugePage - address % kHugePage) % kHugePage;
    // Unmap the lead and the tail around the aligned block.
    if (lead != 0) munmap(start, lead);
    const std::size_t tail = mapped - lead - length;
    if (tail != 0) munmap(start + lead + length, tail);
    // Only advice: without huge pages the block works as well, slower.
    madvise(start + lead, length, MADV_HUGEPAGE);
    return start + lead;
}

void FreeLargeMemory(void* memory, std::size_t bytes) {
    if (memory == nullptr) return;
    munmap(memory, Rounded(bytes == 0 ? 1 : bytes));
}

}  // namespace platform
