#pragma once
// What the picture benchmark pairs compare before timing: both sides'
// pictures of the same size, pixel by pixel, as blue, green and red bytes
// with rows counted from the top, whatever each side's layout in memory.
// The pair did the same work when the largest colour difference and the
// PSNR over all colour bytes lie within the pair's stated tolerance (bytes
// equal unless the pair states why it allows more).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

#include "bench/support/WorkMismatch.h"

namespace benchsupport {

using Colour = std::array<int, 3>;                     // blue, green, red
using ColourAt = std::function<Colour(int x, int y)>;  // y counted from the top

struct PictureTolerance {
    int most = 0;                                                // largest colour byte difference allowed
    double leastPsnr = std::numeric_limits<double>::infinity();  // in dB; infinite: no byte may differ
};

// How far one picture lies from the other: the largest difference of a
// colour byte, the first pixel where it occurs and both colours there, and
// the PSNR over all colour bytes (infinite when the bytes are equal).
struct PictureDifference {
    int most = 0;
    int x = 0, y = 0;
    Colour ours{}, peer{};
    double psnr = std::numeric_limits<double>::infinity();

    bool Within(const PictureTolerance& tolerance) const {
        return most <= tolerance.most && psnr >= tolerance.leastPsnr;
    }
    std::string Describe() const {
        char text[256];
        std::snprintf(text, sizeof text,
                      "largest colour difference %d at (%d, %d) from the top: ours (b, g, r) %d, %d, %d, the peer's "
                      "%d, %d, %d; PSNR %.1f dB",
                      most, x, y, ours[0], ours[1], ours[2], peer[0], peer[1], peer[2], psnr);
        return text;
    }
};

inline PictureDifference ComparePictures(int width, int height, const ColourAt& ours, const ColourAt& peer) {
    PictureDifference d;
    double squares = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Colour a = ours(x, y), b = peer(x, y);
            for (int c = 0; c < 3; ++c) {
                const int e = std::abs(a[c] - b[c]);
                squares += static_cast<double>(e) * e;
                if (e > d.most) {
                    d.most = e;
                    d.x = x;
                    d.y = y;
                    d.ours = a;
                    d.peer = b;
                }
            }
        }
    }
    if (squares > 0) d.psnr = 10 * std::log10(255.0 * 255.0 * 3 * width * height / squares);
    return d;
}

// True when the pictures lie within the tolerance; otherwise the benchmark
// stops with `what` and the difference.
inline bool SamePicture(benchmark::State& state, const std::string& what, int width, int height, const ColourAt& ours,
                        const ColourAt& peer, const PictureTolerance& tolerance = {}) {
    const PictureDifference d = ComparePictures(width, height, ours, peer);
    if (d.Within(tolerance)) return true;
    StopOnMismatch(state, what + ": " + d.Describe());
    return false;
}

}  // namespace benchsupport
