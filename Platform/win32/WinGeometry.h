#pragma once
// The Windows geometry records.  LONG is 32 bits, as on Windows.
#include "Platform/win32/WinTypes.h"

struct POINT {
    LONG x;
    LONG y;
};
typedef POINT* LPPOINT;

// The point of OLE drag and drop (screen coordinates).
struct POINTL {
    LONG x;
    LONG y;
};

struct SIZE {
    LONG cx;
    LONG cy;
};
typedef SIZE* LPSIZE;

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
typedef const RECT* LPCRECT;
