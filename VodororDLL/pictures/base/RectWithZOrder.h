#pragma once
// The engine's update-area rectangles.
//
// CRect2 is a CRect (left, top, right, bottom) used with rows numbered
// upwards: inclusive on all sides, top >= bottom when not empty; the empty
// rectangle is left 0, top -1, right -1, bottom 0.  CRectWithZOrder is an
// inclusive rectangle (left, bottom, right, top, bottom <= top) with a 16-bit
// z-order: the element of the dirty lists that screens, objects and pictures
// hand each other during a frame.  AddRectWithZOrder keeps such a list
// disjoint, every point covered by one element carrying the greatest z-order
// added over it.
//
// Both classes come from block pools of their own (BufferedNew), so a frame
// creates and drops rectangles without touching the heap.
#include <cstddef>
#include <cstdint>

#include "Platform/mfc/Geometry.h"
#include "Platform/mfc/TypedList.h"

// A point of pictures, paths and objects.
struct CPoint32 {
    int32_t x = 0;
    int32_t y = 0;

    constexpr CPoint32() = default;
    constexpr CPoint32(int32_t initX, int32_t initY) : x(initX), y(initY) {}
    // From a packed word: x the low, y the high 16 bits, each signed.
    explicit constexpr CPoint32(uint32_t packed)
        : x(static_cast<int16_t>(packed & 0xFFFFu)), y(static_cast<int16_t>(packed >> 16)) {}
    friend constexpr bool operator==(const CPoint32&, const CPoint32&) = default;
};

class CRectWithZOrder;
// A dirty list: owns its elements.
typedef CList<CRectWithZOrder*, CRectWithZOrder*> CRectWithZOrderList;

// The block pool of class T (a base of T only for its allocation operators).
// Blocks of T::sm_BufferedNewBlockLen objects are taken from the heap when the
// free list is empty and given back only at process end; every take and
// release runs under the class's lock.  A free object's storage holds the link
// to the next free one.  new and delete of T go through it; the size argument
// is not looked at, so T is final.  `new T(...)` is the pooled construction.
template <class T>
class BufferedNew {
public:
    // Objects taken minus objects released.
    static int sm_BufferedNewNetAllocs;

    static void* operator new(size_t size);
    static void* operator new(size_t, void* p) noexcept { return p; }
    static void operator delete(void* p) noexcept;  // null is ignored
    static void operator delete(void*, void*) noexcept {}
    // Nothing: blocks go back to the heap only at process end.
    static void ClearFree() {}

protected:
    BufferedNew() = default;
};

class CRect2 final : public CRect, public BufferedNew<CRect2> {
public:
    // Objects per pool block (read when a block is made).
    static int sm_BufferedNewBlockLen;

    using CRect::CRect;
    constexpr CRect2() = default;
    constexpr CRect2(const CRect& rect) : CRect(rect) {}

    // Adds a pooled copy of this rectangle (normalised first, so that
    // top >= bottom) to a list of CRect2* that is kept disjoint without
    // z-orders: an overlapping pair with the same columns or the same rows
    // merges into one rectangle, otherwise one of the two is cut around the
    // other.  The list owns its elements.
    void Add2OptRects(CPtrList& list);

private:
    // One step of Add2OptRects: places the pending rectangle P into the list,
    // or resolves it with the first element that overlaps it; what remains to
    // place goes to the end of `pending`.
    static void SubtractList(CPtrList& list, CPtrList& pending, CRect2* pP);
};

class CRectWithZOrder final : public BufferedNew<CRectWithZOrder> {
public:
    // Objects per pool block (read when a block is made).
    static int sm_BufferedNewBlockLen;
    // The z-order below every other.
    static constexpr int16_t kLowestZOrder = -32768;
    // A SubRectWithZOrder with this z-order changes nothing.
    static constexpr int16_t kNoSubtraction = -32767;

    constexpr CRectWithZOrder(int32_t l = 0, int32_t b = 0, int32_t r = 0, int32_t t = 0,
                              int16_t z = kLowestZOrder)
        : left(l), bottom(b), right(r), top(t), zOrder(z) {}

    // Returns the rectangle to its pool (as delete does).
    void Kill() { delete this; }
    // The same for a pointer that may be null.
    static void Kill(CRectWithZOrder* p) { delete p; }

    // Takes `rect` into `list` (the list owns it) and keeps the list disjoint:
    // where two rectangles overlap, the greater z-order keeps the common area
    // and the other is cut into at most four pieces around it.  Pieces and
    // rectangles that vanish go back to the pool.
    static void AddRectWithZOrder(CRectWithZOrderList& list, CRectWithZOrder* rect);
    // Takes the area of `rect` out of every element of `list` (each piece
    // keeps its element's z-order); nothing happens when rect's z-order is
    // kNoSubtraction.
    static void SubRectWithZOrder(CRectWithZOrderList& list, CRectWithZOrder rect);
    // Joins neighbouring elements of the lowest z-order (redrawn by every
    // object) into their bounding rectangle where that costs fewer pixels
    // than it saves elements: a group of touching elements becomes one when
    // the area its bounding rectangle adds is at most `pixelsPerRect` for
    // each element it removes.  Elements of other z-orders stay as they are
    // and no bounding rectangle reaches over one.  The list stays disjoint;
    // the covered area only grows, by areas a redraw in z-order paints as
    // they are.
    static void MergeNeighbours(CRectWithZOrderList& list, int64_t pixelsPerRect);

    int32_t left;
    int32_t bottom;
    int32_t right;
    int32_t top;
    int16_t zOrder;
};

extern template class BufferedNew<CRect2>;
extern template class BufferedNew<CRectWithZOrder>;
