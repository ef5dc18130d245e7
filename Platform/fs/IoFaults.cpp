/*
 * Keeps the one policy pointer the process shares; swaps and reads of it are atomic.
 */
#include "Platform/fs/IoFaults.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<IoFaultPolicy*> g_ioFaultPolicy{nullptr};

}  // namespace

IoFaultPolicy* InstallIoFaultPolicy(IoFaultPolicy* policy) { return g_ioFaultPolicy.exchange(policy); }

IoFault CheckIoFault(IoOperation operation, std::size_t count) {
    // One load serves both the null test and the call, so a swap between them cannot matter.
    IoFaultPolicy* policy = g_ioFaultPolicy.load(std::memory_order_acquire);
    if (policy == nullptr) return {};
    return policy->Decide(operation, count);
}

bool IoFaultPolicyInstalled() { return g_ioFaultPolicy.load(std::memory_order_acquire) != nullptr; }

}  // namespace platform
