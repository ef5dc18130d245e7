#pragma once
// The check before timing of a picture pair: ours and the peer's picture
// packed alike, their largest colour and alpha differences and colour PSNR
// against a stated tolerance, kept per pair and reported by every benchmark
// of the pair; and the placing of a peer's picture on ours' canvas where
// the peer lays its result into a box of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "bench/support/WorkMismatch.h"

namespace benchsupport {

// A picture as the pairs compare it: packed rows in buffer order (row 0
// first, as our row tables and the peers' images lay them out), 3 bands
// (blue, green, red) or 4 (and alpha, 255 - mask).
struct PackedPicture {
    int width = 0, height = 0, bands = 0;
    std::vector<unsigned char> pixels;
};

// How far a peer's picture may lie from ours and still count as the same
// work.  Colour is compared where a pixel is fully present in both (and at
// least `margin` pixels away from the picture's border and from any pixel
// that is not), alpha wherever both pictures have it.
struct Tolerance {
    int maxColour = 0;                                         // largest colour byte difference
    double minPsnr = std::numeric_limits<double>::infinity();  // colour PSNR in dB, at least
    int maxAlpha = 0;                                          // largest alpha difference
    int margin = 0;
};

// Bytes equal.
inline constexpr Tolerance kBytesEqual{};

struct Difference {
    bool sameSize = true;
    int maxColour = 0, maxAlpha = 0;
    double psnr = std::numeric_limits<double>::infinity();
    long long compared = 0;
    std::string sizes;
};

// `present` (1 where a pixel counts) shrunk by `margin` pixels along rows
// and then columns; outside the picture nothing counts.
inline void ShrinkPresence(std::vector<unsigned char>& present, int width, int height, int margin) {
    if (margin <= 0) return;
    const auto shrinkLine = [margin](unsigned char* line, std::ptrdiff_t step, int length, std::vector<int>& gaps) {
        // gaps[i]: the number of absent pixels in line[0 .. i - 1].
        gaps.assign(static_cast<std::size_t>(length) + 1, 0);
        for (int i = 0; i < length; ++i) gaps[i + 1] = gaps[i] + (line[i * step] == 0);
        for (int i = 0; i < length; ++i) {
            const int first = i - margin, last = i + margin;
            const bool inside = first >= 0 && last < length;
            line[i * step] = inside && gaps[last + 1] - gaps[first] == 0;
        }
    };
    std::vector<int> gaps;
    for (int y = 0; y < height; ++y) shrinkLine(present.data() + static_cast<std::size_t>(width) * y, 1, width, gaps);
    for (int x = 0; x < width; ++x) shrinkLine(present.data() + x, width, height, gaps);
}

inline Difference Compare(const PackedPicture& ours, const PackedPicture& peer, int margin) {
    Difference d;
    if (ours.width != peer.width || ours.height != peer.height || ours.bands < 3 || peer.bands < 3) {
        d.sameSize = false;
        d.sizes = std::to_string(ours.width) + " x " + std::to_string(ours.height) + " x " +
                  std::to_string(ours.bands) + " against " + std::to_string(peer.width) + " x " +
                  std::to_string(peer.height) + " x " + std::to_string(peer.bands);
        return d;
    }
    const std::size_t count = static_cast<std::size_t>(ours.width) * ours.height;
    std::vector<unsigned char> present(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* a = &ours.pixels[i * ours.bands];
        const unsigned char* b = &peer.pixels[i * peer.bands];
        const bool oursPresent = ours.bands < 4 || a[3] == 255, peerPresent = peer.bands < 4 || b[3] == 255;
        present[i] = oursPresent && peerPresent;
        if (ours.bands == 4 && peer.bands == 4) d.maxAlpha = std::max(d.maxAlpha, std::abs(a[3] - b[3]));
    }
    ShrinkPresence(present, ours.width, ours.height, margin);
    double squares = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (!present[i]) continue;
        ++d.compared;
        for (int c = 0; c < 3; ++c) {
            const int e = std::abs(ours.pixels[i * ours.bands + c] - peer.pixels[i * peer.bands + c]);
            d.maxColour = std::max(d.maxColour, e);
            squares += static_cast<double>(e) * e;
        }
    }
    if (squares > 0) d.psnr = 10 * std::log10(255.0 * 255.0 * 3.0 * static_cast<double>(d.compared) / squares);
    return d;
}

inline std::string Describe(const Difference& d) {
    if (!d.sameSize) return "sizes differ: " + d.sizes;
    char text[200];
    std::snprintf(text, sizeof text, "max colour difference %d, PSNR %.1f dB over %lld pixels, max alpha difference %d",
                  d.maxColour, d.psnr, d.compared, d.maxAlpha);
    return text;
}

inline std::string Describe(const Tolerance& t) {
    if (t.maxColour == 0 && t.maxAlpha == 0 && std::isinf(t.minPsnr) && t.margin == 0) return "bytes equal";
    char text[200];
    std::snprintf(text, sizeof text,
                  "max colour difference %d, PSNR at least %.1f dB, max alpha difference %d, margin %d", t.maxColour,
                  t.minPsnr, t.maxAlpha, t.margin);
    return text;
}

// The check before timing: `pictures` makes ours and the peer's picture of
// one case (named `pair`); they are made and compared once per program,
// whichever of the pair's benchmarks runs first, and the difference is
// kept.  Every benchmark of the pair reports it ("maxdiff", "PSNR_dB") and
// stops, with the program's exit status 1, when it is outside `tolerance`.
inline bool SameWork(benchmark::State& state, const std::string& pair, const Tolerance& tolerance,
                     const std::function<void(PackedPicture& ours, PackedPicture& peer)>& pictures) {
    static std::map<std::string, Difference> differences;
    auto found = differences.find(pair);
    if (found == differences.end()) {
        PackedPicture ours, peer;
        pictures(ours, peer);
        found = differences.emplace(pair, Compare(ours, peer, tolerance.margin)).first;
    }
    const Difference& d = found->second;
    state.counters["maxdiff"] = d.maxColour;
    state.counters["PSNR_dB"] = std::min(d.psnr, 999.0);
    const bool same = d.sameSize && d.maxColour <= tolerance.maxColour && d.psnr >= tolerance.minPsnr &&
                      d.maxAlpha <= tolerance.maxAlpha && (d.compared > 0 || d.maxColour == 0);
    if (!same)
        benchsupport::StopOnMismatch(state, pair + ": " + Describe(d) + " (allowed: " + Describe(tolerance) + ")");
    return same;
}

// `peer` laid on a width x height canvas with its pixel (0, 0) at (dx, dy),
// as 4 bands; what it does not cover is absent (alpha 0).
inline PackedPicture Placed(const PackedPicture& peer, int width, int height, int dx, int dy) {
    PackedPicture out;
    out.width = width, out.height = height, out.bands = 4;
    out.pixels.assign(4u * width * height, 0);
    for (int y = 0; y < height; ++y) {
        const int py = y - dy;
        if (py < 0 || py >= peer.height) continue;
        for (int x = 0; x < width; ++x) {
            const int px = x - dx;
            if (px < 0 || px >= peer.width) continue;
            const unsigned char* p = &peer.pixels[(static_cast<std::size_t>(py) * peer.width + px) * peer.bands];
            unsigned char* q = &out.pixels[(static_cast<std::size_t>(y) * width + x) * 4];
            std::memcpy(q, p, 3);
            q[3] = peer.bands > 3 ? p[3] : 255;
        }
    }
    return out;
}

// `peer` placed on ours' canvas where its colours come nearest to ours: the
// peers lay a turned picture into a bounding box of their own, ours into
// the box of the original design, so the offset between them is found by
// trying every one within `radius` of the centred one (on every 16th pixel
// present in ours).
inline PackedPicture AlignedTo(const PackedPicture& ours, const PackedPicture& peer, int radius) {
    const int cx = (ours.width - peer.width) / 2, cy = (ours.height - peer.height) / 2;
    double best = std::numeric_limits<double>::infinity();
    int bestX = cx, bestY = cy;
    for (int dy = cy - radius; dy <= cy + radius; ++dy)
        for (int dx = cx - radius; dx <= cx + radius; ++dx) {
            double squares = 0;
            long long n = 0;
            for (int y = 0; y < ours.height; y += 4)
                for (int x = (y / 4) % 4; x < ours.width; x += 4) {
                    const int px = x - dx, py = y - dy;
                    if (px < 0 || py < 0 || px >= peer.width || py >= peer.height) continue;
                    const unsigned char* a = &ours.pixels[(static_cast<std::size_t>(y) * ours.width + x) * ours.bands];
                    const unsigned char* b =
                        &peer.pixels[(static_cast<std::size_t>(py) * peer.width + px) * peer.bands];
                    if ((ours.bands > 3 && a[3] != 255) || (peer.bands > 3 && b[3] != 255)) continue;
                    for (int c = 0; c < 3; ++c) squares += (a[c] - b[c]) * (a[c] - b[c]);
                    ++n;
                }
            if (n > 0 && squares / static_cast<double>(n) < best)
                best = squares / static_cast<double>(n), bestX = dx, bestY = dy;
        }
    return Placed(peer, ours.width, ours.height, bestX, bestY);
}

}  // namespace benchsupport
