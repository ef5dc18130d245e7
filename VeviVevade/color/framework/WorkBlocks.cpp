// The work blocks of the filter base, the 3 x 3 neighbourhood engine and the
// pull beside the row bands of the filters that change rows in place.
#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <vector>

#include "Interfaces/AnimFilterSharedBlit.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/MaskedKernel.h"
#include "VeviVevade/color/framework/RowBands.h"

namespace {

// A source's shared pull: ended, if it was begun, and the face let go,
// however the bands end.
struct SharedBlitHold {
    IAnimFilterSharedBlit* face;
    bool begun = false;
    ~SharedBlitHold() {
        if (begun) face->EndSharedBlit();
        face->Release();
    }
};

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
// source (work block 1, rows y .. y + 2 for result row y, picture rows
// y - 1 .. y + 1); a result pixel keeps the mask of its source pixel.  The
// stop flag is read before every row, and a row waits for the picture rows
// it reads to be pulled.  Each row is copied out as `copyOut` says (when
// given).
void ConvolveRows(const double kernel[9], double offset, const PDibBlock& source, PDibBlock& result,
                  const rowbands::Band& band, int width, int height, const BlockRowCopy* copyOut) {
    MaskedKernel engine(kernel, offset, width);
    if (!band.Pulled(std::min(band.first + 1, height))) return;
    engine.Load(band.first, source.PixelRows()[band.first]);
    engine.Load(band.first + 1, source.PixelRows()[band.first + 1]);
    for (int y = band.first; y < band.last; ++y) {
        if (band.Stopped() || !band.Pulled(std::min(y + 2, height))) return;
        engine.Load(y + 2, source.PixelRows()[y + 2]);
        const unsigned char* const m[3] = {source.MaskRows()[y], source.MaskRows()[y + 1], source.MaskRows()[y + 2]};
        engine.Row(y, m, result.PixelRows()[y]);
        unsigned char* outMask = result.MaskRows()[y];
        for (int x = 0; x < width; ++x) outMask[x] = m[1][x + 1];
        if (copyOut != nullptr) copyOut->Row(result, y);
    }
}

// Picture rows pulled at a time from a picture: small enough that the bands start early
// and that a chunk cleared before its pull is still in the cache when the
// source draws into it, large enough that a Blit's own cost stays small.
constexpr int kPullChunkRows = 32;

// Rows first .. last - 1 of the asked rectangle drawn by `blit` (a Blit of
// the source): the first chunk goes as the whole pull would; each later one
// is handed the rows from its own first on, so that a source that clears
// the rows it is given from the first (as a picture does) clears just the
// chunk.
template <class Blit>
HRESULT BlitRows(const Blit& blit, int destX, int destY, int srcX, int srcY, int width, int first, int last,
                 unsigned char** rows, unsigned char** maskRows) {
    if (first == 0) return blit(destX, destY, srcX, srcY, width, last, rows, maskRows);
    return blit(destX, 0, srcX, srcY + first, width, last - first, rows != nullptr ? rows + destY + first : nullptr,
                maskRows != nullptr ? maskRows + destY + first : nullptr);
}

}  // namespace

void CVeviVevade::PrepareWorkBlocks(int width1, int height1, int width2, int height2, PDibBlock::Start start2,
                                    PDibBlock::Start start1) {
    PrepareBlock(m_pWork1, width1, height1, start1);
    PrepareBlock(m_pWork2, width2, height2, start2);
}

bool CVeviVevade::Convolve3x3(const double kernel[9], int offset, int destX, int destY, int srcX, int srcY, int width,
                              int height, unsigned char** rows, unsigned char** maskRows) {
    bool complete = true;
    bool copied = false;
    if (OutputChanged() || InputChanged() || !m_pWork2) {
        const int w = m_geoAccepted.width;
        const int h = m_geoAccepted.height;
        if (w <= 0 || h <= 0) return true;  // no picture: nothing to compute or copy
        // Work block 1: the picture with a frame of missing pixels around
        // it.  A source may answer S_OK without drawing every pixel, so the
        // block is cleared before the pull: a chunk's rows just before its
        // pull (the frame's columns with them), the frame's rows here.  A
        // source that is itself a filter may compute from the rectangle it
        // is asked for (the equalisation counts the rectangle's histogram),
        // so it is pulled whole in one Blit, into a block cleared in bands.
        PrepareBlock(m_pWork1, w + 2, h + 2, PDibBlock::Start::kUnset);
        const int chunkRows = SourceIsFilter() ? h : kPullChunkRows;
        if (chunkRows < h) {
            m_pWork1->ClearRows(0, 1);
            m_pWork1->ClearRows(h + 1, h + 2);
        } else {
            ClearInBands(*m_pWork1);
        }
        // Every row of the result is written (a kept block keeps what lies
        // beyond w x h, as before).
        PrepareBlock(m_pWork2, w, h, PDibBlock::Start::kUnset);
        // An asked rectangle inside the picture is copied out by the bands,
        // row by row as they compute it.
        const bool copyInBands = srcX >= 0 && srcY >= 0 && destX >= 0 && destY >= 0 && width > 0 && height > 0 &&
                                 srcX + width <= w && srcY + height <= h;
        const BlockRowCopy copyOut{destX, destY, srcX, srcY, width, height, rows, maskRows};
        // The calling thread pulls the picture in chunks of rows (the source
        // draws on that thread alone) while the bands compute the rows whose
        // source rows are in.  Rows read only work block 1 and write only
        // their own row of work block 2 (and of the caller's rows).  Each
        // chunk's Blit is handed the block's rows from the chunk's first on,
        // so that a source that clears what it draws into clears just the
        // chunk.
        PDibBlock& source = *m_pWork1;
        PDibBlock& result = *m_pWork2;
        const double dOffset = offset;
        HRESULT pulled = S_OK;
        const auto pullRows = [&](int first, int last) {
            for (int from = first; from < last && pulled == S_OK; from += chunkRows) {
                const int to = std::min(last, from + chunkRows);
                if (chunkRows < h) source.ClearRows(1 + from, 1 + to);
                pulled = BlitFromSource(1, 0, 0, from, w, to - from, source.PixelRows() + 1 + from,
                                        source.MaskRows() + 1 + from);
            }
            return pulled == S_OK;
        };
        const auto outcome =
            rowbands::RunBesidePull(h, chunkRows, pullRows, h, 8, m_bStop, [&](const rowbands::Band& band) {
                ConvolveRows(kernel, dOffset, source, result, band, w, h, copyInBands ? &copyOut : nullptr);
            });
        m_pWork1.reset();
        if (pulled != S_OK) {
            SetOutputChanged();  // work block 2 is not the picture's: compute again next time
            return false;
        }
        if (outcome != rowbands::Outcome::kDone) {
            complete = false;
            SetOutputChanged();
        }
        copied = copyInBands;
    }

    // Copy the asked rectangle out of the result.
    if (copied) return complete;
    const PDibBlock& result = *m_pWork2;
    copied = CopyOutOfBlock(result, result.Width(), result.Height(), destX, destY, srcX, srcY, width, height, rows,
                            maskRows);
    return copied && complete;
}

HRESULT CVeviVevade::PullAndMapRows(int destX, int destY, int srcX, int srcY, int width, int height,
                                    unsigned char** rows, unsigned char** maskRows,
                                    const std::function<void(int y)>& mapRow) {
    const RowPull outcome = PullRowsAndMap(destX, destY, srcX, srcY, width, height, rows, maskRows, mapRow);
    if (outcome.pulled != S_OK) return S_FALSE;
    return FinishPull(!outcome.stopped);
}

CVeviVevade::RowPull CVeviVevade::PullRowsAndMap(int destX, int destY, int srcX, int srcY, int width, int height,
                                                 unsigned char** rows, unsigned char** maskRows,
                                                 const std::function<void(int y)>& mapRow,
                                                 const std::function<void(int first, int last)>& prepareRows,
                                                 bool mapWherePulled, int chunkRows) {
    RowPull result;
    if (PullInSharedBands(destX, destY, srcX, srcY, width, height, rows, maskRows, mapRow ? &mapRow : nullptr,
                          prepareRows ? &prepareRows : nullptr, result.pulled, result.stopped, chunkRows)) {
        return result;
    }
    if (height <= 0 || !mapRow) {
        if (prepareRows && height > 0) prepareRows(destY, destY + height);
        result.pulled = BlitFromSource(destX, destY, srcX, srcY, width, height, rows, maskRows);
        return result;
    }
    const int chunk = SourceIsFilter() ? height : chunkRows > 0 ? chunkRows : kPullChunkRows;
    HRESULT pulled = S_OK;
    const auto pullRows = [&](int first, int last) {
        if (prepareRows) prepareRows(destY + first, destY + last);
        pulled = BlitRows([this](int dX, int dY, int sX, int sY, int w, int h, unsigned char** r,
                                 unsigned char** m) { return BlitFromSource(dX, dY, sX, sY, w, h, r, m); },
                          destX, destY, srcX, srcY, width, first, last, rows, maskRows);
        return pulled == S_OK;
    };
    // A stop ends the mapping, not the pull: the rows not mapped then hold
    // what the source drew, as after one Blit.
    const std::atomic<bool> pullGoesOn{false};
    std::atomic<bool> mappingStopped{false};
    const auto mapBand = [&](const rowbands::Band& band) {
        // Each row as soon as it is in, while it is still in the cache.
        for (int k = band.first; k < band.last; ++k) {
            if (!band.Pulled(k + 1)) return;
            if (StopRequested()) {
                mappingStopped.store(true, std::memory_order_relaxed);
                return;
            }
            mapRow(destY + k);
        }
    };
    rowbands::Outcome outcome;
    if (rowbands::ThreadCount() < 2 || mapWherePulled) {
        // One thread: each chunk mapped right after its pull, while its rows
        // are in the cache (not the whole picture pulled and then read
        // again).
        // A stop ends the mapping; the pull goes on.
        outcome = rowbands::Outcome::kDone;
        std::atomic<bool> unused{false};
        for (int first = 0; first < height; first += chunk) {
            const int last = std::min(height, first + chunk);
            if (!pullRows(first, last)) break;
            if (!mappingStopped.load(std::memory_order_relaxed)) mapBand(rowbands::Band(first, last, pullGoesOn, unused));
        }
    } else {
        outcome = rowbands::RunBesidePull(height, chunk, pullRows, height, 16, pullGoesOn, mapBand);
    }
    result.pulled = pulled;
    result.stopped = outcome != rowbands::Outcome::kDone || mappingStopped.load(std::memory_order_relaxed);
    return result;
}

bool CVeviVevade::PullInSharedBands(int destX, int destY, int srcX, int srcY, int width, int height,
                                    unsigned char** rows, unsigned char** maskRows,
                                    const std::function<void(int y)>* mapRow,
                                    const std::function<void(int first, int last)>* prepareRows, HRESULT& pulled,
                                    bool& stopped, int chunkRows) {
    if (m_pSource == nullptr || height <= kPullChunkRows || rowbands::ThreadCount() < 2 || SourceIsFilter()) {
        return false;
    }
    IAnimFilterSharedBlit* shared = nullptr;
    if (m_pSource->QueryInterface(IID_IAnimFilterSharedBlit, reinterpret_cast<void**>(&shared)) != S_OK ||
        shared == nullptr) {
        return false;
    }
    SharedBlitHold hold{shared};
    const HRESULT begun = shared->BeginSharedBlit();
    if (begun == S_FALSE) {
        pulled = S_FALSE;  // the source cannot deliver: as its Blit would answer
        return true;
    }
    if (begun != S_OK) return false;
    hold.begun = true;

    const int chunk = chunkRows > 0 ? chunkRows : kPullChunkRows;
    std::atomic<HRESULT> firstFailure{S_OK};
    std::atomic<bool> mappingStopped{false};
    // A stop ends the mapping, not the pull, as for one Blit.
    const std::atomic<bool> pullGoesOn{false};
    const auto outcome = rowbands::Run(height, kPullChunkRows, pullGoesOn, [&](const rowbands::Band& band) {
        bool mapping = mapRow != nullptr;
        for (int first = band.first; first < band.last; first += chunk) {
            const int last = std::min(band.last, first + chunk);
            if (prepareRows != nullptr) (*prepareRows)(destY + first, destY + last);
            const HRESULT result =
                BlitRows([shared](int dX, int dY, int sX, int sY, int w, int h, unsigned char** r,
                                  unsigned char** m) { return shared->SharedBlit(dX, dY, sX, sY, w, h, r, m); },
                         destX, destY, srcX, srcY, width, first, last, rows, maskRows);
            if (result != S_OK) {
                HRESULT none = S_OK;
                firstFailure.compare_exchange_strong(none, result);
                return;
            }
            for (int k = first; mapping && k < last; ++k) {
                if (StopRequested()) {
                    mappingStopped.store(true, std::memory_order_relaxed);
                    mapping = false;
                    break;
                }
                (*mapRow)(destY + k);
            }
        }
    });
    pulled = firstFailure.load();
    if (pulled == S_OK && outcome == rowbands::Outcome::kFailed) pulled = E_FAIL;
    stopped = mappingStopped.load(std::memory_order_relaxed);
    return true;
}

HRESULT CVeviVevade::PullWholeIntoBlock(PDibBlock& block, int width, int height,
                                        const std::function<void(int first, int last)>& pulled) {
    if (height <= 0) return S_OK;
    unsigned char** rows = block.PixelRows();
    unsigned char** maskRows = block.MaskRows();
    if (m_pSource == nullptr || SourceIsFilter()) {
        // A filter may compute from the rectangle it is asked for: one Blit.
        ClearInBands(block);
        const HRESULT result = BlitFromSource(0, 0, 0, 0, width, height, rows, maskRows);
        rowbands::Run(height, 64, pulled);
        return result;
    }
    // Chunks of rows pulled one after another on the calling thread.
    const auto pullHere = [&] {
        const auto blitFrom = [this](int dX, int dY, int sX, int sY, int w, int h, unsigned char** r,
                                     unsigned char** m) { return BlitFromSource(dX, dY, sX, sY, w, h, r, m); };
        HRESULT result = S_OK;
        for (int first = 0; first < height; first += kPullChunkRows) {
            const int last = std::min(height, first + kPullChunkRows);
            block.ClearRows(first, last);
            if (result == S_OK) result = BlitRows(blitFrom, 0, 0, 0, 0, width, first, last, rows, maskRows);
            pulled(first, last);
        }
        return result;
    };
    IAnimFilterSharedBlit* shared = nullptr;
    if (height <= kPullChunkRows || rowbands::ThreadCount() < 2 ||
        m_pSource->QueryInterface(IID_IAnimFilterSharedBlit, reinterpret_cast<void**>(&shared)) != S_OK ||
        shared == nullptr) {
        return pullHere();
    }
    SharedBlitHold hold{shared};
    const HRESULT begun = shared->BeginSharedBlit();
    if (begun == S_FALSE) {
        // The source cannot deliver: as its Blit would answer, nothing drawn.
        rowbands::Run(height, 64, [&](int first, int last) {
            block.ClearRows(first, last);
            pulled(first, last);
        });
        return S_FALSE;
    }
    // Not just now: chunks on this thread, as for any other source.
    if (begun != S_OK) return pullHere();
    hold.begun = true;
    std::atomic<HRESULT> firstFailure{S_OK};
    const auto blitShared = [shared](int dX, int dY, int sX, int sY, int w, int h, unsigned char** r,
                                     unsigned char** m) { return shared->SharedBlit(dX, dY, sX, sY, w, h, r, m); };
    rowbands::Run(height, kPullChunkRows, [&](int bandFirst, int bandLast) {
        for (int first = bandFirst; first < bandLast; first += kPullChunkRows) {
            const int last = std::min(bandLast, first + kPullChunkRows);
            block.ClearRows(first, last);
            if (firstFailure.load(std::memory_order_relaxed) == S_OK) {
                const HRESULT result = BlitRows(blitShared, 0, 0, 0, 0, width, first, last, rows, maskRows);
                if (result != S_OK) {
                    HRESULT none = S_OK;
                    firstFailure.compare_exchange_strong(none, result);
                }
            }
            pulled(first, last);
        }
    });
    return firstFailure.load();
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
    const BlockRowCopy copy{destX, destY, srcX, srcY, copyColumns, copyRows, rows, maskRows};
    const auto outcome = rowbands::Run(copyRows, 64, m_bStop, [&](const rowbands::Band& band) {
        for (int r = band.last - 1; r >= band.first; --r) {
            if (band.Stopped()) return;
            if (copyColumns > 0) copy.Row(block, srcY + r);
        }
    });
    return outcome == rowbands::Outcome::kDone;
}

bool CVeviVevade::SourceIsFilter() {
    IUnknown* filter = nullptr;
    if (QuerySource(IID_IAnimFilter, reinterpret_cast<void**>(&filter)) != S_OK || filter == nullptr) return false;
    filter->Release();
    return true;
}
