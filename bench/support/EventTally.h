#pragma once
// What the event benchmark pairs compare before timing: each receiver, on
// both sides, counts the events it took and sums their data words; the pair
// did the same work when every receiver's tally matches its counterpart's.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bench/support/WorkMismatch.h"

namespace benchsupport {

struct EventTally {
    int64_t events = 0;
    intptr_t sum = 0;
    void Take(intptr_t data) {
        ++events;
        sum += data;
    }
    bool operator==(const EventTally&) const = default;
};

// True when every receiver took the same events on both sides; otherwise
// the benchmark stops with the first receiver that differs.
inline bool SameTallies(benchmark::State& state, const std::string& pair, const std::vector<EventTally>& ours,
                        const std::vector<EventTally>& peer) {
    if (ours == peer) return true;
    size_t i = 0;
    while (i < ours.size() && i < peer.size() && ours[i] == peer[i]) ++i;
    const auto describe = [i](const std::vector<EventTally>& tallies) {
        if (i >= tallies.size()) return std::string("no receiver");
        return std::to_string(tallies[i].events) + " events summing " + std::to_string(tallies[i].sum);
    };
    StopOnMismatch(state, pair + ": receiver " + std::to_string(i) + " of " + std::to_string(ours.size()) + " / " +
                              std::to_string(peer.size()) + " took " + describe(ours) + ", the peer's " +
                              describe(peer));
    return false;
}

}  // namespace benchsupport
