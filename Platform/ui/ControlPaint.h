#pragma once
// Inside Platform/ui: the solid fills and one-pixel frames that the built-in
// controls (buttons, statics, edits, list boxes, list views, drop-down
// lists, toolbars) paint themselves with.  Plain GDI calls on the caller's
// device context; whatever thread owns the context.
#include "Platform/gdi/Gdi.h"

namespace platform::ui {

// Fills the rectangle with the colour.
void FillSolid(HDC dc, const RECT& rect, COLORREF colour);
// A frame one pixel wide just inside the rectangle.
void FrameSolid(HDC dc, const RECT& rect, COLORREF colour);

}  // namespace platform::ui
