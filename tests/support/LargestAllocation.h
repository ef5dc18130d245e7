#pragma once
// The largest single heap block asked for while a piece of code runs, for
// tests that a reader refuses a forged size before allocating for it.  It
// counts every malloc, operator new and library allocation through the
// sanitizers' allocation hooks, so it works only in sanitizer builds;
// elsewhere Available() is false and the tests skip the measurement.
#include <atomic>
#include <cstddef>
#include <functional>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// The sanitizer runtimes' hook interface (sanitizer/allocator_interface.h,
// which GCC does not install).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, std::size_t),
                                                         void (*free_hook)(const volatile void*));
#define TESTSUPPORT_HAS_ALLOCATION_HOOKS 1
#endif

namespace testsupport {

class LargestAllocation {
public:
    static bool Available() {
#ifdef TESTSUPPORT_HAS_ALLOCATION_HOOKS
        return Installed();
#else
        return false;
#endif
    }

    // The largest block (in bytes) that `run` allocated; 0 without hooks.
    static std::size_t During(const std::function<void()>& run) {
        if (!Available()) {
            run();
            return 0;
        }
        Largest().store(0);
        Active().store(true);
        run();
        Active().store(false);
        return Largest().load();
    }

private:
    static std::atomic<std::size_t>& Largest() {
        static std::atomic<std::size_t> largest{0};
        return largest;
    }
    static std::atomic<bool>& Active() {
        static std::atomic<bool> active{false};
        return active;
    }

#ifdef TESTSUPPORT_HAS_ALLOCATION_HOOKS
    static void OnMalloc(const volatile void*, std::size_t size) {
        if (!Active().load(std::memory_order_relaxed)) return;
        std::size_t seen = Largest().load(std::memory_order_relaxed);
        while (size > seen && !Largest().compare_exchange_weak(seen, size)) {}
    }
    static void OnFree(const volatile void*) {}

    // The hooks cannot be removed again: they are installed once per process.
    static bool Installed() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
        return installed;
    }
#endif
};

}  // namespace testsupport
