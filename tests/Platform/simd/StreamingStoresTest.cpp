#include "Platform/simd/StreamingStores.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "Platform/simd/FilterKernels.h"
#include "Platform/testing/ScopedKernelLevels.h"

namespace {

using platform::simd::Isa;

// Each copy against the plain one, for lengths below and above the
// streaming threshold and every placement of the ends against the 64-byte
// lines, at each level of stores: the bytes between the ends are the
// source's and nothing outside them is written.
TEST(StreamingStores, CopiesAreThePlainCopy) {
    struct Case {
        std::size_t length, destOffset, otherOffset, srcOffset;
    };
    const Case cases[] = {{0, 0, 0, 0},      {1, 3, 5, 7},       {255, 1, 2, 3},    {256, 0, 0, 0},
                          {257, 63, 1, 9},   {300, 17, 17, 0},   {1000, 5, 60, 33}, {4096, 0, 32, 1},
                          {18300, 12, 4, 8}, {18301, 63, 0, 63}, {6100, 1, 2, 3}};
    for (Isa isa : platform::simd::SupportedFilterIsas()) {
        platform::simd::ScopedFilterKernels level(isa);
        for (const Case& c : cases) {
            constexpr std::size_t kGuard = 80;
            std::vector<unsigned char> src(c.length + c.srcOffset + kGuard);
            for (std::size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 7 + 1);
            std::vector<unsigned char> one(c.length + 2 * kGuard, 0xA5), two = one, three = one;
            unsigned char* d1 = one.data() + kGuard - c.destOffset % 64;
            unsigned char* d2 = two.data() + kGuard - c.otherOffset % 64;
            unsigned char* d3 = three.data() + kGuard - c.destOffset % 64;
            platform::simd::CopyStreamingTwice(d1, d2, src.data() + c.srcOffset, c.length);
            platform::simd::CopyStreaming(d3, src.data() + c.srcOffset, c.length);
            platform::simd::FenceStreamingStores();
            for (const auto& [buffer, dest] : {std::pair{&one, d1}, {&two, d2}, {&three, d3}}) {
                std::vector<unsigned char> want(buffer->size(), 0xA5);
                const std::size_t at = static_cast<std::size_t>(dest - buffer->data());
                std::copy(src.begin() + c.srcOffset, src.begin() + c.srcOffset + c.length, want.begin() + at);
                ASSERT_EQ(*buffer, want) << "level " << platform::simd::IsaName(isa) << ", length " << c.length
                                         << ", offset " << at;
            }
        }
    }
}

}  // namespace
