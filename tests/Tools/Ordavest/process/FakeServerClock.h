#pragma once
// A server clock for tests: the time moves only when a test moves it or a
// pause is taken, and the pauses are counted.  The time may be moved from
// another thread than the one that reads it; the pauses belong to one.
#include <atomic>
#include <vector>

#include "Tools/Ordavest/process/ServerModule.h"

namespace ordavesttest {

class FakeServerClock : public ordavest::ServerClock {
public:
    explicit FakeServerClock(DWORD start = 0) : now_(start) {}
    DWORD Now() override { return now_; }
    void Sleep(DWORD milliseconds) override {
        pauses_.push_back(milliseconds);
        now_ += milliseconds;
    }
    void Advance(DWORD milliseconds) { now_ += milliseconds; }
    const std::vector<DWORD>& pauses() const { return pauses_; }

private:
    std::atomic<DWORD> now_;
    std::vector<DWORD> pauses_;
};

}  // namespace ordavesttest
