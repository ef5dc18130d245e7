#pragma once
// Makes one file operation fail, as a broken or full disk would: the N-th
// read, write, seek or sync (counted from the injector's creation) answers
// an errno value, optionally after moving some bytes.  The injector is
// installed for its lifetime and the previous one is put back afterwards.
#include <algorithm>
#include <atomic>
#include <cstddef>

#include "Platform/fs/IoFaults.h"
#include "Platform/testing/IoFaultInjection.h"

namespace testsupport {

class FaultInjector final : public platform::IoFaultInjector {
public:
    // Fails operation number `nth` (from 1) of the kind with `error`; a
    // failing read or write first moves up to `passed` bytes.
    FaultInjector(platform::IoOperation operation, int nth, int error, std::size_t passed = 0)
        : operation_(operation), nth_(nth), error_(error), passed_(passed) {
        previous_ = platform::SetIoFaultInjector(this);
    }
    ~FaultInjector() { platform::SetIoFaultInjector(previous_); }
    FaultInjector(const FaultInjector&) = delete;
    FaultInjector& operator=(const FaultInjector&) = delete;

    platform::IoFault Decide(platform::IoOperation operation, std::size_t count) override {
        if (operation != operation_ || ++seen_ != nth_) return {};
        fired_ = true;
        return {error_, std::min(passed_, count)};
    }

    // Whether the chosen operation came (and failed).
    bool Fired() const { return fired_; }
    // The operations of the kind seen so far.
    int Seen() const { return seen_; }

private:
    const platform::IoOperation operation_;
    const int nth_;
    const int error_;
    const std::size_t passed_;
    std::atomic<int> seen_{0};
    std::atomic<bool> fired_{false};
    platform::IoFaultInjector* previous_ = nullptr;
};

}  // namespace testsupport
