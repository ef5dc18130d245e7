#pragma once
// One moving picture on a page's drawing screen: a sprite whose picture
// comes from its Sequence and whose position comes from its Path, drawn at a
// 16-bit z-order, optionally clipped to a rectangle or to another object's
// area, optionally carrying a button.  The screen runs it through three
// steps each cycle: PrepareDraw (position and picture), PrepareRectlist
// (redraw decision and dirty rectangles) and ClipDraw (drawing inside the
// dirty rectangles).
//
// Memory: deleting an object runs its destructor at once, but its block is
// kept on sm_FreeList until ClearFree (after every page turn and in every
// screen's destructor) as a safety net; nothing reads a destroyed object.
#include <map>

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class BitmapPicture;
class IPath;
class LiveScreen;
class OnButton;
class Path;
class Picture;
class Sequence;
class SpriteCover;
struct SpriteSegments;
class TransformMatrix;

class ActiveObject : public CObject {
public:
    ActiveObject(LiveScreen* screen, short zOrder);
    ~ActiveObject() override;
    ActiveObject(const ActiveObject&) = delete;
    ActiveObject& operator=(const ActiveObject&) = delete;

    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;
    // Frees the blocks of every object deleted since the last call.
    static void ClearFree();
    // Blocks waiting for ClearFree.
    static int PendingFreeCount();

    // The screen the object is drawn on.
    LiveScreen* GetScreen() const { return m_pScreen; }
    // The object's sequence, which it owns (the empty sequence is shared).
    Sequence* GetSequence() const { return m_pSequence; }
    // Deletes the previous sequence and takes the new one.
    void SetSequence(Sequence* sequence);
    // Deletes the previous path and takes the new one.
    void SetPath(Path* path);
    Path* GetPath() const { return m_pPath; }
    // Offers the description to the current path, else drives the object
    // with a new ActIPath on it (the engine clock's now).
    void SetIPath(IPath* path);
    // Moves the object to the point within `duration` ms (0: at once).
    void MoveTo(CPoint32 target, int duration);
    // The path's position at the time through the matrix.
    CPoint32 GetNextPosition(unsigned long time);
    // The object's current position on its page.
    CPoint32 GetCurrentPosition();
    // The position computed by the last PrepareDraw.
    CPoint32 GetNewPosition() const { return m_NewPos; }
    void RefreshWindowsOffsets();

    void SetTransformMatrix(TransformMatrix* matrix) { m_pTransformMatrix = matrix; }
    TransformMatrix* GetTransformMatrix() const { return m_pTransformMatrix; }
    void SetOnButton(OnButton* button) { m_pOnButton = button; }
    OnButton* GetOnButton() const { return m_pOnButton; }
    Picture* GetCurrentPic() const { return m_pCurrentPic; }
    short GetMirrorMode() const { return m_sMirrorMode; }
    void SetMirrorMode(short mode) { m_sMirrorMode = mode; }
    const CRect2& GetLastDisplayRect() const { return m_LastDisplayRect; }
    short GetZOrder() const { return m_sZOrder; }
    short GetOldZOrder() const { return m_sOldZOrder; }
    short GetNewZOrder() const { return m_sNewZOrder; }
    void SetObjectFlags(unsigned short flags) { m_sObjectFlags = flags; }
    unsigned short GetObjectFlags() const { return m_sObjectFlags; }
    int IsRedrawn() const { return m_bRedraw; }

    // Callbacks.  A kill callback gets its datum, the dying object, whether
    // the page's object map holds it and its entry there.
    using PosChangeCallback = void (*)(void* data, int x, int y);
    using KillCallback = void (*)(void* data, ActiveObject* dying, bool inMap,
                                  std::map<CString, ActiveObject*>::iterator entry);
    void SetPoschangeCallback(PosChangeCallback callback, void* data);
    void SetKillCallback(KillCallback callback, void* data);
    void ClearKillCallback(KillCallback callback, void* data);
    void ClearAllKillCallbacks();

    // Z-order.
    void ChangeZOrder(short z);
    void PutToFrontWithinSameZOrder();
    void ChangeZOrderWithoutSort(short z);

    // Clipping: a copy of the rectangle, or the area of another object.
    void SetClipRect(CRect2* rect);
    void SetClipRect(ActiveObject* other);
    bool IsClippedToObject() const { return m_sClipIsObject != 0; }
    const void* GetClip() const { return m_pClip; }

    // Life and death.
    void SetKillflag(int flag) { m_sKillFlag = static_cast<short>(flag); }
    short GetKillflag() const { return m_sKillFlag; }
    void Kill3();
    static void Kill(ActiveObject* object) { delete object; }
    void Continue();
    void StopSounds();
    // Forces a redraw at the next cycle.
    void Redraw();

    using PageIterator = std::map<CString, ActiveObject*>::iterator;
    using ScreenIterator = std::multimap<int, ActiveObject*>::iterator;
    void SetMapIteratorInPage(PageIterator it) {
        m_itPage = it;
        m_bPageIteratorValid = true;
    }
    void ClearMapIteratorInPage() { m_bPageIteratorValid = false; }
    PageIterator GetMapIteratorInPage() const { return m_itPage; }
    bool GetMapIteratorInPageValid() const { return m_bPageIteratorValid; }
    void SetMapIteratorInLiveScreen(ScreenIterator it) { m_itScreen = it; }
    ScreenIterator GetMapIteratorInLiveScreen() const { return m_itScreen; }

    // Hit tests: the object or null.
    ActiveObject* IsObjectAt(int x, int y);
    ActiveObject* IsAnyObjectAt(int x, int y);
    ActiveObject* IsObjectAt_UsingPicture(int x, int y, int byPixels, Picture* picture);
    // The object when (x, y) lies within its picture rectangle (byPixels 0)
    // or on its opaque pixels (byPixels 1); else null.
    ActiveObject* IsObjectAt_always(int x, int y, int byPixels);

    // The path's direction (0..31) at the time; 0 without a path.
    int CurrentDirection(unsigned long time);

    // The screen's cycle.
    virtual void PrepareDraw(unsigned long time);
    virtual void AssertPictureIsUnused_2(Picture*) {}
    void PrepareRectlist(CRectWithZOrderList& dirty, int width, int height);
    void Restore(CRectWithZOrderList& dirty);
    // Draws the object into the dirty areas; with `visible`, only those
    // stretches (what CoverClipDraw gave).
    void ClipDraw(CRectWithZOrderList& dirty, BitmapPicture* target, const SpriteSegments* visible = nullptr);
    // Before the draw, objects from front to back: what ClipDraw will draw
    // into `cover` (see ObjectPicture::CoverDirty).  False when the object's
    // picture is not drawn by stretches.
    bool CoverClipDraw(const CRectWithZOrderList& dirty, BitmapPicture* target, SpriteCover& cover) const;
    // Whether ClipDraw gives every pixel of `rect` within the target an
    // opaque pixel (see ObjectPicture::PaintsAllOf).
    bool PaintsAllOf(const CRectWithZOrder& rect, BitmapPicture* target) const;
    // ClipDraw tells someone the object's new position.
    bool TellsPositionChanges() const { return m_pfnPosChange != nullptr; }

protected:
    struct KillNode {
        KillCallback function;
        void* data;
        KillNode* next;
    };

    // The next-picture area of an object at its new position, or empty.
    static CRect2 NextArea(const ActiveObject* object);
    // Before the old place is given back: when the old and the new place
    // (within `clip`) are both redrawn from the back and lie close enough
    // (their bounding rectangle adds at most LiveScreen::kPixelsPerDirtyArea
    // pixels), their bounding rectangle as one dirty area, into which both
    // then fall.
    void AddJointArea(CRectWithZOrderList& dirty, const CRect2& clip);
    // The clip ClipDraw draws within: null, the clip rectangle, or the clip
    // object's next area (stored in objectClip).
    const CRect2* DrawClip(CRect2& objectClip) const;
    void DropClip();
    static void staticClearClipRect(void* data, ActiveObject* dying, bool, PageIterator);
    CPoint32 Transformed(CPoint32 point) const;

    LiveScreen* m_pScreen = nullptr;
    int m_bRedraw = 0;
    short m_sKillFlag = 0;
    unsigned short m_sObjectFlags = 0;
    KillNode* m_pKillCallbacks = nullptr;
    PosChangeCallback m_pfnPosChange = nullptr;
    void* m_pPosChangeData = nullptr;
    short m_sClipIsObject = 0;
    short m_sZOrder = 0;
    short m_sNewZOrder = 0;
    short m_sOldZOrder = 0;
    short m_sMirrorMode = 0;
    short m_sLastMirrorMode = 0;
    Sequence* m_pSequence = nullptr;
    Path* m_pPath = nullptr;
    CPoint32 m_DrawnPos;
    CPoint32 m_NewPos;
    CRect2 m_LastDisplayRect;
    CRect2 m_ButtonRect;
    CRectWithZOrderList* m_pSavedRects = nullptr;
    Picture* m_pCurrentPic = nullptr;
    Picture* m_pNextPic = nullptr;
    int32_t m_nPicChangeCount = 0;
    void* m_pClip = nullptr;
    CRect2 m_LastClipRect;
    TransformMatrix* m_pTransformMatrix = nullptr;
    PageIterator m_itPage{};
    bool m_bPageIteratorValid = false;
    ScreenIterator m_itScreen{};
    OnButton* m_pOnButton = nullptr;
    int m_WindowOffsets[4] = {0, 0, 0, 0};
};
