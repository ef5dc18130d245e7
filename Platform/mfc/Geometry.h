/*
 * Puts constructors, operators and rectangle arithmetic on the plain POINT, SIZE and RECT records
 * without adding fields, so the objects can be passed wherever those records are read. Rectangle
 * operators go through OffsetRect, IntersectRect and UnionRect, and the binary ones apply the
 * assigning form to a copy. Edges are taken as they stand: only NormalizeRect puts reversed ones
 * in order, so callers with such rectangles must call it first.
 */
#pragma once
// MFC's geometry classes over the Windows records: CPoint, CSize and CRect.
// They keep the Windows rules: a rectangle covers left..right-1 and
// top..bottom-1, it is empty when right <= left or bottom <= top, and the
// set operations answer the all-zero rectangle for an empty result.
#include <algorithm>
#include <utility>

#include "Platform/win32/WinGeometry.h"

// Declared ahead because the difference of two CPoints is a CSize; the body of that operator has
// to wait until CSize is complete.
class CSize;

// Subtracting a point gives a CSize, while adding a point or a size, or subtracting a size, gives
// another point.
class CPoint : public POINT {
public:
    constexpr CPoint() noexcept : POINT{0, 0} {}
    constexpr CPoint(int initX, int initY) noexcept : POINT{initX, initY} {}
    constexpr CPoint(POINT initPt) noexcept : POINT(initPt) {}
    // Explicit, so a size does not silently turn into a position; cx becomes x and cy becomes y.
    constexpr explicit CPoint(SIZE initSize) noexcept : POINT{initSize.cx, initSize.cy} {}

    void Offset(int xOffset, int yOffset) noexcept {
        x += xOffset;
        y += yOffset;
    }
    void Offset(POINT point) noexcept { Offset(point.x, point.y); }
    void Offset(SIZE size) noexcept { Offset(size.cx, size.cy); }
    void SetPoint(int X, int Y) noexcept {
        x = X;
        y = Y;
    }

    friend constexpr bool operator==(const CPoint& a, const POINT& b) noexcept { return a.x == b.x && a.y == b.y; }

    CPoint& operator+=(SIZE size) noexcept { return Offset(size), *this; }
    CPoint& operator-=(SIZE size) noexcept { return Offset(-size.cx, -size.cy), *this; }
    CPoint& operator+=(POINT point) noexcept { return Offset(point), *this; }
    // Moves by the negated coordinates: (10, 4) -= (3, 1) gives (7, 3).
    CPoint& operator-=(POINT point) noexcept { return Offset(-point.x, -point.y), *this; }

    constexpr CPoint operator+(SIZE size) const noexcept { return CPoint(x + size.cx, y + size.cy); }
    constexpr CPoint operator-(SIZE size) const noexcept { return CPoint(x - size.cx, y - size.cy); }
    constexpr CPoint operator+(POINT point) const noexcept { return CPoint(x + point.x, y + point.y); }
    constexpr CPoint operator-() const noexcept { return CPoint(-x, -y); }
    // The distance between two points.
    constexpr CSize operator-(POINT point) const noexcept;
};

// The parts are signed and not checked, so the type also serves as a displacement that points left
// or up.
class CSize : public SIZE {
public:
    constexpr CSize() noexcept : SIZE{0, 0} {}
    constexpr CSize(int initCX, int initCY) noexcept : SIZE{initCX, initCY} {}
    constexpr CSize(SIZE initSize) noexcept : SIZE(initSize) {}
    constexpr explicit CSize(POINT initPt) noexcept : SIZE{initPt.x, initPt.y} {}

    void SetSize(int CX, int CY) noexcept {
        cx = CX;
        cy = CY;
    }

    friend constexpr bool operator==(const CSize& a, const SIZE& b) noexcept { return a.cx == b.cx && a.cy == b.cy; }

    CSize& operator+=(SIZE size) noexcept {
        cx += size.cx;
        cy += size.cy;
        return *this;
    }
    CSize& operator-=(SIZE size) noexcept {
        cx -= size.cx;
        cy -= size.cy;
        return *this;
    }
    constexpr CSize operator+(SIZE size) const noexcept { return CSize(cx + size.cx, cy + size.cy); }
    constexpr CSize operator-(SIZE size) const noexcept { return CSize(cx - size.cx, cy - size.cy); }
    constexpr CSize operator-() const noexcept { return CSize(-cx, -cy); }
};

// Signed on each axis: (10, 20) - (4, 25) gives the size (6, -5).
constexpr CSize CPoint::operator-(POINT point) const noexcept { return CSize(x - point.x, y - point.y); }

// The constructors keep the edges as given, so right may be less than left. Width is then negative
// and PtInRect answers false for every point.
class CRect : public RECT {
public:
    constexpr CRect() noexcept : RECT{0, 0, 0, 0} {}
    constexpr CRect(int l, int t, int r, int b) noexcept : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& srcRect) noexcept : RECT(srcRect) {}
    // Reads through the pointer, which must not be null.
    constexpr explicit CRect(LPCRECT lpSrcRect) noexcept : RECT(*lpSrcRect) {}
    // The point is the top left corner: (10, 20) with size (30, 40) gives the edges 10, 20, 40 and
    // 60.
    constexpr CRect(POINT point, SIZE size) noexcept
        : RECT{point.x, point.y, point.x + size.cx, point.y + size.cy} {}
    // The second point supplies the exclusive edges, so it lies just outside the rectangle.
    constexpr CRect(POINT topLeft, POINT bottomRight) noexcept
        : RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y} {}

    // As right is exclusive, the difference counts the columns: left 2 and right 5 cover columns
    // 2, 3 and 4, a width of 3.
    constexpr int Width() const noexcept { return right - left; }
    constexpr int Height() const noexcept { return bottom - top; }
    constexpr CSize Size() const noexcept { return CSize(Width(), Height()); }
    constexpr CPoint TopLeft() const noexcept { return CPoint(left, top); }
    constexpr CPoint BottomRight() const noexcept { return CPoint(right, bottom); }
    // Integer division rounds toward zero: edges 1 and 4 centre on 2, edges -4 and -1 on -2.
    constexpr CPoint CenterPoint() const noexcept { return CPoint((left + right) / 2, (top + bottom) / 2); }

    // No area: right <= left or bottom <= top.
    constexpr bool IsRectEmpty() const noexcept { return right <= left || bottom <= top; }
    // All four coordinates zero.
    constexpr bool IsRectNull() const noexcept { return left == 0 && top == 0 && right == 0 && bottom == 0; }
    // Left and top edges inside, right and bottom edges outside.
    constexpr bool PtInRect(POINT point) const noexcept {
        return point.x >= left && point.x < right && point.y >= top && point.y < bottom;
    }
    constexpr bool EqualRect(LPCRECT lpRect) const noexcept {
        return left == lpRect->left && top == lpRect->top && right == lpRect->right && bottom == lpRect->bottom;
    }
    friend constexpr bool operator==(const CRect& a, const RECT& b) noexcept { return a.EqualRect(&b); }

    void SetRect(int x1, int y1, int x2, int y2) noexcept { *this = CRect(x1, y1, x2, y2); }
    void SetRect(POINT topLeft, POINT bottomRight) noexcept { *this = CRect(topLeft, bottomRight); }
    void SetRectEmpty() noexcept { *this = CRect(); }
    // The temporary is complete before the assignment, so lpSrcRect may point to this rectangle
    // itself.
    void CopyRect(LPCRECT lpSrcRect) noexcept { *this = CRect(*lpSrcRect); }

    void OffsetRect(int x, int y) noexcept {
        left += x;
        right += x;
        top += y;
        bottom += y;
    }
    void OffsetRect(POINT point) noexcept { OffsetRect(point.x, point.y); }
    void OffsetRect(SIZE size) noexcept { OffsetRect(size.cx, size.cy); }

    // Moves each edge outwards by the amount given for it.
    void InflateRect(int l, int t, int r, int b) noexcept {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // The amount applies to both sides, so the width grows by twice x: edges 10 and 20 inflated by
    // 3 become 7 and 23, a width of 16 instead of 10.
    void InflateRect(int x, int y) noexcept { InflateRect(x, y, x, y); }
    void InflateRect(SIZE size) noexcept { InflateRect(size.cx, size.cy); }
    // The four fields serve as separate amounts for the edges here, not as a position.
    void InflateRect(LPCRECT lpRect) noexcept { InflateRect(lpRect->left, lpRect->top, lpRect->right, lpRect->bottom); }
    // Nothing keeps the edges from crossing: left 0 and right 4 deflated by 3 on both sides become
    // 3 and 1, an empty rectangle.
    void DeflateRect(int l, int t, int r, int b) noexcept { InflateRect(-l, -t, -r, -b); }
    void DeflateRect(int x, int y) noexcept { InflateRect(-x, -y); }
    void DeflateRect(SIZE size) noexcept { InflateRect(-size.cx, -size.cy); }

    // The common part of the two; when it is empty the rectangle becomes
    // all zero and the answer is false.
    bool IntersectRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept {
        // Built in a local first, since operator&= passes this rectangle as lpRect1. Spans 0 to 10
        // and 5 to 20 give 5 to 10; the separate spans 0 to 3 and 5 to 9 give left 5 and right 3,
        // which counts as empty.
        CRect r(std::max(lpRect1->left, lpRect2->left), std::max(lpRect1->top, lpRect2->top),
                std::min(lpRect1->right, lpRect2->right), std::min(lpRect1->bottom, lpRect2->bottom));
        *this = r.IsRectEmpty() ? CRect() : r;
        return !IsRectEmpty();
    }
    // The smallest rectangle holding both; an empty one does not count.
    // False (and all zero) when both are empty.
    bool UnionRect(LPCRECT lpRect1, LPCRECT lpRect2) noexcept {
        // Copies are taken first, since operator|= passes this rectangle as lpRect1. The result
        // covers any gap between the two: spans 0 to 10 and 20 to 30 give 0 to 30.
        const CRect a(*lpRect1), b(*lpRect2);
        if (a.IsRectEmpty())
            *this = b.IsRectEmpty() ? CRect() : b;
        else if (b.IsRectEmpty())
            *this = a;
        else
            *this = CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                          std::max(a.bottom, b.bottom));
        return !IsRectEmpty();
    }
    // Swaps the edges so that left <= right and top <= bottom.
    void NormalizeRect() noexcept {
        // The axes are handled separately: left 8 and right 3 become 3 and 8 whatever top and
        // bottom are.
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }

    CRect& operator+=(POINT point) noexcept { return OffsetRect(point), *this; }
    CRect& operator+=(SIZE size) noexcept { return OffsetRect(size), *this; }
    CRect& operator-=(POINT point) noexcept { return OffsetRect(-point.x, -point.y), *this; }
    CRect& operator-=(SIZE size) noexcept { return OffsetRect(-size.cx, -size.cy), *this; }
    // The comma drops the bool answer; a caller who needs it can test IsRectEmpty on the result.
    CRect& operator&=(const RECT& rect) noexcept { return IntersectRect(this, &rect), *this; }
    CRect& operator|=(const RECT& rect) noexcept { return UnionRect(this, &rect), *this; }
    // The operators from here on change a temporary copy and return it by value, so the left
    // operand stays as it was.
    CRect operator+(POINT point) const noexcept { return CRect(*this) += point; }
    CRect operator-(POINT point) const noexcept { return CRect(*this) -= point; }
    CRect operator+(SIZE size) const noexcept { return CRect(*this) += size; }
    CRect operator-(SIZE size) const noexcept { return CRect(*this) -= size; }
    CRect operator&(const RECT& rect) const noexcept { return CRect(*this) &= rect; }
    CRect operator|(const RECT& rect) const noexcept { return CRect(*this) |= rect; }
};
