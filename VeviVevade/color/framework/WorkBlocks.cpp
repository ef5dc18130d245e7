// The work blocks of the filter base and the 3 x 3 neighbourhood engine.
#include <atomic>
#include <cstddef>
#include <cstring>
#include <vector>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/RowBands.h"

namespace {

// Keeps, replaces or makes one work block for width x height; true when the
// block is new (then it is cleared already).
bool PrepareBlock(std::unique_ptr<PDibBlock>& block, int width, int height) {
    if (width == 0 && height == 0) return false;
    if (block) {
        const long long area = static_cast<long long>(block->Width()) * block->Height();
        if (block->Width() < width || block->Height() < height || static_cast<long long>(width) * height < area / 4) {
            block.reset();
        }
    }
    if (block) return false;
    block = std::make_unique<PDibBlock>(width, height, true, true);
    return true;
}

// Sums that a kernel with whole results reaches exactly can land a hair
// below the whole number in double arithmetic (a kernel summing to 1 over a
// uniform level 1 gives 0.9999999999999998); the guard lifts them back before
// the truncation.  It is far below any step a byte can make.
constexpr double kTruncationGuard = 1e-9;

inline unsigned char ToByte(double v) {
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

// Rows first .. last - 1 of the result (work block 2) from the bordered
// source (work block 1, rows y .. y + 2 for result row y).  The source rows
// are taken as doubles once each, three at a time.  False when stopped.
bool ConvolveRows(const double kernel[9], double offset, const PDibBlock& source, PDibBlock& result, int first,
                  int last, int width, const std::atomic<bool>& stop) {
    const int bytes = 3 * (width + 2);
    std::vector<double> ring(3 * static_cast<std::size_t>(bytes));
    std::vector<unsigned char> columnMissing(static_cast<std::size_t>(width) + 2);
    auto load = [&](int sourceRow) {
        double* d = ring.data() + (sourceRow % 3) * static_cast<std::ptrdiff_t>(bytes);
        const unsigned char* p = source.PixelRows()[sourceRow];
        for (int b = 0; b < bytes; ++b) d[b] = p[b];
    };
    load(first);
    load(first + 1);
    for (int y = first; y < last; ++y) {
        if (stop.load(std::memory_order_acquire)) return false;
        load(y + 2);
        const double* p[3];
        const unsigned char* m[3];
        for (int i = 0; i < 3; ++i) {
            p[i] = ring.data() + ((y + i) % 3) * static_cast<std::ptrdiff_t>(bytes);
            m[i] = source.MaskRows()[y + i];
        }
        unsigned char* out = result.PixelRows()[y];
        unsigned char* outMask = result.MaskRows()[y];

        // Every pixel first as if its whole neighbourhood were present ...
        const int outBytes = 3 * width;
        for (int b = 0; b < outBytes; ++b) out[b] = ToByte(Weigh(kernel, offset, p[0] + b, p[1] + b, p[2] + b));

        // ... then the pixels with a missing neighbour again, their weights
        // moved to the pixel itself.
        for (int c = 0; c < width + 2; ++c) columnMissing[c] = (m[0][c] == 255) | (m[1][c] == 255) | (m[2][c] == 255);
        for (int x = 0; x < width; ++x) {
            outMask[x] = m[1][x + 1];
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
                out[b] = ToByte(Weigh(local, offset, p[0] + b, p[1] + b, p[2] + b));
            }
        }
    }
    return true;
}

}  // namespace

void CVeviVevade::PrepareWorkBlocks(int width1, int height1, int width2, int height2) {
    PrepareBlock(m_pWork1, width1, height1);
    PrepareBlock(m_pWork2, width2, height2);
}

bool CVeviVevade::Convolve3x3(const double kernel[9], int offset, int destX, int destY, int srcX, int srcY, int width,
                              int height, unsigned char** rows, unsigned char** maskRows) {
    bool complete = true;
    if (OutputChanged() || InputChanged() || !m_pWork2) {
        const int w = m_geoAccepted.width;
        const int h = m_geoAccepted.height;
        if (w <= 0 || h <= 0) return true;  // no picture: nothing to compute or copy
        // Work block 1 cleared: every pixel outside the picture counts as no
        // pixel.  (A new block is cleared already.)
        if (!PrepareBlock(m_pWork1, w + 2, h + 2)) m_pWork1->Clear();
        PrepareBlock(m_pWork2, w, h);
        // The unfiltered picture with a border of missing pixels around it.
        if (PullFromSource(1, 1, 0, 0, w, h, m_pWork1->PixelRows(), m_pWork1->MaskRows()) != S_OK) {
            m_pWork1.reset();
            SetOutputChanged();  // work block 2 is not the picture's: compute again next time
            return false;
        }
        // Rows read only work block 1 and write only their own row of work
        // block 2, so they are worked in bands side by side.
        std::atomic<bool> stopped{false};
        const PDibBlock& source = *m_pWork1;
        PDibBlock& result = *m_pWork2;
        const double dOffset = offset;
        rowbands::Run(h, 8, [&](int first, int last) {
            if (!ConvolveRows(kernel, dOffset, source, result, first, last, w, m_bStop))
                stopped.store(true, std::memory_order_relaxed);
        });
        m_pWork1.reset();
        if (stopped.load()) {
            complete = false;
            SetOutputChanged();
        }
    }

    // Copy the asked rectangle out of the result.
    const PDibBlock& result = *m_pWork2;
    if (srcX < 0 || srcY < 0 || destX < 0 || destY < 0) return complete;  // outside the picture: nothing to copy
    const int copyRows = std::min(height, result.Height() - srcY);
    const int copyColumns = std::min(width, result.Width() - srcX);
    if (copyRows <= 0) return complete;
    // The rows are copied in bands side by side, each band from its last row
    // to its first, the stop flag read before each row.
    std::atomic<bool> stopped{false};
    rowbands::Run(copyRows, 64, [&](int first, int last) {
        for (int r = last - 1; r >= first; --r) {
            if (StopRequested()) {
                stopped.store(true, std::memory_order_relaxed);
                return;
            }
            if (copyColumns <= 0) continue;
            if (rows != nullptr) {
                std::memcpy(rows[destY + r] + 3 * destX, result.PixelRows()[srcY + r] + 3 * srcX,
                            3 * static_cast<std::size_t>(copyColumns));
            }
            if (maskRows != nullptr) {
                std::memcpy(maskRows[destY + r] + destX, result.MaskRows()[srcY + r] + srcX,
                            static_cast<std::size_t>(copyColumns));
            }
        }
    });
    if (stopped.load()) return false;
    return complete;
}
