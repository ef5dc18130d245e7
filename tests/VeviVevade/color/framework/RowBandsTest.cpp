#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "Platform/kernel/Processors.h"
#include "VeviVevade/color/framework/RowBands.h"
#include "VeviVevade/testing/FilterServerHooks.h"

namespace {

// Restores the default thread count at the end of a test.
struct ThreadCount {
    explicit ThreadCount(int n) { filter_testing::SetRowBandThreads(n); }
    ~ThreadCount() { filter_testing::SetRowBandThreads(0); }
};

TEST(RowBands, EveryRowOnceForAnyThreadCount) {
    for (int threads : {1, 2, 3, 8}) {
        ThreadCount count(threads);
        EXPECT_EQ(rowbands::ThreadCount(), threads);
        for (int rows : {1, 7, 64, 1001}) {
            std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
            std::atomic<int> bands{0};
            rowbands::Run(rows, 4, [&](int first, int last) {
                EXPECT_LT(first, last);
                ++bands;
                for (int r = first; r < last; ++r) ++seen[static_cast<std::size_t>(r)];
            });
            for (int r = 0; r < rows; ++r) ASSERT_EQ(seen[static_cast<std::size_t>(r)], 1) << threads << " " << rows;
            if (threads == 1) {
                EXPECT_EQ(bands, 1);
            }  // the caller alone: one band, all rows
        }
    }
}

TEST(RowBands, OneThreadWorksOnTheCallersThreadOnly) {
    ThreadCount count(1);
    std::set<std::thread::id> threads;
    rowbands::Run(500, 1, [&](int, int) { threads.insert(std::this_thread::get_id()); });
    EXPECT_EQ(threads, std::set<std::thread::id>{std::this_thread::get_id()});
}

TEST(RowBands, SeveralCallersAtOnceAndRunsInsideABand) {
    ThreadCount count(4);
    std::vector<std::thread> callers;
    std::atomic<long> total{0};
    for (int c = 0; c < 4; ++c) {
        callers.emplace_back([&] {
            for (int i = 0; i < 20; ++i) {
                rowbands::Run(200, 2, [&](int first, int last) {
                    // A band that runs bands of its own (on a worker: inline).
                    rowbands::Run(last - first, 1, [&](int f, int l) { total += l - f; });
                });
            }
        });
    }
    for (std::thread& t : callers) t.join();
    EXPECT_EQ(total, 4L * 20 * 200);
}

// With the stop flag: the answer, and which rows ran.  A band that throws
// ends there; the other bands run on, and a failure outweighs a stop.
TEST(RowBands, AnswersDoneStoppedOrFailed) {
    using rowbands::Outcome;
    struct Case {
        const char* name;
        bool stop;
        int throwAt;  // the row whose band throws, -1 none
        Outcome expected;
    };
    const Case cases[] = {
        {"done", false, -1, Outcome::kDone},
        {"stopped", true, -1, Outcome::kStopped},
        {"failed", false, 40, Outcome::kFailed},
        {"failed and stopped", true, 0, Outcome::kFailed},
    };
    constexpr int kRows = 200;
    for (int threads : {1, 4}) {
        ThreadCount count(threads);
        for (const Case& c : cases) {
            const std::atomic<bool> stop{c.stop};
            std::vector<std::atomic<int>> seen(kRows);
            const Outcome outcome = rowbands::Run(kRows, 8, stop, [&](const rowbands::Band& band) {
                for (int r = band.first; r < band.last; ++r) {
                    if (r == c.throwAt) throw std::runtime_error("band");
                    if (band.Stopped()) return;
                    ++seen[static_cast<std::size_t>(r)];
                }
            });
            EXPECT_EQ(outcome, c.expected) << c.name << ", " << threads << " threads";
            int done = 0;
            for (const auto& s : seen) done += s;
            if (c.expected == Outcome::kDone) {
                EXPECT_EQ(done, kRows) << c.name;
            }
            if (c.stop) {
                EXPECT_EQ(done, 0) << c.name;
            }
            if (!c.stop && c.throwAt >= 0 && threads > 1) {
                EXPECT_EQ(seen[kRows - 1], 1) << c.name;  // the bands after the failing one ran
            }
        }
    }
}

TEST(RowBands, AlongsideRunsOnTheCallerBesideEveryBand) {
    for (int threads : {1, 4}) {
        ThreadCount count(threads);
        for (int rows : {0, 1, 300}) {
            std::vector<std::atomic<int>> seen(static_cast<std::size_t>(rows));
            std::thread::id alongsideOn;
            rowbands::RunAlongside([&] { alongsideOn = std::this_thread::get_id(); }, rows, 4, [&](int first, int last) {
                for (int r = first; r < last; ++r) ++seen[static_cast<std::size_t>(r)];
            });
            EXPECT_EQ(alongsideOn, std::this_thread::get_id());
            for (int r = 0; r < rows; ++r) ASSERT_EQ(seen[static_cast<std::size_t>(r)], 1) << threads << " " << rows;
        }
        // A throwing alongside() still lets every band run before it leaves.
        std::atomic<int> done{0};
        EXPECT_THROW(rowbands::RunAlongside([] { throw std::runtime_error("pull"); }, 200, 4,
                                            [&](int first, int last) { done += last - first; }),
                     std::runtime_error);
        EXPECT_EQ(done, 200) << threads;
    }
}

TEST(RowBands, DefaultIsTheProcessorsTheProcessMayRunOn) {
    ThreadCount count(0);
    // Under taskset (as the test runs here) fewer than the machine's cores.
    EXPECT_EQ(rowbands::ThreadCount(), platform::UsableProcessorCount());
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_LE(rowbands::ThreadCount(), cores > 0 ? cores : 1);
}

}  // namespace
