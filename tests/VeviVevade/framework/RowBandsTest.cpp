/*
 * Checks how rowbands::Run cuts a number of rows into half-open bands [first, last) and hands them
 * to a callback, which may run on several threads at once. Each test fixes the thread count
 * through a guard object whose destructor sets it back to 0, so one test's count does not leak
 * into the next. The results are read only after Run has returned or the calling threads are
 * joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "VeviVevade/color/framework/RowBands.h"

namespace {

// Restores the default thread count at the end of a test.
struct ThreadCount {
    explicit ThreadCount(int n) { rowbands::SetThreadCountForTesting(n); }
    ~ThreadCount() { rowbands::SetThreadCountForTesting(0); }
};

TEST(RowBands, EveryRowOnceForAnyThreadCount) {
    for (int threads : {1, 2, 3, 8}) {
        ThreadCount count(threads);
        EXPECT_EQ(rowbands::ThreadCount(), threads);
        for (int rows : {1, 7, 64, 1001}) {
            // Bands may run at the same time, so the counters are atomic; they start at zero.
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
    // This set has no lock, which holds only as long as Run stays on the calling thread.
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
    // The inner bands of one outer band add up to last - first, so each outer run adds 200: 4
    // callers x 20 runs x 200 rows = 16000.
    EXPECT_EQ(total, 4L * 20 * 200);
}

TEST(RowBands, DefaultIsTheNumberOfCores) {
    ThreadCount count(0);
    // hardware_concurrency may answer 0 when the number is unknown; one thread is expected then.
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(rowbands::ThreadCount(), cores > 0 ? cores : 1);
}

}  // namespace
