#pragma once
// The masked 3 x 3 kernel of the neighbourhood engine, one result row at a
// time over a ring of three source rows taken as doubles once each.  A
// neighbour whose mask byte is 255 counts as no pixel: its weight moves to
// the pixel itself.  The result rows of a band share one ring, so a band
// loads its first two source rows and then one more before every row.
#include <vector>

class MaskedKernel {
public:
    // A kernel (rows 0 .. 2) plus offset over result rows of `width` pixels,
    // from source rows of width + 2 pixels (a border pixel on each side).
    MaskedKernel(const double kernel[9], double offset, int width);

    // Takes source row `row` (3 * (width + 2) bytes) into the ring.
    void Load(int row, const unsigned char* pixels);

    // Result row `row` into out (3 * width bytes) from the source rows row
    // .. row + 2, loaded before, and their mask rows (width + 2 bytes each).
    void Row(int row, const unsigned char* const masks[3], unsigned char* out);

private:
    const double* kernel_;
    double offset_;
    int width_;
    int bytes_;  // bytes of a source row
    std::vector<double> ring_;
    std::vector<unsigned char> columnMissing_;
};
