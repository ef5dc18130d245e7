#include "VodororDLL/pictures/base/RectWithZOrder.h"

#include <algorithm>
#include <new>
#include <utility>

#include "Platform/mfc/SyncObjects.h"

// ---------------------------------------------------------------------------
// Block pools

namespace {

// A free object's storage: the link to the next free object.
struct FreeSlot {
    FreeSlot* pNext;
};

// The head of a pool block: the link to the next older block.  The objects
// follow it.
struct PoolBlock {
    PoolBlock* pNext;
};

struct PoolState {
    CCriticalSection cs;
    FreeSlot* pFreeList = nullptr;
    PoolBlock* pBlockList = nullptr;
    bool bClosed = false;  // the blocks went back to the heap at process end
};

constexpr size_t AlignUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

template <class T>
struct PoolLayout {
    static constexpr size_t kAlign = std::max(alignof(T), alignof(FreeSlot));
    static constexpr size_t kSlotSize = AlignUp(std::max(sizeof(T), sizeof(FreeSlot)), kAlign);
    static constexpr size_t kFirstOffset = AlignUp(sizeof(PoolBlock), kAlign);
};

// Made on first use and never destroyed, so that objects may come and go
// before and after the statics of this file live.
template <class T>
PoolState& Pool() {
    static PoolState& state = *new PoolState;
    return state;
}

// Gives every block of T's pool back to the heap at process end.  Objects
// released afterwards are ignored: their storage is gone.
template <class T>
struct BufferedNewFreeListDeleter {
    ~BufferedNewFreeListDeleter() {
        PoolState& pool = Pool<T>();
        CSingleLock lock(&pool.cs, TRUE);
        while (PoolBlock* pBlock = pool.pBlockList) {
            pool.pBlockList = pBlock->pNext;
            ::operator delete(pBlock, std::align_val_t(PoolLayout<T>::kAlign));
        }
        pool.pFreeList = nullptr;
        pool.bClosed = true;
    }
};

BufferedNewFreeListDeleter<CRect2> s_CRect2BufferedNewFreeListDeleter;
BufferedNewFreeListDeleter<CRectWithZOrder> s_CRectWithZOrderBufferedNewFreeListDeleter;

}  // namespace

int CRect2::sm_BufferedNewBlockLen = 4087;
int CRectWithZOrder::sm_BufferedNewBlockLen = 3270;

template <class T>
int BufferedNew<T>::sm_BufferedNewNetAllocs = 0;

template <class T>
void* BufferedNew<T>::operator new(size_t) {
    using Layout = PoolLayout<T>;
    PoolState& pool = Pool<T>();
    CSingleLock lock(&pool.cs, TRUE);
    if (!pool.pFreeList) {
        const size_t count = static_cast<size_t>(std::max(T::sm_BufferedNewBlockLen, 1));
        auto* pBytes = static_cast<std::byte*>(
            ::operator new(Layout::kFirstOffset + count * Layout::kSlotSize, std::align_val_t(Layout::kAlign)));
        pool.pBlockList = ::new (pBytes) PoolBlock{pool.pBlockList};
        // Threaded from the front, so the last object of the block is handed
        // out first.
        for (size_t i = 0; i < count; ++i)
            pool.pFreeList = ::new (pBytes + Layout::kFirstOffset + i * Layout::kSlotSize) FreeSlot{pool.pFreeList};
    }
    FreeSlot* pSlot = pool.pFreeList;
    pool.pFreeList = pSlot->pNext;
    ++sm_BufferedNewNetAllocs;
    return pSlot;
}

template <class T>
void BufferedNew<T>::operator delete(void* p) noexcept {
    if (!p) return;
    PoolState& pool = Pool<T>();
    CSingleLock lock(&pool.cs, TRUE);
    if (pool.bClosed) return;
    pool.pFreeList = ::new (p) FreeSlot{pool.pFreeList};
    --sm_BufferedNewNetAllocs;
}

template class BufferedNew<CRect2>;
template class BufferedNew<CRectWithZOrder>;

// ---------------------------------------------------------------------------
// Cutting rectangles

namespace {

// An inclusive rectangle with rows numbered upwards (b <= t).
struct Box {
    int32_t l, b, r, t;
};

Box BoxOf(const CRectWithZOrder& rect) { return {rect.left, rect.bottom, rect.right, rect.top}; }
Box BoxOf(const CRect2& rect) { return {rect.left, rect.bottom, rect.right, rect.top}; }
Box BoxOf(const void* pRect2) { return BoxOf(*static_cast<const CRect2*>(pRect2)); }

void SetBox(CRectWithZOrder& rect, const Box& box) {
    rect.left = box.l;
    rect.bottom = box.b;
    rect.right = box.r;
    rect.top = box.t;
}
void SetBox(CRect2& rect, const Box& box) { rect.SetRect(box.l, box.t, box.r, box.b); }

// A new pooled rectangle of `box` and the kind (and z-order) of `like`.
CRectWithZOrder* NewLike(const CRectWithZOrder& like, const Box& box) {
    return new CRectWithZOrder(box.l, box.b, box.r, box.t, like.zOrder);
}
CRect2* NewLike(const CRect2&, const Box& box) { return new CRect2(box.l, box.t, box.r, box.b); }

bool Overlaps(const Box& a, const Box& c) { return a.r >= c.l && c.r >= a.l && a.t >= c.b && c.t >= a.b; }
bool Inside(const Box& inner, const Box& outer) {
    return inner.l >= outer.l && inner.r <= outer.r && inner.b >= outer.b && inner.t <= outer.t;
}

// The number of pieces of `loser` outside `winner` (the two overlap): one for
// each side on which the loser reaches beyond the winner.
int PieceCount(const Box& loser, const Box& winner) {
    return (loser.b < winner.b) + (loser.t > winner.t) + (loser.l < winner.l) + (loser.r > winner.r);
}

// The parts of `loser` outside `winner` (the two overlap): the strips below
// and above the winner at the loser's full width, then, within the rows both
// share, the parts left and right of the winner.
int PiecesOutside(const Box& loser, const Box& winner, Box pieces[4]) {
    int n = 0;
    if (loser.b < winner.b) pieces[n++] = {loser.l, loser.b, loser.r, winner.b - 1};
    if (loser.t > winner.t) pieces[n++] = {loser.l, winner.t + 1, loser.r, loser.t};
    const int32_t rowsB = std::max(loser.b, winner.b), rowsT = std::min(loser.t, winner.t);
    if (loser.l < winner.l) pieces[n++] = {loser.l, rowsB, winner.l - 1, rowsT};
    if (loser.r > winner.r) pieces[n++] = {winner.r + 1, rowsB, loser.r, rowsT};
    return n;
}

// Reduces `rect` to its parts outside `winner`: `rect` keeps the first piece
// and `place` takes a new pooled rectangle for each other one, in order.
// False, with `rect` untouched, when nothing remains.
template <class Rect, class Place>
bool ReduceOutside(Rect& rect, const Box& winner, Place place) {
    Box pieces[4];
    const int n = PiecesOutside(BoxOf(rect), winner, pieces);
    if (n == 0) return false;
    for (int i = 1; i < n; ++i) place(NewLike(rect, pieces[i]));
    SetBox(rect, pieces[0]);
    return true;
}

// Reduces the element at `pos` to its parts outside `winner`, the other pieces
// directly after it; an element that nothing remains of is removed and
// returned to its pool.
template <class List, class Rect>
void CutElement(List& list, POSITION pos, Rect* pRect, const Box& winner) {
    POSITION at = pos;
    if (!ReduceOutside(*pRect, winner, [&](Rect* pPiece) { at = list.InsertAfter(at, pPiece); })) {
        list.RemoveAt(pos);
        delete pRect;
    }
}

// Whether the current rectangle C, rather than the earlier element E, is cut
// when the two overlap and have the same z-order.  The covered area comes out
// the same either way; the choice keeps the number of new pieces low.
bool CurrentIsCut(const Box& c, const Box& e) {
    if (Inside(c, e)) return true;  // identical ones too
    if (Inside(e, c)) return false;
    const int piecesC = PieceCount(c, e), piecesE = PieceCount(e, c);
    if (piecesE < piecesC)  // E's piece below C; C cut into its parts right of and above E
        return e.l == c.l && e.r < c.r && e.b < c.b && e.t < c.t;
    if (piecesC < piecesE) return true;
    if (piecesC == 2)  // E runs across C within C's rows
        return e.l < c.l && e.r > c.r && e.b > c.b && e.t < c.t;
    return !((e.b == c.b && e.t == c.t && e.l < c.l) ||                 // E left of C, same rows
             (e.b == c.b && e.r == c.r && e.l > c.l && e.t > c.t) ||    // E over C's lower right
             (e.r == c.r && e.t == c.t && e.l > c.l && e.b < c.b));     // E under C's upper right
}

// Whether the pending rectangle P, rather than the list's element E, is cut
// when the two overlap and do not merge.
bool PendingIsCut(const Box& p, const Box& e) {
    if (Inside(p, e)) return true;  // identical ones too
    if (Inside(e, p)) return false;
    if (e.l >= p.l && e.r <= p.r && e.b < p.b && e.t > p.t) return false;  // E crosses P's rows
    if (e.r < p.r && ((e.l < p.l && e.b == p.b && e.t < p.t) || (e.l == p.l && e.b < p.b && e.t < p.t) ||
                      (e.l == p.l && e.b > p.b && e.t > p.t)))
        return true;
    return PieceCount(p, e) <= PieceCount(e, p);
}

}  // namespace

// ---------------------------------------------------------------------------
// Dirty lists

void CRectWithZOrder::AddRectWithZOrder(CRectWithZOrderList& list, CRectWithZOrder* rect) {
    // Every element in front of the current one is disjoint from the others
    // in front of it; the walk makes the current one disjoint from them too.
    POSITION posC = list.AddTail(rect);
    while (posC) {
        CRectWithZOrder* pC = list.GetAt(posC);
        bool bCRemains = true;
        POSITION posE = posC;
        list.GetPrev(posE);
        while (posE && bCRemains) {
            POSITION posBefore = posE;
            CRectWithZOrder* pE = list.GetPrev(posBefore);
            const Box c = BoxOf(*pC), e = BoxOf(*pE);
            if (Overlaps(c, e)) {
                const bool bCutC = pC->zOrder != pE->zOrder ? pC->zOrder < pE->zOrder : CurrentIsCut(c, e);
                if (bCutC)  // C's other pieces wait at the tail for their own walk
                    bCRemains = ReduceOutside(*pC, e, [&](CRectWithZOrder* pPiece) { list.AddTail(pPiece); });
                else
                    CutElement(list, posE, pE, c);
            }
            posE = posBefore;
        }
        POSITION posNext = posC;
        list.GetNext(posNext);
        if (!bCRemains) {
            list.RemoveAt(posC);
            delete pC;
        }
        posC = posNext;
    }
}

void CRectWithZOrder::SubRectWithZOrder(CRectWithZOrderList& list, CRectWithZOrder rect) {
    if (rect.zOrder == kNoSubtraction) return;
    const Box s = BoxOf(rect);
    for (POSITION pos = list.GetTailPosition(); pos;) {
        POSITION posBefore = pos;
        CRectWithZOrder* pRect = list.GetPrev(posBefore);
        if (Overlaps(BoxOf(*pRect), s)) CutElement(list, pos, pRect, s);
        pos = posBefore;
    }
}

void CRect2::Add2OptRects(CPtrList& list) {
    if (top < bottom) std::swap(top, bottom);
    CPtrList pending(10);
    pending.AddTail(new CRect2(*this));
    while (!pending.IsEmpty()) SubtractList(list, pending, static_cast<CRect2*>(pending.RemoveHead()));
}

void CRect2::SubtractList(CPtrList& list, CPtrList& pending, CRect2* pP) {
    const Box p = BoxOf(*pP);
    POSITION pos = list.GetHeadPosition();
    while (pos && !Overlaps(BoxOf(list.GetAt(pos)), p)) list.GetNext(pos);
    if (!pos) {
        list.AddTail(pP);
        return;
    }
    auto* pE = static_cast<CRect2*>(list.GetAt(pos));
    const Box e = BoxOf(*pE);
    if ((e.l == p.l && e.r == p.r) || (e.b == p.b && e.t == p.t)) {
        // One rectangle spans both; it is placed again.
        SetBox(*pP, {std::min(e.l, p.l), std::min(e.b, p.b), std::max(e.r, p.r), std::max(e.t, p.t)});
        list.RemoveAt(pos);
        delete pE;
        pending.AddTail(pP);
    } else if (PendingIsCut(p, e)) {
        if (ReduceOutside(*pP, e, [&](CRect2* pPiece) { pending.AddTail(pPiece); }))
            pending.AddTail(pP);
        else
            delete pP;
    } else {
        CutElement(list, pos, pE, p);
        pending.AddTail(pP);  // it may overlap further elements
    }
}
