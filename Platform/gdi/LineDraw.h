#pragma once
// GDI lines into the bitmap selected into a memory DC: the current position
// (MoveToEx, LineTo), polylines and rectangles outlined with the selected pen
// and filled with the selected brush.
//
// Lines are one pixel wide (Bresenham), the end point left out as GDI does.
// A PS_DOT pen sets every other pixel along a line, the pattern running on
// through the points of one polyline; the pixels between are left as they
// were (whatever the background mode).  PS_NULL draws no outline.  Like
// text (Platform/gdi/TextDraw.h), lines draw into DIB sections of 8, 24 or
// 32 bits; other DCs draw nothing and answer FALSE.  The current position
// is kept per DC (new DCs: (0, 0)).  Each DC is drawn on by one thread at a
// time, as with every GDI call.
#include "Platform/gdi/Gdi.h"

// Sets the current position; the previous one into previous when given.
BOOL MoveToEx(HDC dc, int x, int y, LPPOINT previous);
// A line from the current position to (x, y), which becomes the current
// position.
BOOL LineTo(HDC dc, int x, int y);
// Lines through count points (at least 2); the current position stays.
BOOL Polyline(HDC dc, const POINT* points, int count);
// The rectangle's outline (left .. right - 1, top .. bottom - 1) with the
// pen, its inside filled with the brush (NULL_BRUSH: left as it is).
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
