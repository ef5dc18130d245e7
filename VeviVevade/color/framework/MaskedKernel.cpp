#include "VeviVevade/color/framework/MaskedKernel.h"

#include <cstddef>

#include "Platform/simd/FilterKernels.h"
#include "VeviVevade/color/framework/TruncationGuard.h"

namespace {

inline unsigned char KernelSumToByte(double v) {
    v += kTruncationGuard;
    v = v < 0 ? 0 : v > 255 ? 255 : v;
    return static_cast<unsigned char>(static_cast<int>(v));
}

// One channel byte of the result: offset + the weighted neighbourhood, rows
// r0 .. r2 (kernel rows 0 .. 2, the channel bytes as doubles) starting at the
// byte of the left neighbour.  Every pixel goes through this one sum, so the
// pixels with and without missing neighbours are computed alike.
inline double Weigh(const double k[9], double offset, const double* r0, const double* r1, const double* r2) {
    double sum = k[0] * r0[0] + k[1] * r0[3] + k[2] * r0[6];
    sum += k[3] * r1[0] + k[4] * r1[3] + k[5] * r1[6];
    sum += k[6] * r2[0] + k[7] * r2[3] + k[8] * r2[6];
    return offset + sum;
}

}  // namespace

MaskedKernel::MaskedKernel(const double kernel[9], double offset, int width)
    : kernel_(kernel),
      offset_(offset),
      width_(width),
      bytes_(3 * (width + 2)),
      ring_(3 * static_cast<std::size_t>(bytes_)),
      columnMissing_(static_cast<std::size_t>(width) + 2) {}

void MaskedKernel::Load(int row, const unsigned char* pixels) {
    double* d = ring_.data() + (row % 3) * static_cast<std::ptrdiff_t>(bytes_);
    platform::simd::BytesToDoubles(pixels, d, static_cast<std::size_t>(bytes_));
}

void MaskedKernel::Row(int row, const unsigned char* const masks[3], unsigned char* out) {
    const double* const kernel = kernel_;
    const double offset = offset_;
    const int width = width_;
    const unsigned char* const* m = masks;
    const double* p[3];
    for (int i = 0; i < 3; ++i) p[i] = ring_.data() + ((row + i) % 3) * static_cast<std::ptrdiff_t>(bytes_);

    // Every pixel first as if its whole neighbourhood were present (the same
    // sum as Weigh and KernelSumToByte) ...
    platform::simd::WeighRow3x3(kernel, offset, kTruncationGuard, p[0], p[1], p[2], out,
                                3 * static_cast<std::size_t>(width));

    // ... then the pixels with a missing neighbour again, their weights
    // moved to the pixel itself.
    unsigned char* const columnMissing = columnMissing_.data();
    for (int c = 0; c < width + 2; ++c) columnMissing[c] = (m[0][c] == 255) | (m[1][c] == 255) | (m[2][c] == 255);
    for (int x = 0; x < width; ++x) {
        if (!(columnMissing[x] | columnMissing[x + 1] | columnMissing[x + 2])) continue;
        double local[9];
        double masked = 0;
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                local[i * 3 + j] = kernel[i * 3 + j];
                if (m[i][x + j] == 255) {
                    masked += kernel[i * 3 + j];
                    local[i * 3 + j] = 0;
                }
            }
        }
        local[4] += masked;
        for (int c = 0; c < 3; ++c) {
            const int b = 3 * x + c;
            out[b] = KernelSumToByte(Weigh(local, offset, p[0] + b, p[1] + b, p[2] + b));
        }
    }
}
