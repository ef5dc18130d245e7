#include "VodororDLL/compiler/OptimizePalette.h"

namespace {
int g_weightTable[511];
}  // namespace

const OptimizePalette::CharTriple OptimizePalette::deltatab[124] = {};
const signed char OptimizePalette::invIndexDeltatab[124] = {};
const int* const OptimizePalette::_weights = g_weightTable + 255;

OptimizePalette::OptimizePalette() {}
OptimizePalette::OptimizePalette(BITMAPINFOHEADER*, RGBQUAD*, int, ProgressCallback, void*, HDC, int) {}
OptimizePalette::~OptimizePalette() {}
void OptimizePalette::AddPicture(BITMAPINFOHEADER*, unsigned long) {}
void OptimizePalette::AddPicture(unsigned char, unsigned char, unsigned char, unsigned long) {}
void OptimizePalette::CreatePalette(RGBQUAD*, HDC, int, int) {}
int OptimizePalette::GetNearestColor(int, int, int, int* dist) {
    *dist = 0;
    return 0;
}
void OptimizePalette::AddColor(int) {}
OptimizePalette::CubicSearch* OptimizePalette::BuildColorList(int, int, int) { return nullptr; }

void* NearestColorUsingPalette(void*, OptimizePalette*) { return nullptr; }
void AddColorHelper(RGBQUAD*, RGBQUAD*, RGBQUAD*, int, int, int, int, int&, OptimizePalette*, int&) {}
