#pragma once
// Inside Platform/simd only, for the baseline files that choose among a
// kernel family's versions (never for a file compiled for a vector level:
// it instantiates standard templates).  A family's tables by level, the
// fastest one that both the build and the processor have chosen at
// construction, and a way for tests and benchmarks to run another.  Each
// table is a struct of function pointers with an `isa` member; tables are
// constant and live for the process.  Reads are safe from any thread; Use
// swaps the versions for the whole process.
#include <array>
#include <atomic>
#include <stdexcept>
#include <string>
#include <vector>

#include "Platform/simd/InstructionSets.h"

namespace platform::simd::detail {

template <class Table>
class KernelLevels {
public:
    // `tables`: the family's table of each level in Isa order, null where
    // the build has none; the scalar one is never null.
    KernelLevels(const char* family, std::array<const Table*, kIsaCount> tables)
        : family_(family), tables_(tables), active_(tables_[static_cast<std::size_t>(Supported().back())]) {}

    // The levels both the build and the processor have, kScalar first.
    std::vector<Isa> Supported() const {
        std::vector<Isa> levels;
        for (std::size_t i = 0; i < kIsaCount; ++i)
            if (tables_[i] != nullptr && ProcessorRuns(static_cast<Isa>(i))) levels.push_back(static_cast<Isa>(i));
        return levels;
    }

    const Table& Kernels() const { return *active_.load(std::memory_order_relaxed); }
    Isa Active() const { return Kernels().isa; }

    // Runs the family at `isa` from now on.  Throws std::invalid_argument
    // for a level the build or the processor does not have.
    void Use(Isa isa) {
        const Table* table = tables_[static_cast<std::size_t>(isa)];
        if (table == nullptr || !ProcessorRuns(isa))
            throw std::invalid_argument(std::string(family_) + ": this processor does not run " + IsaName(isa));
        active_.store(table);
    }

private:
    const char* family_;
    std::array<const Table*, kIsaCount> tables_;
    std::atomic<const Table*> active_;
};

}  // namespace platform::simd::detail
