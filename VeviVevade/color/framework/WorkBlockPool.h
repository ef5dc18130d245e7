#pragma once
// The memory of the large work blocks (PDibBlock), kept in the process
// between pulls.  A filter makes and drops its work blocks at every pull;
// fresh memory of tens of megabytes costs a page fault on every page the
// first pass touches (and those faults serialise the row-band threads), so
// the memory of a dropped block is kept and handed to the next block that
// fits in it.
//
// What is kept: blocks of at least kPooledBytes, each reused for a request
// of between half its size and its size; the kept blocks together stay
// within a budget (a quarter of the machine's memory, and half of what is
// still available).  Everything kept is released when the last filter of
// the process goes (its chains have ended), when the machine runs short of
// memory (the kernel's figures, read again when a block comes back a
// quarter of a second or more after the last reading) and on ReleaseIdle.
//
// Threads: every function may be called from any thread (the pool's mutex
// and the budget's, taken only when a block is made or dropped, never in a
// row loop).  A PooledBytes belongs to one owner.
#include <cstddef>

namespace workblocks {

// Requests below this size go to the heap directly (it reuses them itself);
// larger ones get memory of their own, backed by huge pages where the
// system has them (Platform/memory/LargeMemory.h).
constexpr std::size_t kPooledBytes = std::size_t{1} << 20;

// Memory for at least `bytes` bytes, its content undefined; `capacity`
// receives its real size, to be handed back to Give.  Throws std::bad_alloc
// when none can be had.
unsigned char* Take(std::size_t bytes, std::size_t& capacity);

// Hands back what Take gave: kept for the next Take, or freed.
void Give(unsigned char* memory, std::size_t capacity);

// Memory from Take held by one owner and handed back to Give when the owner
// goes: the scratch buffers of a calculation (work blocks are PDibBlock).
class PooledBytes {
public:
    PooledBytes() = default;
    // Null when the memory cannot be had.
    static PooledBytes TryTake(std::size_t bytes) noexcept;
    ~PooledBytes() { Give(memory_, capacity_); }
    PooledBytes(PooledBytes&& other) noexcept : memory_(other.memory_), capacity_(other.capacity_) {
        other.memory_ = nullptr;
        other.capacity_ = 0;
    }
    PooledBytes& operator=(PooledBytes&& other) noexcept {
        if (this != &other) {
            Give(memory_, capacity_);
            memory_ = other.memory_;
            capacity_ = other.capacity_;
            other.memory_ = nullptr;
            other.capacity_ = 0;
        }
        return *this;
    }
    PooledBytes(const PooledBytes&) = delete;
    PooledBytes& operator=(const PooledBytes&) = delete;

    unsigned char* get() const { return memory_; }
    explicit operator bool() const { return memory_ != nullptr; }

private:
    unsigned char* memory_ = nullptr;
    std::size_t capacity_ = 0;
};

// Frees every kept block.
void ReleaseIdle();

// The bytes kept now (for tests).
std::size_t IdleBytes();

// The filters alive in the process: the last one gone releases the kept
// blocks.  Called by the filter base's constructor and destructor.
void FilterMade();
void FilterGone();

}  // namespace workblocks
