#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <thread>
#include <vector>

#include "Platform/process/Processors.h"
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

// A pull beside the bands: the pull runs on the caller in consecutive
// chunks, and a band reads a source row only once it is in (the rows are
// plain memory: a missing hand-over is a data race under the thread
// sanitizer and a wrong value here).  A pull that fails, is stopped or
// throws ends the run without bands waiting for rows that never come.
TEST(RowBands, PullBesideBandsHandsOverRowsInOrder) {
    using rowbands::Outcome;
    struct Case {
        const char* name;
        int failAt;       // the chunk whose pull answers false, -1 none
        int stopAt;       // the chunk after whose pull the stop flag is set, -1 none
        int throwAt;      // the chunk whose pull throws, -1 none
        int bandThrowAt;  // the row whose band throws, -1 none
        Outcome expected;
    };
    const Case cases[] = {
        {"done", -1, -1, -1, -1, Outcome::kDone},
        {"pull fails", 3, -1, -1, -1, Outcome::kFailed},
        {"pull fails first", 0, -1, -1, -1, Outcome::kFailed},
        {"stopped", -1, 2, -1, -1, Outcome::kStopped},
        {"band throws", -1, -1, -1, 150, Outcome::kFailed},
        {"pull throws", -1, -1, 4, -1, Outcome::kDone},
    };
    constexpr int kRows = 300;
    constexpr int kChunk = 16;
    for (int threads : {1, 4}) {
        ThreadCount count(threads);
        for (const Case& c : cases) {
            const std::string what = std::string(c.name) + ", " + std::to_string(threads) + " threads";
            std::vector<int> source(kRows, -1);
            std::vector<std::atomic<int>> seen(kRows);
            std::vector<std::pair<int, int>> chunks;
            std::set<std::thread::id> pullThreads;
            std::atomic<bool> stop{false};
            int calls = 0;
            // With one thread the pull is a single chunk: the case's chunk becomes that one.
            const auto at = [&](int chunk) { return threads == 1 ? std::min(chunk, 0) : chunk; };
            const auto pull = [&](int first, int last) {
                pullThreads.insert(std::this_thread::get_id());
                chunks.emplace_back(first, last);
                const int chunk = calls++;
                if (chunk == at(c.throwAt)) throw std::runtime_error("pull");
                if (chunk == at(c.failAt)) return false;
                for (int r = first; r < last; ++r) source[static_cast<std::size_t>(r)] = 1000 + r;
                if (chunk == at(c.stopAt)) stop = true;
                std::this_thread::sleep_for(std::chrono::microseconds(200));  // bands get ahead and wait
                return true;
            };
            // Row r reads source rows r - 1 .. r + 1 (as a 3 x 3 kernel does).
            const auto work = [&](const rowbands::Band& band) {
                for (int r = band.first; r < band.last; ++r) {
                    if (band.Stopped() || !band.Pulled(std::min(r + 2, kRows))) return;
                    if (r == c.bandThrowAt) throw std::runtime_error("band");
                    for (int s = std::max(r - 1, 0); s <= std::min(r + 1, kRows - 1); ++s)
                        ASSERT_EQ(source[static_cast<std::size_t>(s)], 1000 + s) << what << ", row " << r;
                    ++seen[static_cast<std::size_t>(r)];
                }
            };
            Outcome outcome = Outcome::kDone;
            if (c.throwAt >= 0) {
                EXPECT_THROW(rowbands::RunBesidePull(kRows, kChunk, pull, kRows, 4, stop, work), std::runtime_error)
                    << what;
            } else {
                outcome = rowbands::RunBesidePull(kRows, kChunk, pull, kRows, 4, stop, work);
                EXPECT_EQ(outcome, c.expected) << what;
            }
            EXPECT_EQ(pullThreads, std::set<std::thread::id>{std::this_thread::get_id()}) << what;
            // Consecutive chunks from row 0; one chunk of all rows with one thread.
            int next = 0;
            for (const auto& [first, last] : chunks) {
                EXPECT_EQ(first, next) << what;
                EXPECT_EQ(last - first, threads == 1 ? kRows : std::min(kChunk, kRows - first)) << what;
                next = last;
            }
            const int lastChunk = std::max({c.failAt, c.stopAt, c.throwAt});
            if (lastChunk >= 0 && threads > 1) {
                EXPECT_EQ(static_cast<int>(chunks.size()), lastChunk + 1) << what;  // no pull after the end
            }
            // Rows run once when all went well; never a row whose source rows were not pulled.
            for (int r = 0; r < kRows; ++r) {
                const int s = seen[static_cast<std::size_t>(r)];
                ASSERT_LE(s, 1) << what;
                if (c.expected == Outcome::kDone && c.throwAt < 0) {
                    ASSERT_EQ(s, 1) << what << ", row " << r;
                }
                if (c.bandThrowAt >= 0 && threads > 1 && r == kRows - 1) {
                    EXPECT_EQ(s, 1) << what;  // the bands after the failing one ran
                }
            }
        }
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
