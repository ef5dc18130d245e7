/*
 * Moves, clips and draws one object of a live screen. In a cycle PrepareDraw works out the next
 * position and picture, PrepareRectlist compares them with what was drawn last and adds the areas
 * to redraw, and ClipDraw draws and makes the next state the current one. m_NewPos and m_pNextPic
 * hold the coming state, m_DrawnPos and m_pCurrentPic the drawn one, which the hit tests use. The
 * object owns its path and its sequence, except the shared empty sequence.
 */
#include "VodororDLL/runtime/screens/ActiveObject.h"

#include <algorithm>
#include <cstdlib>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/base/Picture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/IPath.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

namespace {
// The order is left, top, right, bottom. Edges are inclusive and bottom is the smaller y, so a
// single pixel has left equal to right, and an empty area needs right below left or top below
// bottom.
constexpr CRect2 kEmpty(0, -1, -1, 0);

bool IsEmpty(const CRect2& r) { return r.right < r.left || r.top < r.bottom; }
bool SameRect(const CRect2& a, const CRect2& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Blocks of deleted objects, freed by ClearFree.
CPtrList& FreeList() {
    static CPtrList list(1000);
    return list;
}
}  // namespace

// ---- memory ----------------------------------------------------------------

void* ActiveObject::operator new(size_t size) {
    // Must stay malloc, because ClearFree gives the blocks back with free.
    void* block = std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
}

// The destructor has run by now, but the block is just queued. Its memory is not reused until
// ClearFree runs.
void ActiveObject::operator delete(void* p) noexcept {
    if (p != nullptr) FreeList().AddTail(p);
}

void ActiveObject::ClearFree() {
    CPtrList& list = FreeList();
    while (!list.IsEmpty()) std::free(list.RemoveHead());
}

int ActiveObject::PendingFreeCount() { return static_cast<int>(FreeList().GetCount()); }

// ---- life ------------------------------------------------------------------

ActiveObject::ActiveObject(LiveScreen* screen, short zOrder)
    : m_pScreen(screen),
      m_sZOrder(zOrder),
      m_sNewZOrder(zOrder),
      m_sOldZOrder(zOrder),
      m_LastDisplayRect(kEmpty),
      m_ButtonRect(kEmpty),
      m_LastClipRect(kEmpty) {
    // The screen gets the pointer while the constructor is still running.
    if (m_pScreen != nullptr) m_pScreen->AddObject(this, zOrder);
    RefreshWindowsOffsets();
}

ActiveObject::~ActiveObject() {
    // The sounds stop without a screen to report to.
    LiveScreen* screen = m_pScreen;
    m_pScreen = nullptr;
    if (m_pSequence != nullptr) m_pSequence->StopSounds();
    m_pScreen = screen;
    m_pNextPic = nullptr;
    delete m_pPath;
    m_pPath = nullptr;
    // The empty sequence is one shared object and must outlive its users.
    if (m_pSequence != EmptySequence::GetTheEmptySequence()) delete m_pSequence;
    m_pSequence = nullptr;
    while (KillNode* node = m_pKillCallbacks) {
        // Unlinked before the call, so a callback that clears or adds kill callbacks on this
        // object works on a valid list and cannot free this node a second time.
        m_pKillCallbacks = node->next;
        node->function(node->data, this, m_bPageIteratorValid, m_itPage);
        delete node;
    }
    if (m_pScreen != nullptr && m_pScreen->GetPage() != nullptr) m_pScreen->GetPage()->RemoveActiveObjectFromMap(this);
    // Takes this object off the kill list of its clip object, which would otherwise call back into
    // freed memory when it dies.
    DropClip();
    if (m_pScreen != nullptr) m_pScreen->ForgetObject(this);
    if (m_pSavedRects != nullptr) {
        while (!m_pSavedRects->IsEmpty()) delete m_pSavedRects->RemoveHead();
        delete m_pSavedRects;
    }
}

// Takes ownership of the sequence. Setting the same one again must return early, or it would be
// deleted while still in use.
void ActiveObject::SetSequence(Sequence* sequence) {
    if (sequence == m_pSequence) return;
    if (m_pSequence != EmptySequence::GetTheEmptySequence()) delete m_pSequence;
    m_pSequence = sequence;
}

CPoint32 ActiveObject::Transformed(CPoint32 point) const {
    if (m_pTransformMatrix != nullptr) m_pTransformMatrix->Apply(point);
    return point;
}

void ActiveObject::SetPath(Path* path) {
    if (path == m_pPath) return;
    delete m_pPath;
    m_pPath = path;
    // Before the first picture is drawn there is no drawn position, so the start of the path
    // stands in for it. A MoveTo made that early then has a place to start from.
    if (m_pCurrentPic == nullptr) m_DrawnPos = Transformed(m_pPath ? m_pPath->PositionAt(0) : CPoint32());
}

void ActiveObject::SetIPath(IPath* ipath) {
    const DWORD now = animTimeGetTime();
    // The present path is offered the new IPath first, and an answer of 0 leaves that path in
    // charge. Otherwise a null IPath changes nothing here, and any other gets a new ActIPath.
    if (m_pPath != nullptr && m_pPath->NewIPath(ipath, now) == 0) return;
    if (ipath == nullptr) return;
    auto* path = new ActIPath(this, ipath, now);
    if (ipath->HasInitialPosition()) {
        m_NewPos = CPoint32(path->m_nX, path->m_nY);
    } else {
        // Without a position of its own the path carries on from where the object was last headed,
        // so it does not jump.
        path->m_nX = m_NewPos.x;
        path->m_nY = m_NewPos.y;
    }
    delete m_pPath;
    m_pPath = path;
}

void ActiveObject::MoveTo(CPoint32 target, int duration) {
    delete m_pPath;
    // Cleared so that SetPath does not delete the old path again.
    m_pPath = nullptr;
    if (duration == 0) {
        SetPath(new ImmediatePath(target.x, target.y));
        return;
    }
    CPoint32 start = m_DrawnPos;
    // Path points are untransformed, and GetNextPosition applies the matrix to them. The drawn
    // position has been through it already, so it is taken back first; otherwise the matrix would
    // act twice on the start.
    if (m_pTransformMatrix != nullptr) m_pTransformMatrix->ApplyInverse(start);
    SetPath(new LinearPath(animTimeGetTime(), duration, start, target));
}

CPoint32 ActiveObject::GetNextPosition(unsigned long time) {
    return Transformed(m_pPath != nullptr ? m_pPath->PositionAt(time) : CPoint32());
}

CPoint32 ActiveObject::GetCurrentPosition() { return m_DrawnPos; }

void ActiveObject::RefreshWindowsOffsets() {
    int left = 0, bottom = 0, right = 0, top = 0;
    Page* page = m_pScreen != nullptr ? m_pScreen->GetPage() : nullptr;
    if (page != nullptr && page->IsWinWinPage(&left, &bottom, &right, &top)) {
        m_WindowOffsets[0] = left;
        // The array holds left, top, right, bottom, which differs from the argument order of
        // IsWinWinPage. PrepareDraw and the hit test rely on these indexes.
        m_WindowOffsets[1] = top;
        m_WindowOffsets[2] = right;
        m_WindowOffsets[3] = bottom;
    } else {
        for (int& offset : m_WindowOffsets) offset = 0;
    }
}

int ActiveObject::CurrentDirection(unsigned long time) {
    return m_pPath != nullptr ? m_pPath->CurrentDirection(time) : 0;
}

// ---- callbacks -------------------------------------------------------------

void ActiveObject::SetPoschangeCallback(PosChangeCallback callback, void* data) {
    m_pfnPosChange = callback;
    m_pPosChangeData = data;
}

void ActiveObject::SetKillCallback(KillCallback callback, void* data) {
    // New nodes go to the head, so the latest callback runs first. The same pair set twice is also
    // called twice.
    m_pKillCallbacks = new KillNode{callback, data, m_pKillCallbacks};
}

void ActiveObject::ClearKillCallback(KillCallback callback, void* data) {
    // Walking the links instead of the nodes lets the head be removed like any other node. One
    // matching entry goes per call, the latest.
    for (KillNode** link = &m_pKillCallbacks; *link != nullptr; link = &(*link)->next) {
        if ((*link)->function == callback && (*link)->data == data) {
            KillNode* node = *link;
            *link = node->next;
            delete node;
            return;
        }
    }
}

void ActiveObject::ClearAllKillCallbacks() {
    while (KillNode* node = m_pKillCallbacks) {
        m_pKillCallbacks = node->next;
        delete node;
    }
}

// ---- z-order ---------------------------------------------------------------

void ActiveObject::ChangeZOrder(short z) {
    // The new value is just noted; PrepareDraw applies it when it differs from m_sZOrder. If it
    // equals m_sZOrder while an earlier change is still open, m_sZOrder is shifted to force that
    // difference. With m_sZOrder 5 and m_sOldZOrder 4, a call with 5 first tries 4, which is
    // taken, and sets 3. PrepareDraw then goes from 3 back to 5 and tells the screen.
    m_sNewZOrder = z;
    if (z == m_sZOrder && m_sOldZOrder != m_sZOrder) {
        short key = static_cast<short>(m_sZOrder - 1);
        if (key == m_sOldZOrder) --key;
        m_sZOrder = key;
    }
}

void ActiveObject::PutToFrontWithinSameZOrder() {
    // Makes m_sZOrder differ from m_sNewZOrder on purpose, so the next PrepareDraw restores the
    // value and hands the object to the screen's ChangeZOrder again. With both at 5 it becomes 4
    // until then.
    short key = static_cast<short>(m_sZOrder - 1);
    if (key == m_sNewZOrder) --key;
    m_sZOrder = key;
}

// With all three values equal, PrepareDraw sees no change and the screen is not told.
void ActiveObject::ChangeZOrderWithoutSort(short z) { m_sZOrder = m_sNewZOrder = m_sOldZOrder = z; }

// ---- clipping --------------------------------------------------------------

void ActiveObject::DropClip() {
    // m_pClip points either to a rectangle this object owns or to another object it merely
    // watches; m_sClipIsObject tells which, and the two must change together.
    if (m_pClip == nullptr) return;
    if (m_sClipIsObject)
        static_cast<ActiveObject*>(m_pClip)->ClearKillCallback(&ActiveObject::staticClearClipRect, this);
    else
        delete static_cast<CRect2*>(m_pClip);
    m_pClip = nullptr;
    m_sClipIsObject = 0;
}

void ActiveObject::SetClipRect(CRect2* rect) {
    DropClip();
    if (rect == nullptr) return;
    // A copy, so the caller keeps its own rectangle. Left and bottom are cut to 0 here; right and
    // top wait for PrepareRectlist, which knows the screen size.
    auto* own = new CRect2(*rect);
    if (own->left < 0) own->left = 0;
    if (own->bottom < 0) own->bottom = 0;
    m_pClip = own;
}

void ActiveObject::SetClipRect(ActiveObject* other) {
    DropClip();
    if (other == nullptr) return;
    m_pClip = other;
    m_sClipIsObject = 1;
    // The other object may die first; its destructor then clears m_pClip through this callback.
    other->SetKillCallback(&ActiveObject::staticClearClipRect, this);
}

void ActiveObject::staticClearClipRect(void* data, ActiveObject*, bool, PageIterator) {
    auto* self = static_cast<ActiveObject*>(data);
    // The dying object has already unlinked the callback's node, so DropClip must not be used
    // here. From now on just the screen limits the drawing.
    self->m_pClip = nullptr;
    self->m_sClipIsObject = 0;
}

CRect2 ActiveObject::NextArea(const ActiveObject* object) {
    const Picture* pic = object->m_pNextPic;
    // A clip object without a picture gives an empty area, which hides the objects clipped by it.
    if (pic == nullptr) return kEmpty;
    CRect2 area;
    area.left = object->m_NewPos.x - pic->GetHotX();
    area.bottom = object->m_NewPos.y - pic->GetHotY();
    // Edges are inclusive: x 100 with hot point 10 and width 50 gives left 90 and right 139.
    area.right = area.left + pic->GetXSize() - 1;
    area.top = area.bottom + pic->GetYSize() - 1;
    return area;
}

// ---- life and death --------------------------------------------------------

void ActiveObject::Kill3() {
    // From here on the hit tests miss the object, its position stands still and PrepareRectlist
    // leaves it out.
    m_sKillFlag = 1;
    if (m_pScreen != nullptr) m_pScreen->RemoveObject(this);
}

void ActiveObject::Continue() {
    if (m_pSequence != nullptr) m_pSequence->Continue();
}

void ActiveObject::StopSounds() {
    if (m_pSequence != nullptr) m_pSequence->StopSounds();
}

void ActiveObject::Redraw() {
    // A position no real object takes. It differs from m_NewPos in the next PrepareRectlist, which
    // therefore redraws the object even if it stands still.
    const auto mark = static_cast<int32_t>(0xDEADCAFEu);
    m_DrawnPos = CPoint32(mark, mark);
}

// ---- hit tests -------------------------------------------------------------

ActiveObject* ActiveObject::IsObjectAt(int x, int y) {
    // Bit 1 or bit 2 must be set for the object to be hit. Bit 2 asks for the test by pixels and
    // wins if both are set; bit 1 alone tests the rectangle.
    if (m_sKillFlag != 0 || (m_sObjectFlags & 3) == 0) return nullptr;
    return IsObjectAt_always(x, y, (m_sObjectFlags & 2) ? 1 : 0);
}

// Ignores the object flags, but a killed object is still missed.
ActiveObject* ActiveObject::IsAnyObjectAt(int x, int y) { return IsObjectAt_always(x, y, 1); }

ActiveObject* ActiveObject::IsObjectAt_UsingPicture(int x, int y, int byPixels, Picture* picture) {
    Picture* saved = m_pCurrentPic;
    // Swapped in for the length of the test, so the given picture is tested at the drawn position
    // with the usual clipping.
    m_pCurrentPic = picture;
    ActiveObject* hit = IsObjectAt_always(x, y, byPixels);
    m_pCurrentPic = saved;
    return hit;
}

ActiveObject* ActiveObject::IsObjectAt_always(int x, int y, int byPixels) {
    if (m_sKillFlag != 0 || m_pCurrentPic == nullptr || m_pScreen == nullptr) return nullptr;
    const int lx = x - m_DrawnPos.x;
    // PrepareDraw added the top offset to the drawn y, so adding it here cancels it; the bottom
    // offset then shifts the point.
    const int ly = y - m_DrawnPos.y + m_WindowOffsets[1] + m_WindowOffsets[3];
    CRect2 limit;
    const CRect2* pLimit = nullptr;
    if (m_pClip != nullptr) {
        limit = m_sClipIsObject ? static_cast<ActiveObject*>(m_pClip)->m_LastDisplayRect : m_LastDisplayRect;
        // Moves the limit from screen to picture coordinates, where the picture's corner is 0.
        // With x drawn at 100 and hot point 10, a left edge of 90 becomes 90 + 10 - 100 = 0.
        limit.OffsetRect(m_pCurrentPic->GetHotX() - m_DrawnPos.x, m_pCurrentPic->GetHotY() - m_DrawnPos.y);
        pLimit = &limit;
    }
    const int hit = byPixels ? m_pCurrentPic->IsPointWithinPixels(lx, ly, m_sMirrorMode, pLimit)
                             : m_pCurrentPic->IsPointWithinRect(lx, ly, pLimit);
    return hit ? this : nullptr;
}

// ---- the screen's cycle ----------------------------------------------------

void ActiveObject::PrepareDraw(unsigned long time) {
    m_sLastMirrorMode = m_sMirrorMode;
    if (m_sKillFlag == 0) {
        const CPoint32 position = GetNextPosition(time);
        m_NewPos = CPoint32(position.x - m_WindowOffsets[0], position.y + m_WindowOffsets[1]);
    }
    const int direction = CurrentDirection(time);
    m_pNextPic = m_pSequence != nullptr ? m_pSequence->PicAt(time, direction) : nullptr;
    if (m_sKillFlag == 1) {
        if (m_pScreen != nullptr) m_pScreen->RemoveObject(this);
        return;
    }
    if (m_sZOrder != m_sNewZOrder) {
        // The previous value is kept until PrepareRectlist, which redraws the object when the two
        // differ.
        m_sOldZOrder = m_sZOrder;
        m_sZOrder = m_sNewZOrder;
        if (m_pScreen != nullptr) m_pScreen->ChangeZOrder(this);
    }
}

void ActiveObject::PrepareRectlist(CRectWithZOrderList& dirty, int width, int height) {
    if (m_sKillFlag == 1) return;
    CRect2 clip(0, height - 1, width - 1, 0);
    if (m_pClip != nullptr) {
        // The clip object's coming area is used, so its PrepareDraw must have run in this cycle,
        // or the clipping lags behind its movement.
        clip = m_sClipIsObject ? NextArea(static_cast<ActiveObject*>(m_pClip)) : *static_cast<CRect2*>(m_pClip);
        if (m_sClipIsObject) {
            if (clip.left < 0) clip.left = 0;
            if (clip.bottom < 0) clip.bottom = 0;
        }
        if (clip.right > width - 1) clip.right = width - 1;
        if (clip.top > height - 1) clip.top = height - 1;
    }

    bool appended = false;
    m_bRedraw = 0;
    if (!(m_DrawnPos == m_NewPos) || m_pNextPic != m_pCurrentPic) {
        m_bRedraw = 1;
        // Listed even if nothing will be visible, because ClipDraw is what takes over the new
        // position and picture. The flag appended prevents a second entry below.
        if (m_pScreen != nullptr) m_pScreen->AddToClipdrawList(this);
        appended = true;
    } else if (m_sLastMirrorMode != m_sMirrorMode || m_sOldZOrder != m_sZOrder || !SameRect(clip, m_LastClipRect)) {
        m_bRedraw = 1;
    }

    int changed = 0;
    if (m_pNextPic != nullptr) {
        DWORD maxWait = 0xFFFFFFFF;
        changed = m_pNextPic->Changed(m_nPicChangeCount, maxWait);
        // The value is still 0xFFFFFFFF if the picture set no limit; otherwise the page learns how
        // long it may wait.
        if (maxWait != 0xFFFFFFFF && m_pScreen != nullptr && m_pScreen->GetPage() != nullptr)
            m_pScreen->GetPage()->SetMaxWait(maxWait);
    }

    if (!m_bRedraw && !changed) {
        // An unchanged object still has to be drawn where dirty areas of other objects cross it.
        if (!appended && !IsEmpty(m_LastDisplayRect) && m_pScreen != nullptr) m_pScreen->AddToClipdrawList(this);
    } else {
        m_sOldZOrder = m_sZOrder;
        m_LastClipRect = clip;
        // Must come before SetRects, which is handed m_LastDisplayRect and m_pSavedRects to fill
        // for the new place; the old area would be lost. A change value other than 0 or 1, without
        // a redraw, leaves the old area alone.
        if (m_bRedraw == 1 || changed == 1) {
            AddJointArea(dirty, clip);
            Restore(dirty);
        }
        if (m_pNextPic == nullptr) {
            m_LastDisplayRect = kEmpty;
        } else {
            if (m_pSavedRects == nullptr) m_pSavedRects = new CRectWithZOrderList;
            const auto change = static_cast<Picture::eChanged>(m_bRedraw ? 1 : changed);
            // A mask has nothing to show, so its area goes to m_ButtonRect for the button and the
            // displayed area stays empty.
            if (m_pNextPic->IsMaskOnly()) {
                m_LastDisplayRect = kEmpty;
                if (m_pOnButton != nullptr && !IsEmpty(clip))
                    m_pNextPic->SetRects(dirty, m_pSavedRects, m_ButtonRect, m_NewPos, m_sZOrder, clip, change);
            } else if (IsEmpty(clip)) {
                m_LastDisplayRect = kEmpty;
            } else {
                m_pNextPic->SetRects(dirty, m_pSavedRects, m_LastDisplayRect, m_NewPos, m_sZOrder, clip, change);
                if (!appended && !IsEmpty(m_LastDisplayRect) && m_pScreen != nullptr)
                    m_pScreen->AddToClipdrawList(this);
            }
        }
    }

    if (m_pOnButton != nullptr && m_pNextPic != nullptr) {
        if (!IsEmpty(m_LastDisplayRect) || (m_pNextPic->IsMaskOnly() && !IsEmpty(m_ButtonRect)))
            m_pOnButton->SetIsVisible(true);
    }
}

void ActiveObject::AddJointArea(CRectWithZOrderList& dirty, const CRect2& clip) {
    // A moving sprite's two places overlap: given back and added one by one
    // they cut each other into pieces, each a dirty area of its own.  Only
    // where both are redrawn from the back: the old place given back whole,
    // the picture one with alpha.
    if ((m_pSavedRects != nullptr && !m_pSavedRects->IsEmpty()) || IsEmpty(m_LastDisplayRect)) return;
    if (m_pNextPic == nullptr || m_pNextPic->IsMaskOnly() || m_pNextPic->IsNoAlpha()) return;
    CRect2 next = NextArea(this);
    next.left = std::max(next.left, clip.left);
    next.bottom = std::max(next.bottom, clip.bottom);
    next.right = std::min(next.right, clip.right);
    next.top = std::min(next.top, clip.top);
    if (IsEmpty(next)) return;
    const CRect2& last = m_LastDisplayRect;
    const auto pixels = [](int64_t l, int64_t b, int64_t r, int64_t t) {
        // Counts inclusive edges, in 64 bits so that large products do not overflow. Places that
        // do not overlap give 0.
        return r < l || t < b ? 0 : (r - l + 1) * (t - b + 1);
    };
    const int64_t l = std::min(last.left, next.left), b = std::min(last.bottom, next.bottom);
    const int64_t r = std::max(last.right, next.right), t = std::max(last.top, next.top);
    // The pixels of the bounding rectangle that neither place covers.
    const int64_t added = pixels(l, b, r, t) - pixels(last.left, last.bottom, last.right, last.top) -
                          pixels(next.left, next.bottom, next.right, next.top) +
                          pixels(std::max(last.left, next.left), std::max(last.bottom, next.bottom),
                                 std::min(last.right, next.right), std::min(last.top, next.top));
    // Two places of 100 by 100, shifted by 10 both ways, have a bounding rectangle of 12100 pixels
    // and share 8100, so joining adds 12100 - 10000 - 10000 + 8100 = 200. Above the limit the two
    // places are entered separately by the caller.
    if (added > LiveScreen::kPixelsPerDirtyArea) return;
    CRectWithZOrder::AddRectWithZOrder(
        dirty, new CRectWithZOrder(static_cast<int32_t>(l), static_cast<int32_t>(b), static_cast<int32_t>(r),
                                   static_cast<int32_t>(t), CRectWithZOrder::kLowestZOrder));
}

void ActiveObject::Restore(CRectWithZOrderList& dirty) {
    // The saved pieces carry their own z-orders and leave this object's list here. Without any,
    // the whole displayed area is given back at the lowest z-order a short can hold.
    if (m_pSavedRects != nullptr && !m_pSavedRects->IsEmpty()) {
        while (!m_pSavedRects->IsEmpty()) CRectWithZOrder::AddRectWithZOrder(dirty, m_pSavedRects->RemoveHead());
    } else if (!IsEmpty(m_LastDisplayRect)) {
        CRectWithZOrder::AddRectWithZOrder(
            dirty, new CRectWithZOrder(m_LastDisplayRect.left, m_LastDisplayRect.bottom, m_LastDisplayRect.right,
                                       m_LastDisplayRect.top, -32768));
    }
}

void ActiveObject::ClipDraw(CRectWithZOrderList& dirty, BitmapPicture* target, const SpriteSegments* visible) {
    if (m_pNextPic != m_pCurrentPic) {
        m_pCurrentPic = m_pNextPic;
        // The count belongs to the old picture, so the new one starts from 0 in Changed.
        m_nPicChangeCount = 0;
    }
    // Called before m_DrawnPos is updated, so GetCurrentPosition still gives the old place inside
    // the callback.
    if (m_pfnPosChange != nullptr && !(m_NewPos == m_DrawnPos))
        m_pfnPosChange(m_pPosChangeData, m_NewPos.x, m_NewPos.y);
    m_DrawnPos = m_NewPos;
    // The state above is taken over even if nothing is drawn.
    if (m_pCurrentPic == nullptr || dirty.IsEmpty() || IsEmpty(m_LastDisplayRect)) return;
    if (visible != nullptr) {
        if (auto* sprite = dynamic_cast<ObjectPicture*>(m_pCurrentPic))
            sprite->DrawVisible(target, m_NewPos.x, m_NewPos.y, m_sMirrorMode != 0, *visible);
        return;
    }
    CRect2 objectClip;
    const CRect2* clip = DrawClip(objectClip);
    if (m_sMirrorMode != 0)
        m_pCurrentPic->BlitInv(target, m_NewPos.x, m_NewPos.y, nullptr, m_sZOrder, dirty, clip);
    else
        m_pCurrentPic->Blit(target, m_NewPos.x, m_NewPos.y, nullptr, m_sZOrder, dirty, clip);
}

bool ActiveObject::CoverClipDraw(const CRectWithZOrderList& dirty, BitmapPicture* target, SpriteCover& cover) const {
    // What ClipDraw draws: the next picture (it becomes the current one) at
    // the new position; nothing in the cases where it returns early.
    if (m_pNextPic == nullptr || dirty.IsEmpty() || IsEmpty(m_LastDisplayRect)) return true;
    auto* sprite = dynamic_cast<ObjectPicture*>(m_pNextPic);
    if (sprite == nullptr) return false;
    CRect2 objectClip;
    return sprite->CoverDirty(cover, target, m_NewPos.x, m_NewPos.y, m_sMirrorMode != 0, m_sZOrder, dirty,
                              DrawClip(objectClip));
}

bool ActiveObject::PaintsAllOf(const CRectWithZOrder& rect, BitmapPicture* target) const {
    // False is the answer whenever full coverage is not established, including for pictures other
    // than ObjectPicture.
    if (m_pNextPic == nullptr || IsEmpty(m_LastDisplayRect)) return false;
    auto* sprite = dynamic_cast<ObjectPicture*>(m_pNextPic);
    if (sprite == nullptr) return false;
    CRect2 objectClip;
    return sprite->PaintsAllOf(target, m_NewPos.x, m_NewPos.y, m_sZOrder, rect, DrawClip(objectClip));
}

const CRect2* ActiveObject::DrawClip(CRect2& objectClip) const {
    if (m_pClip == nullptr) return nullptr;
    if (!m_sClipIsObject) return static_cast<const CRect2*>(m_pClip);
    // The result points into the caller's objectClip, which must live as long as the pointer is
    // used. Null means no clip of its own.
    objectClip = NextArea(static_cast<const ActiveObject*>(m_pClip));
    return &objectClip;
}
