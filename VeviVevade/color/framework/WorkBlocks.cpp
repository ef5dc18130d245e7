// The work blocks of the filter base and the 3 x 3 neighbourhood engine.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <vector>

#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/MaskedKernel.h"
#include "VeviVevade/color/framework/RowBands.h"

namespace {

// Keeps, replaces or makes one work block for width x height; true when the
// block is new (then it starts as `start` says).
bool PrepareBlock(std::unique_ptr<PDibBlock>& block, int width, int height,
                  PDibBlock::Start start = PDibBlock::Start::kCleared) {
    if (width == 0 && height == 0) return false;
    if (block) {
        const long long area = static_cast<long long>(block->Width()) * block->Height();
        if (block->Width() < width || block->Height() < height || static_cast<long long>(width) * height < area / 4) {
            block.reset();
        }
    }
    if (block) return false;
    // A block to start cleared is cleared here, in bands.
    block = std::make_unique<PDibBlock>(width, height, true, true, PDibBlock::Start::kUnset);
    if (start == PDibBlock::Start::kCleared) CVeviVevade::ClearInBands(*block);
    return true;
}

// Rows first .. last - 1 of the result (work block 2) from the bordered
// source (work block 1, rows y .. y + 2 for result row y); a result pixel
// keeps the mask of its source pixel.  The stop flag is read before every row.
void ConvolveRows(const double kernel[9], double offset, const PDibBlock& source, PDibBlock& result,
                  const rowbands::Band& band, int width) {
    MaskedKernel engine(kernel, offset, width);
    engine.Load(band.first, source.PixelRows()[band.first]);
    engine.Load(band.first + 1, source.PixelRows()[band.first + 1]);
    for (int y = band.first; y < band.last; ++y) {
        if (band.Stopped()) return;
        engine.Load(y + 2, source.PixelRows()[y + 2]);
        const unsigned char* const m[3] = {source.MaskRows()[y], source.MaskRows()[y + 1], source.MaskRows()[y + 2]};
        engine.Row(y, m, result.PixelRows()[y]);
        unsigned char* outMask = result.MaskRows()[y];
        for (int x = 0; x < width; ++x) outMask[x] = m[1][x + 1];
    }
}

}  // namespace

void CVeviVevade::PrepareWorkBlocks(int width1, int height1, int width2, int height2, PDibBlock::Start start2) {
    PrepareBlock(m_pWork1, width1, height1);
    PrepareBlock(m_pWork2, width2, height2, start2);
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
        if (!PrepareBlock(m_pWork1, w + 2, h + 2)) ClearInBands(*m_pWork1);
        // Every row of the result is written (a kept block keeps what lies
        // beyond w x h, as before).
        PrepareBlock(m_pWork2, w, h, PDibBlock::Start::kUnset);
        // The unfiltered picture with a border of missing pixels around it.
        if (PullFromSource(1, 1, 0, 0, w, h, m_pWork1->PixelRows(), m_pWork1->MaskRows()) != S_OK) {
            m_pWork1.reset();
            SetOutputChanged();  // work block 2 is not the picture's: compute again next time
            return false;
        }
        // Rows read only work block 1 and write only their own row of work
        // block 2, so they are worked in bands side by side.
        const PDibBlock& source = *m_pWork1;
        PDibBlock& result = *m_pWork2;
        const double dOffset = offset;
        const auto outcome = rowbands::Run(
            h, 8, m_bStop, [&](const rowbands::Band& band) { ConvolveRows(kernel, dOffset, source, result, band, w); });
        m_pWork1.reset();
        if (outcome != rowbands::Outcome::kDone) {
            complete = false;
            SetOutputChanged();
        }
    }

    // Copy the asked rectangle out of the result.
    const PDibBlock& result = *m_pWork2;
    const bool copied = CopyOutOfBlock(result, result.Width(), result.Height(), destX, destY, srcX, srcY, width, height,
                                       rows, maskRows);
    return copied && complete;
}

void CVeviVevade::ClearInBands(PDibBlock& block) {
    if (block.PixelRows() == nullptr) {
        block.Clear();  // a mask-only block: small, and without a picture size
        return;
    }
    rowbands::Run(block.Height(), 64, [&](int first, int last) { block.ClearRows(first, last); });
}

void CVeviVevade::ClearAlongside(const std::vector<PDibBlock*>& blocks, const std::function<void()>& alongside) {
    // The blocks' rows one after the other, as one run of rows.
    std::vector<PDibBlock*> banded;
    std::vector<int> starts;
    int rows = 0;
    for (PDibBlock* block : blocks) {
        if (block->PixelRows() == nullptr) {
            block->Clear();  // a mask-only block: small, and without a picture size
            continue;
        }
        banded.push_back(block);
        starts.push_back(rows);
        rows += block->Height();
    }
    rowbands::RunAlongside(alongside, rows, 64, [&](int first, int last) {
        for (std::size_t i = 0; i < banded.size(); ++i) {
            const int start = starts[i];
            const int end = start + banded[i]->Height();
            if (last <= start || first >= end) continue;
            banded[i]->ClearRows(std::max(first, start) - start, std::min(last, end) - start);
        }
    });
}

bool CVeviVevade::CopyOutOfBlock(const PDibBlock& block, int blockWidth, int blockHeight, int destX, int destY,
                                 int srcX, int srcY, int width, int height, unsigned char** rows,
                                 unsigned char** maskRows) const {
    if (srcX < 0 || srcY < 0 || destX < 0 || destY < 0) return true;  // outside the result: nothing to copy
    const int copyRows = std::min(height, blockHeight - srcY);
    const int copyColumns = std::min(width, blockWidth - srcX);
    if (copyRows <= 0) return true;
    const auto outcome = rowbands::Run(copyRows, 64, m_bStop, [&](const rowbands::Band& band) {
        for (int r = band.last - 1; r >= band.first; --r) {
            if (band.Stopped()) return;
            if (copyColumns <= 0) continue;
            if (rows != nullptr) {
                std::memcpy(rows[destY + r] + 3 * destX, block.PixelRows()[srcY + r] + 3 * srcX,
                            3 * static_cast<std::size_t>(copyColumns));
            }
            if (maskRows != nullptr) {
                std::memcpy(maskRows[destY + r] + destX, block.MaskRows()[srcY + r] + srcX,
                            static_cast<std::size_t>(copyColumns));
            }
        }
    });
    return outcome == rowbands::Outcome::kDone;
}
