/*
 * Holds the current fault injector in one atomic pointer, so checks on any thread need no lock.
 */
#include "Platform/kernel/IoFaults.h"

#include <atomic>

namespace platform {
namespace {

std::atomic<IoFaultInjector*> g_injector{nullptr};

}  // namespace

IoFaultInjector* SetIoFaultInjector(IoFaultInjector* injector) { return g_injector.exchange(injector); }

IoFault CheckIoFault(IoOperation operation, std::size_t count) {
    IoFaultInjector* injector = g_injector.load(std::memory_order_acquire);
    // A default IoFault has error 0, so the operation goes ahead.
    if (injector == nullptr) return {};
    return injector->Decide(operation, count);
}

bool IoFaultsInjected() { return g_injector.load(std::memory_order_acquire) != nullptr; }

}  // namespace platform
