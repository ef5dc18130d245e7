#pragma once
// The Windows C runtime's random numbers: x = x * 214013 + 2531011 (mod
// 2^32), each draw answering (x >> 16) & 0x7FFF, so values lie in
// 0..kRandMax (32767).  The generator starts at 1, as there.
//
// The C library's rand, srand and RAND_MAX (2147483647 in glibc) are another
// generator: engine code draws only through platform::crt::rand and
// compares with platform::crt::kRandMax, never ::rand, std::rand or
// RAND_MAX.
//
// There is one generator per process (Windows keeps one per thread): a seed
// set on any thread serves every thread.  Draws are atomic, so threads that
// draw at once each get a different step of the one sequence.
namespace platform::crt {

inline constexpr int kRandMax = 32767;

void srand(unsigned int seed);
int rand();

}  // namespace platform::crt

namespace platform {

// A number in 0..bound-1 (0 for a bound of 0) from the kernel's random
// source (getrandom), for names that others must not guess.  Falls back to
// the time and process id only when the kernel answers nothing.
unsigned UnpredictableNumber(unsigned bound);

}  // namespace platform
