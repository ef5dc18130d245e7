#pragma once
// Resizing of plain 24-bit colour DIBs and 8-bit grey DIBs to any size by
// Gaussian-weighted area sampling (authoring build only).
//
// Each destination column and row has a sampling grid entry: the source
// pixels around it with their indexes into a table of 65535 e^(-k/1024), so
// that a two-dimensional weight is one lookup of the sum of two indexes.  The
// grids are cached between calls and rebuilt only when the sizes or the
// Gaussian factor change, so series of equally sized pictures resize
// cheaply.  The cache is shared process-wide without a lock: resize on one
// thread at a time.

#include <memory>
#include <vector>

#include "Platform/win32/GdiTypes.h"

// The factor g of the Gaussian e^(-g d^2), d in destination pixels; 5.0
// unless changed with SetGauss.
extern double dGaussFactor;

class ResizeImage {
public:
    // One destination column or row: the offset of its first source pixel
    // (index x 3 for 24-bit columns, x 1 for 8-bit columns, x row length for
    // rows) and the table index of each source pixel it takes.
    struct Grid {
        int first = 0;
        std::vector<int> taps;
    };

    ResizeImage() = default;
    ~ResizeImage() = default;

    // Resamples `source` into `destination`, sizes from the two headers, both
    // 24-bit or both 8-bit (the grey-mask marker counts as 8).  The headers
    // must have biClrUsed filled in.  False, with nothing written, for other
    // depths or an empty size.
    bool DoResize(const BITMAPINFOHEADER* source, BITMAPINFOHEADER* destination);

    // Frees both grids and the table; the next call rebuilds them.
    static void Deinit();
    // How many grids (columns or rows) were built since the program started.
    static unsigned GridsBuilt() { return sm_nGridsBuilt; }

private:
    static void PrepareGrid(std::unique_ptr<Grid[]>& grid, int sourceSize, int destinationSize, int multiplier);
    // Rescales the first offsets of a reused grid: multiplied by `multiply`,
    // then divided by `divide`.
    static void ReprepareGrid(Grid* grid, int count, int multiply, int divide);
    static int RoundUp(double x);
    static int RoundDown(double x);
    static double Transform(int a, int b, double x) { return (x + 0.5) * b / a - 0.5; }

    static std::unique_ptr<Grid[]> sm_pXGrid;
    static std::unique_ptr<Grid[]> sm_pYGrid;
    static int sm_nOldOldX, sm_nOldNewX;
    static int sm_nOldOldY, sm_nOldNewY;
    static double sm_dOldGaussFactor;
    static int sm_nOldBitCount;
    static int sm_oldOldWidthBytes;
    static std::unique_ptr<int[]> sm_pExpTab;
    static unsigned sm_nGridsBuilt;
};

void SetGauss(double g);

// A new 24-bit DIB of width x height resized from a 24-bit source; frees the
// source (DibFree) unless keepSource is set.  A zero biSizeImage or biClrUsed
// of the source is filled in first.  Null, with the source kept, for a
// source of another depth or a size the DIB library cannot create.
BITMAPINFOHEADER* ResizeDIBImage(BITMAPINFOHEADER* source, int width, int height, int keepSource);
// The same, never freeing the source.
BITMAPINFOHEADER* CreateResizedDIBImage(BITMAPINFOHEADER* source, int width, int height);
// Resizes an 8-bit source into the caller's 8-bit destination, after filling
// in zero biSizeImage and biClrUsed of both.  False for other depths.
bool ResizeGrayScaleImage(BITMAPINFOHEADER* source, BITMAPINFOHEADER* destination);

