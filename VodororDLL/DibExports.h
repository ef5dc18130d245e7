#pragma once
// The DIB library for hosts that paint without the engine's message loop.
// Every call but DIBLLoad, DIBLHeight, DIBLWidth, DIBLFree and
// CreateDIBPalette lets the sound library deliver its pending notifications
// afterwards, so that a host painting in a loop of its own keeps sounds
// going.
#include "Platform/win32/GdiTypes.h"

extern "C" {

BITMAPINFOHEADER* DIBLLoad(const char* file);
// The DIB stays in the module's resources: DIBLFree leaves it alone.
BITMAPINFOHEADER* DIBLLoadFromResource(const char* name, HINSTANCE module);
// 0 for a null DIB.
int DIBLDraw(BITMAPINFOHEADER* dib, HDC hdc, int x, int y);
int DIBLHeight(BITMAPINFOHEADER* dib);
int DIBLWidth(BITMAPINFOHEADER* dib);
void DIBLFree(BITMAPINFOHEADER* dib);
void DIBLDibDrawWithMask(HDC hdc, BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int x, int y, int width,
                         int height, int sourceX, int unused);
void DIBLMirror256(BITMAPINFOHEADER* dib);
void DIBLDibMapToPalette(BITMAPINFOHEADER* dib, HPALETTE palette);
HPALETTE CreateDIBPalette(BITMAPINFOHEADER* dib);

}  // extern "C"
