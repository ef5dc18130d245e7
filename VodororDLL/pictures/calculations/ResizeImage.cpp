/*
 * Resamples a 24-bit or 8-bit DIB into one of another size, weighting the source pixels near each
 * destination pixel by a Gaussian. DoResize first brings the static column and row grids up to
 * date, then makes the exponential table if it is missing, and last sums weighted pixels through
 * both grids. The grids hold byte offsets and table indexes, so a change of sizes or dGaussFactor
 * rebuilds them, while a change of depth or row length alone rescales their offsets. The free
 * functions check the depths, fill in the headers and call DoResize.
 */
#include "VodororDLL/pictures/calculations/ResizeImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Sources/Dib.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"

double dGaussFactor = 5.0;

namespace {

constexpr int kLastExpIndex = 11356;               // 65535 e^(-11356/1024) truncates to 1
// Indexes are capped at kLastExpIndex, so the largest sum of two is 22712 and stays inside the
// 22714 entries.
constexpr int kExpTableSize = 2 * kLastExpIndex + 2;  // room for the sum of two indexes

int SampleDepth(const BITMAPINFOHEADER* dib) { return static_cast<int>(dib::BitCount(dib)); }

int AbsHeight(const BITMAPINFOHEADER* dib) { return dib->biHeight < 0 ? -dib->biHeight : dib->biHeight; }

// Row length in bytes: bytes per pixel x width + 3, rounded down to 4.
int RowLength(int depth, int width) { return (depth / 8 * width + 3) & ~3; }

// The pixel rows: behind the colour table, or the 12 mask bytes of
// BI_BITFIELDS; a grey mask (marker) has neither.
const unsigned char* PixelRows(const BITMAPINFOHEADER* dib) {
    if (dib->biBitCount == PDibPicture::kMaskBitCount) return reinterpret_cast<const unsigned char*>(dib) + dib->biSize;
    return dib::Pixels(dib);
}
unsigned char* PixelRows(BITMAPINFOHEADER* dib) {
    return const_cast<unsigned char*>(PixelRows(static_cast<const BITMAPINFOHEADER*>(dib)));
}

// Fills in a zero image size and colour count (2^bits up to 8 bits; a grey
// mask has no colour table).
void CompleteHeader(BITMAPINFOHEADER* dib) {
    if (dib->biSizeImage == 0) dib->biSizeImage = static_cast<DWORD>(dib::RowSize(dib) * dib::RowCount(dib));
    // The grey-mask marker is a large unsigned value and so fails the test for 8 bits or fewer.
    if (dib->biClrUsed == 0 && dib->biBitCount <= 8) dib->biClrUsed = 1u << dib->biBitCount;
}

}  // namespace

std::unique_ptr<ResizeImage::Grid[]> ResizeImage::sm_pXGrid;
std::unique_ptr<ResizeImage::Grid[]> ResizeImage::sm_pYGrid;
int ResizeImage::sm_nOldOldX = 0;
int ResizeImage::sm_nOldNewX = 0;
int ResizeImage::sm_nOldOldY = 0;
int ResizeImage::sm_nOldNewY = 0;
// One factor serves both grids, so it may be updated only after both have been checked against it.
double ResizeImage::sm_dOldGaussFactor = 0;
int ResizeImage::sm_nOldBitCount = 0;
int ResizeImage::sm_oldOldWidthBytes = 0;
std::unique_ptr<int[]> ResizeImage::sm_pExpTab;
unsigned ResizeImage::sm_nGridsBuilt = 0;

void SetGauss(double g) { dGaussFactor = g; }

// The remembered sizes stay behind, which is harmless because DoResize tests the grid pointers
// before it compares sizes.
void ResizeImage::Deinit() {
    sm_pXGrid.reset();
    sm_pYGrid.reset();
    sm_pExpTab.reset();
}

int ResizeImage::RoundDown(double x) { return static_cast<int>(x); }

int ResizeImage::RoundUp(double x) {
    const int whole = static_cast<int>(x);
    return x != whole ? whole + 1 : whole;
}

// A destination pixel takes the source pixels between the centres of its two neighbours. From 4 to
// 2 pixels, entry 0 spans -1.5 to 2.5, clamped and rounded to source pixels 0 to 3; with a factor
// of 5 their distances -0.25, 0.25, 0.75 and 1.25 give the indexes 320, 320, 2880 and 8000.
void ResizeImage::PrepareGrid(std::unique_ptr<Grid[]>& grid, int sourceSize, int destinationSize, int multiplier) {
    grid = std::make_unique<Grid[]>(static_cast<size_t>(destinationSize));
    ++sm_nGridsBuilt;
    const double g = dGaussFactor;
    for (int i = 0; i < destinationSize; ++i) {
        const int lo = std::max(RoundDown(Transform(destinationSize, sourceSize, i - 1)), 0);
        const int hi = std::min(RoundUp(Transform(destinationSize, sourceSize, i + 1)), sourceSize - 1);
        Grid& entry = grid[i];
        entry.first = lo * multiplier;
        entry.taps.reserve(static_cast<size_t>(std::max(hi - lo + 1, 0)));
        for (int s = lo; s <= hi; ++s) {
            // Distance in destination pixels from the source pixel's centre.
            const double d = Transform(sourceSize, destinationSize, s) - i;
            // The cap is applied while the value is still a double, so a large factor cannot
            // overflow the conversion to int. A negative product becomes index 0, which keeps
            // lookups from running below the table.
            const double index = std::min(g * d * d * 1024, double{kLastExpIndex});
            entry.taps.push_back(index > 0 ? static_cast<int>(index) : 0);
        }
    }
}

void ResizeImage::ReprepareGrid(Grid* grid, int count, int multiply, int divide) {
    // Dividing first is exact, because each offset is a multiple of the old unit. When the source
    // row length goes from 32 to 60 bytes, the offset of row 5 goes from 160 to 300.
    for (int i = 0; i < count; ++i) grid[i].first = grid[i].first / divide * multiply;
}

bool ResizeImage::DoResize(const BITMAPINFOHEADER* source, BITMAPINFOHEADER* destination) {
    if (source == nullptr || destination == nullptr) return false;
    const int depth = SampleDepth(source);
    if ((depth != 24 && depth != 8) || SampleDepth(destination) != depth) return false;
    const int sourceWidth = source->biWidth, sourceHeight = AbsHeight(source);
    const int width = destination->biWidth, height = AbsHeight(destination);
    if (sourceWidth <= 0 || sourceHeight <= 0 || width <= 0 || height <= 0) return false;
    const int bytesPerPixel = depth / 8;
    const double g = dGaussFactor;

    // Column grid, its offsets scaled for the depth.
    if (sm_pXGrid && sm_nOldOldX == sourceWidth && sm_nOldNewX == width && sm_dOldGaussFactor == g) {
        // The sizes still match, so the indexes remain valid and just the byte offsets change
        // between 1 and 3 bytes per pixel.
        if (sm_nOldBitCount != depth) {
            ReprepareGrid(sm_pXGrid.get(), width, depth == 24 ? 3 : 1, depth == 24 ? 1 : 3);
        }
    } else {
        PrepareGrid(sm_pXGrid, sourceWidth, width, bytesPerPixel);
        sm_nOldOldX = sourceWidth;
        sm_nOldNewX = width;
    }
    sm_nOldBitCount = depth;

    // Row grid, its offsets scaled for the source row length.
    const int rowLength = RowLength(depth, sourceWidth);
    if (sm_pYGrid && sm_nOldOldY == sourceHeight && sm_nOldNewY == height && sm_dOldGaussFactor == g) {
        if (sm_oldOldWidthBytes != rowLength) ReprepareGrid(sm_pYGrid.get(), height, rowLength, sm_oldOldWidthBytes);
    } else {
        PrepareGrid(sm_pYGrid, sourceHeight, height, rowLength);
        sm_nOldOldY = sourceHeight;
        sm_nOldNewY = height;
    }
    sm_oldOldWidthBytes = rowLength;
    // Stored after both grid checks; stored earlier, a changed factor would go unnoticed by the
    // row grid.
    sm_dOldGaussFactor = g;

    // The factor is already part of the grid indexes, so the table does not depend on it and
    // survives a call to SetGauss.
    if (!sm_pExpTab) {
        sm_pExpTab = std::make_unique<int[]>(kExpTableSize);  // entries past kLastExpIndex stay 0
        for (int k = 0; k <= kLastExpIndex; ++k) sm_pExpTab[k] = static_cast<int>(65535.0 * std::exp(-k / 1024.0));
    }
    const int* table = sm_pExpTab.get();

    const unsigned char* from = PixelRows(source);
    unsigned char* to = PixelRows(destination);
    const int destinationRowLength = RowLength(depth, width);
    // Both sides are walked in memory order and the sign of biHeight is ignored, so the picture
    // keeps its orientation when both headers use the same row order.
    for (int y = 0; y < height; ++y, to += destinationRowLength) {
        const Grid& row = sm_pYGrid[y];
        for (int x = 0; x < width; ++x) {
            const Grid& column = sm_pXGrid[x];
            // A full-weight neighbour adds up to 65535 x 255, so 258 of them would overflow 32
            // bits; strong reductions need the 64-bit sums.
            uint64_t sums[3] = {0, 0, 0};
            uint64_t total = 0;
            const unsigned char* sourceRow = from + row.first + column.first;
            for (int k : row.taps) {
                const unsigned char* pixel = sourceRow;
                for (int l : column.taps) {
                    // Adding the indexes multiplies the row and column weights; a sum past
                    // kLastExpIndex reads 0.
                    const uint64_t w = static_cast<uint64_t>(table[k + l]);
                    for (int b = 0; b < bytesPerPixel; ++b) sums[b] += w * pixel[b];
                    total += w;
                    pixel += bytesPerPixel;
                }
                sourceRow += rowLength;
            }
            if (total == 0) continue;  // no weight: the pixel stays as it is
            unsigned char* out = to + x * bytesPerPixel;
            if (depth == 24) {
                for (int b = 0; b < 3; ++b) out[b] = static_cast<unsigned char>((sums[b] + total / 2) / total);
            } else {
                // A grey level of 254 is stored as 255.
                const auto value = static_cast<unsigned char>((sums[0] + total / 2) / total);
                *out = value == 254 ? 255 : value;
            }
        }
    }
    return true;
}

BITMAPINFOHEADER* ResizeDIBImage(BITMAPINFOHEADER* source, int width, int height, int keepSource) {
    if (source == nullptr || source->biBitCount != 24) return nullptr;
    CompleteHeader(source);
    BITMAPINFOHEADER* result = DibCreate(24, width, height);
    if (result == nullptr) return nullptr;
    // The temporary object holds no state of its own; the grids are static and carry over to the
    // next call.
    ResizeImage().DoResize(source, result);
    // The source can go only now, since DoResize has just read its pixels.
    if (!keepSource) DibFree(source);
    return result;
}

BITMAPINFOHEADER* CreateResizedDIBImage(BITMAPINFOHEADER* source, int width, int height) {
    return ResizeDIBImage(source, width, height, 1);
}

bool ResizeGrayScaleImage(BITMAPINFOHEADER* source, BITMAPINFOHEADER* destination) {
    if (source == nullptr || destination == nullptr || SampleDepth(source) != 8 || SampleDepth(destination) != 8)
        return false;
    // The rows of an ordinary 8-bit DIB start behind its colour table, so the colour counts must
    // be set before DoResize looks for the pixels.
    CompleteHeader(source);
    CompleteHeader(destination);
    return ResizeImage().DoResize(source, destination);
}
