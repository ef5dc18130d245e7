#include "VodororDLL/compiler/SteinbergDither.h"

extern "C" BITMAPINFOHEADER* SteinbergDither(BITMAPINFOHEADER*, unsigned int, ProgressCallback, void*, HDC) {
    return nullptr;
}
BITMAPINFOHEADER* SteinbergDither_1(BITMAPINFOHEADER*, ProgressCallback, void*, HDC) { return nullptr; }
BITMAPINFOHEADER* SteinbergDither_2(BITMAPINFOHEADER*, ProgressCallback, void*, HDC) { return nullptr; }
BITMAPINFOHEADER* SteinbergDither_3(BITMAPINFOHEADER*, ProgressCallback, void*, HDC, int) { return nullptr; }
BITMAPINFOHEADER* SteinbergDitherUsingPalette(BITMAPINFOHEADER*, ProgressCallback, void*, OptimizePalette*, HDC) {
    return nullptr;
}
