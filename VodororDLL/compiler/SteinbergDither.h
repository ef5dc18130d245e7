#pragma once
// Error diffusion of 24-bit packed DIBs to 8-bit ones (authoring build).
//
// Serpentine Floyd-Steinberg: rows in memory order (bottom row first), pairs
// of rows left to right then right to left, the four shares 7/16, 1/16,
// 5/16 and 3/16 split as integers that add up to the error, the incoming
// error clamped to +-20 per channel and the sum to 0..255.
//
// Modes: 1 the standard palette, index straight from the colour cube; 2 the
// standard palette with 40 colours sampled from the picture in entries
// 0..19 and 236..255; 3 and 4 a palette optimised for the picture with 236
// or 235 colours, to which colours are added while room remains.
//
// The result comes from DibCreate and is freed by the caller with DibFree.
// Sources other than a bottom-up 24-bit DIB give null.  When the callback
// stops the job, the result holds the rows done so far and zero rows after.
#include <array>

#include "VodororDLL/compiler/OptimizePalette.h"

extern "C" {

// Mode 1 to 4 as above; null for any other mode, a source that is not a
// plausible 24-bit bottom-up DIB, no memory, or (modes 3 and 4) an optimiser
// that failed or was stopped while it built the palette.
BITMAPINFOHEADER* SteinbergDither(BITMAPINFOHEADER* src, unsigned int mode, ProgressCallback cb, void* context,
                                  HDC dc);

}  // extern "C"

// The diffusion's tables, each addressed by its argument plus 255: the
// shares of an error e (-255..255) for the next pixel, the next row one
// pixel ahead, the same column and one pixel behind (they add up to e);
// e clamped to -20..20; and a value -255..511 clamped to 0..255.
extern const std::array<signed char, 511> SteinWeight0;
extern const std::array<signed char, 511> SteinWeight1;
extern const std::array<signed char, 511> SteinWeight2;
extern const std::array<signed char, 511> SteinWeight3;
extern const std::array<signed char, 511> _SteinClip;
extern const std::array<unsigned char, 767> _ClipByte;

BITMAPINFOHEADER* SteinbergDither_1(BITMAPINFOHEADER* src, ProgressCallback cb, void* context, HDC dc);
BITMAPINFOHEADER* SteinbergDither_2(BITMAPINFOHEADER* src, ProgressCallback cb, void* context, HDC dc);
BITMAPINFOHEADER* SteinbergDither_3(BITMAPINFOHEADER* src, ProgressCallback cb, void* context, HDC dc, int mode);
// As mode 3 with the caller's optimiser, which keeps the colours added here
// for the next picture; the caller keeps and frees it.
BITMAPINFOHEADER* SteinbergDitherUsingPalette(BITMAPINFOHEADER* src, ProgressCallback cb, void* context,
                                              OptimizePalette* opt, HDC dc);
