#include "Platform/kernel/Random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <latch>
#include <thread>
#include <vector>

namespace {

std::vector<int> Draw(int count) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back(platform::crt::rand());
    return values;
}

// The first draws of the Windows runtime's generator.  By hand for seed
// 12345: 12345 * 214013 + 2531011 = 2644521496, >> 16 = 40352, & 0x7FFF =
// 7584; for seed 1: 2745024 >> 16 = 41.
TEST(CrtRand, FollowsTheWindowsRuntimeSequence) {
    EXPECT_EQ(platform::crt::kRandMax, 32767);

    platform::crt::srand(1);
    EXPECT_EQ(Draw(10), (std::vector<int>{41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464}));
    platform::crt::srand(12345);
    EXPECT_EQ(Draw(10), (std::vector<int>{7584, 19164, 25795, 22125, 5828, 23405, 27477, 5413, 29072, 23404}));
    platform::crt::srand(0);
    EXPECT_EQ(Draw(3), (std::vector<int>{38, 7719, 21238}));

    platform::crt::srand(0xFFFFFFFFu);  // the whole 32-bit state is the seed
    const std::vector<int> values = Draw(2000);
    platform::crt::srand(0xFFFFFFFFu);
    EXPECT_EQ(Draw(2000), values) << "the same seed gives the same sequence";
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](int v) { return v >= 0 && v <= 32767; }));
}

// One generator for the process: a seed set here serves other threads, and
// threads drawing at once share out the steps of one sequence, none lost or
// repeated.
TEST(CrtRand, ThreadsShareOneSequence) {
    constexpr int kThreads = 4;
    constexpr int kPerThread = 100000;
    platform::crt::srand(12345);
    std::vector<int> expected = Draw(kThreads * kPerThread);

    platform::crt::srand(12345);
    std::vector<std::vector<int>> drawn(kThreads);
    std::latch start(kThreads);
    std::vector<std::thread> threads;
    for (auto& values : drawn)
        threads.emplace_back([&values, &start] {
            start.arrive_and_wait();
            values = Draw(kPerThread);
        });
    for (auto& thread : threads) thread.join();

    std::vector<int> all;
    for (const auto& values : drawn) all.insert(all.end(), values.begin(), values.end());
    std::sort(all.begin(), all.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(all, expected);
}

}  // namespace
