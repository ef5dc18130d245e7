#pragma once
// The interface of everything the engine draws.  A picture draws itself, row
// by row, into a target BitmapPicture; the base class holds size, hotspot,
// original geometry, flags, name and version counter, and clips the drawing
// calls before handing a block to the kind's Blit_ / BlitInv_.
//
// Coordinates: x to the right, y upwards, row 0 is the bottom row.  A picture
// placed at (x, y) puts its hotspot pixel there, so its lower-left pixel lands
// on (x - hotspot x, y - hotspot y).  Mirrored drawing keeps that box and only
// reverses the order of the columns.
#include <cstdint>

#include "Platform/kernel/Sync.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/DObject.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class BitmapPicture;
class PDibPicture;
class CObString;

class Picture : public DObject {
public:
    // Flag bits of m_nFlags that the base and the bitmap kinds read; the
    // kinds define their own bits beside these.
    enum : uint32_t {
        kMaskOnly = 0x0001,             // coverage only, no colours
        kNoAlpha = 0x0002,              // colours only, fully opaque
        kTrueColour = 0x0004,           // 3 bytes per pixel; clear: 256 colours
        kHotspotToCalculate = 0x0008,   // cleared by SetHotspot
        kOrigSizeToCalculate = 0x0040,  // cleared by SetOrigSize
    };

    // What Changed answers.
    enum eChanged {
        eUnchanged = 0,
        eChangedAll = 1,    // the whole picture must be redrawn
        eChangedParts = 2,  // the picture has already reported the parts that changed
    };

    // Guards every version counter: filtered pictures change theirs from the
    // job thread while the page thread asks Changed.
    static CRITICAL_SECTION s_csVersion;
    // Kept for the layout of the statics: the section is usable from its
    // construction on, so this initialises nothing further.
    struct InitCriticalSection {
        InitCriticalSection();
    };
    static InitCriticalSection s_ics;

    Picture() = default;
    ~Picture() override;
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    int32_t GetXSize() const { return m_nXSize; }
    int32_t GetYSize() const { return m_nYSize; }
    int32_t GetHotX() const { return m_nHotX; }
    int32_t GetHotY() const { return m_nHotY; }
    int32_t GetOrigXSize() const { return m_nOrigXSize; }
    int32_t GetOrigYSize() const { return m_nOrigYSize; }
    int32_t GetOrigHotX() const { return m_nOrigHotX; }
    int32_t GetOrigHotY() const { return m_nOrigHotY; }
    uint32_t GetFlags() const { return m_nFlags; }
    int32_t GetCurrentVersion() const;

    void SetHotspot(int32_t x, int32_t y);
    void SetOrigHotspot(int32_t x, int32_t y);
    int IsHotspotCalculated() const { return (m_nFlags & kHotspotToCalculate) ? 1 : 0; }
    int IsOrigSizeCalculated() const { return (m_nFlags & kOrigSizeToCalculate) ? 1 : 0; }

    // ---- Virtual operations, in slot order ----
    virtual int IsNoAlpha() const;
    virtual int IsMaskOnly() const;
    virtual PDibPicture* GetPDibPicture();
    virtual bool ParametricResize(int32_t width, int32_t height);
    // The name, or the empty text.
    virtual const char* GetName() const;
    virtual CString GetNameAsString() const;
    // Authoring build: a copy of the text, owned.  Player build: the pointer
    // itself (text of the project's string pool, not owned).
    virtual void SetName(const char* name);
    // The caller sets nextChange to 0xFFFFFFFF first; a picture that changes
    // by itself later writes the milliseconds until then.
    virtual eChanged Changed(int32_t& version, DWORD& nextChange);
    virtual void SetChanged();
    // Reports where the picture at `position` will be drawn within `clip`:
    // adds its box to the dirty list (unless mask-only) and writes it to
    // `area` (the empty rectangle when nothing is visible).
    virtual void SetRects(CRectWithZOrderList& dirty, CRectWithZOrderList* second, CRect2& area, CPoint32 position,
                          short zOrder, const CRect2& clip, eChanged change);
    virtual void Clear() = 0;
    virtual void SetOrigSize(int32_t width, int32_t height);
    virtual int IsLoaded() const;
    // Only an allocated picture is a valid drawing target.
    virtual bool IsAllocated() const;
    // The whole picture with its hotspot at (x, y); a null target sets no
    // size limit.
    virtual void Blit(BitmapPicture* target, int32_t x, int32_t y, void* context);
    // Limited to one rectangle (its z-order is not looked at).
    virtual void Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder& rect);
    // Into every dirty rectangle whose z-order is at most `zOrder`, within
    // `clip` when one is given.
    virtual void Blit(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
                      const CRectWithZOrderList& dirty, const CRect2* clip);
    virtual void BlitInv(BitmapPicture* target, int32_t x, int32_t y, void* context);
    virtual void BlitInv(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder& rect);
    virtual void BlitInv(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
                         const CRectWithZOrderList& dirty, const CRect2* clip);
    // Hit test of a point relative to the position; mirror 1 = shown mirrored.
    virtual int IsPointWithinPixels(int32_t x, int32_t y, LONG mirror, const CRect2* limit) const;

    // Whether (x + hotspot x, y + hotspot y) lies in the picture, further
    // limited by `limit` (picture pixel coordinates) when given.
    int IsPointWithinRect(int32_t x, int32_t y, const CRect2* limit) const;

protected:
    // Takes the name object over as the picture's own name (null: none),
    // deleting the one it had (authoring build).
    void TakeName(CObString* name);
    // Holds s_csVersion for its lifetime.
    class VersionLock {
    public:
        VersionLock() { EnterCriticalSection(&s_csVersion); }
        ~VersionLock() { LeaveCriticalSection(&s_csVersion); }
        VersionLock(const VersionLock&) = delete;
        VersionLock& operator=(const VersionLock&) = delete;
    };

    // Draws the width x height block whose lower-left picture pixel is
    // (srcX, srcY) so that it lands on (dstX, dstY) of the target.  The
    // block lies inside both pictures.
    virtual void Blit_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY, int32_t width,
                       int32_t height, void* context) = 0;
    // Mirrored: dstX is the block's rightmost target column, which receives
    // picture column srcX; target column dstX - k receives srcX + k.
    virtual void BlitInv_(BitmapPicture* target, int32_t dstX, int32_t dstY, int32_t srcX, int32_t srcY,
                          int32_t width, int32_t height, void* context) = 0;

    int32_t m_nXSize = 0;
    int32_t m_nYSize = 0;
    int32_t m_nHotX = 0;
    int32_t m_nHotY = 0;
    int32_t m_nOrigXSize = 0;
    int32_t m_nOrigYSize = 0;
    int32_t m_nOrigHotX = 0;
    int32_t m_nOrigHotY = 0;
    uint32_t m_nFlags = 0;
    // The name's text: the project's string pool holds it in the player
    // build; the authoring build keeps its own copy, m_pOwnedName (null in
    // the player build).
    const char* m_pName = nullptr;
    CObString* m_pOwnedName = nullptr;
    int32_t m_nVersion = 0;

    // The blocks of target pixels that the dirty-list Blit and BlitInv at
    // (x, y) draw into, in the order they draw them: visit(data, left,
    // bottom, right, top) for each, inclusive and within the target.
    using DirtyBlockVisit = void (*)(void* data, int32_t left, int32_t bottom, int32_t right, int32_t top);
    void DirtyBlocks(const BitmapPicture* target, int32_t x, int32_t y, short zOrder, const CRectWithZOrderList& dirty,
                     const CRect2* clip, DirtyBlockVisit visit, void* data) const;
    // Whether they draw into every pixel of `rect` that lies within the
    // target (false when none does).
    bool DrawsIntoAllOf(const BitmapPicture* target, int32_t x, int32_t y, short zOrder, const CRectWithZOrder& rect,
                        const CRect2* clip) const;

private:
    struct Box;
    enum class Direction { kForward, kMirrored };

    // The picture's box at (x, y), limited to the target when there is one.
    Box PlacedBox(const BitmapPicture* target, int32_t x, int32_t y) const;
    bool CanDrawInto(const BitmapPicture* target) const;
    void DrawBlock(BitmapPicture* target, const Box& block, int32_t x, int32_t y, void* context, Direction direction);
    void DrawWhole(BitmapPicture* target, int32_t x, int32_t y, void* context, const CRectWithZOrder* rect,
                   Direction direction);
    void DrawDirty(BitmapPicture* target, int32_t x, int32_t y, void* context, short zOrder,
                   const CRectWithZOrderList& dirty, const CRect2* clip, Direction direction);
};
