/*
 * One process-wide atomic counter, raised and read with acquire/release ordering, so threads share
 * it without a lock.
 */
#include "Platform/ado/AdoWriteGeneration.h"

#include <atomic>

namespace platform::ado {

namespace {

std::atomic<uint64_t> g_generation{1};

}  // namespace

uint64_t WriteGeneration() { return g_generation.load(std::memory_order_acquire); }

void BumpWriteGeneration() { g_generation.fetch_add(1, std::memory_order_acq_rel); }

}  // namespace platform::ado
