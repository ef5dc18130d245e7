// The work blocks of the filter base and the 3 x 3 neighbourhood engine.
#include <cstring>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/RowBands.h"

namespace {

// Keeps, replaces or makes one work block for width x height.
void PrepareBlock(std::unique_ptr<PDibBlock>& block, int width, int height) {
    if (width == 0 && height == 0) return;
    if (block) {
        const long long area = static_cast<long long>(block->Width()) * block->Height();
        if (block->Width() < width || block->Height() < height || static_cast<long long>(width) * height < area / 4) {
            block.reset();
        }
    }
    if (!block) block = std::make_unique<PDibBlock>(width, height, true, true);
}

// Sums that a kernel with whole results reaches exactly can land a hair
// below the whole number in double arithmetic (a kernel summing to 1 over a
// uniform level 1 gives 0.9999999999999998); the guard lifts them back before
// the truncation.  It is far below any step a byte can make.
constexpr double kTruncationGuard = 1e-9;

inline unsigned char ToByte(double v) {
    v += kTruncationGuard;
    if (v < 0) return 0;
    if (v > 255) return 255;
    return static_cast<unsigned char>(v);
}

// One channel byte of the result: offset + the weighted neighbourhood, rows
// r0 .. r2 (kernel rows 0 .. 2) starting at the byte of the left neighbour.
inline double Weigh(const double k[9], double offset, const unsigned char* r0, const unsigned char* r1,
                    const unsigned char* r2) {
    double sum = k[0] * r0[0] + k[1] * r0[3] + k[2] * r0[6];
    sum += k[3] * r1[0] + k[4] * r1[3] + k[5] * r1[6];
    sum += k[6] * r2[0] + k[7] * r2[3] + k[8] * r2[6];
    return offset + sum;
}

// Row y of the result (work block 2) from rows y .. y + 2 of the bordered
// source (work block 1).
void ConvolveRow(const double kernel[9], double offset, const PDibBlock& source, PDibBlock& result, int y, int width) {
    const unsigned char* p[3];
    const unsigned char* m[3];
    for (int i = 0; i < 3; ++i) {
        p[i] = source.PixelRows()[y + i];
        m[i] = source.MaskRows()[y + i];
    }
    unsigned char* out = result.PixelRows()[y];
    unsigned char* outMask = result.MaskRows()[y];

    // Every pixel first as if its whole neighbourhood were present ...
    const int bytes = 3 * width;
    for (int b = 0; b < bytes; ++b) out[b] = ToByte(Weigh(kernel, offset, p[0] + b, p[1] + b, p[2] + b));

    // ... then the pixels with a missing neighbour again, their weights moved
    // to the pixel itself.
    for (int x = 0; x < width; ++x) {
        outMask[x] = m[1][x + 1];
        bool missing = false;
        for (int i = 0; i < 3 && !missing; ++i) missing = m[i][x] == 255 || m[i][x + 1] == 255 || m[i][x + 2] == 255;
        if (!missing) continue;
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
        PrepareWorkBlocks(w + 2, h + 2, w, h);
        m_pWork1->Clear();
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
            for (int y = first; y < last; ++y) {
                if (StopRequested()) {
                    stopped.store(true, std::memory_order_relaxed);
                    return;
                }
                ConvolveRow(kernel, dOffset, source, result, y, w);
            }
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
    for (int r = copyRows - 1; r >= 0; --r) {
        if (StopRequested()) return false;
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
    return complete;
}
