#pragma once
// An object declaration of a page script: the sequence the object plays,
// where it stands (on the page or at an offset from another object), its
// z-order, a start delay, the sequence it switches to when the page removes
// it, tiling, its transform group and its drag settings.  Activate starts
// the running object on a page.
//
// Archive form (version 15, accepted 10..15; the word is read once per
// archive), newest fields first, each row only in records of its version
// or later:
//   15  relative object name (script string object)
//   14  group name (script string object)
//   13  tiled width, tiled height (16-bit)
//   12  tiled flag (16-bit)
//   11  begin-drag, do-drag, end-drag sequences; dragable flag (16-bit)
//   10  z-order (16-bit), to-die sequence name (script string object), dead
//       sequence; in a record of version 10 only, one name that is read and
//       dropped; the object's name (a pooled text in a CAS project, else a
//       CObString object), x, y (32-bit), sequence name (script string
//       object), start delay (32-bit)
#include <cstddef>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"

class ActiveObject;
class DynaSeq;
class Page;
class SimpString;

class DynaObject : public DObject {
    DECLARE_SERIAL(DynaObject)
public:
    explicit DynaObject(const char* name = nullptr);
    ~DynaObject() override;
    DynaObject(const DynaObject&) = delete;
    DynaObject& operator=(const DynaObject&) = delete;

    // Starts the object on the page.  Without delay the new object is
    // returned (null when the page could not make it); with a delay a page
    // timer starts it later and null is returned.  A start whose page ends
    // first creates nothing.
    ActiveObject* Activate(Page* page);

    // The declaration's name ("" for none); the page script keys it by it.
    const char* GetObjectName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;
    CPoint32 GetPosition() const { return CPoint32(m_nX, m_nY); }
    short GetZOrder() const { return m_nZOrder; }
    LONG GetDelay() const { return m_nDelay; }
    int IsTiled() const { return m_nTiled; }
    long GetTiledXSize() const { return m_nTiledX; }
    long GetTiledYSize() const { return m_nTiledY; }
    // The drag settings are kept and archived; the engine does not use them.
    int IsDragable() const { return m_nDragable; }
    DynaSeq* GetDeadSeq() const { return m_pDeadSeq; }
    DynaSeq* GetBeginDragSeq() const { return m_pBeginDragSeq; }
    DynaSeq* GetDoDragSeq() const { return m_pDoDragSeq; }
    DynaSeq* GetEndDragSeq() const { return m_pEndDragSeq; }

    // The names rendered for the page without clone handler ("" for none).
    CString GetSeqName(Page* page) const;
    CString GetToDieSeqName(Page* page) const;
    CString GetGroupName(Page* page) const;
    CString GetRelativeName(Page* page) const;

    void SetPosition(long x, long y);
    // The setters take over the string or sequence and delete the one they
    // replace (a string only when the project does not own it).
    void SetSeqName(SimpString* name);
    void SetToDieSeqName(SimpString* name);
    void SetGroupName(SimpString* name);
    void SetRelativeName(SimpString* name);
    void SetZOrder(short zOrder) { m_nZOrder = zOrder; }
    void SetDelay(long delay) { m_nDelay = static_cast<LONG>(delay); }
    void SetDeadSeq(DynaSeq* seq);
    void SetBeginDragSeq(DynaSeq* seq);
    void SetDoDragSeq(DynaSeq* seq);
    void SetEndDragSeq(DynaSeq* seq);
    void SetDragable(int dragable) { m_nDragable = static_cast<short>(dragable); }
    void SetTiled(int tiled) { m_nTiled = static_cast<short>(tiled); }
    // Also sets the tiled flag.
    void SetTiledSize(long width, long height);

    // The declaration as page-script text.
    CString DumpSource() const;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaObject;

    // The delayed start's timer callbacks; the datum is the token of the
    // start's record.  The start makes the object; the cancel callback (the
    // page ended first) drops the record.
    static void staticStart(DWORD token);
    static void staticStartCancelled(DWORD token);
    // The delayed starts waiting for their timers.
    static std::size_t GetPendingStartCount();

protected:
    // Makes the object on the page now, following its relative object when
    // one of that name is found.
    ActiveObject* DoStart(Page* page);

    CObString* m_pName = nullptr;
    LONG m_nX = 0;
    LONG m_nY = 0;
    SimpString* m_pSeqName = nullptr;
    SimpString* m_pToDieSeqName = nullptr;
    SimpString* m_pGroupName = nullptr;
    SimpString* m_pRelativeName = nullptr;
    short m_nZOrder = 0;
    short m_nDragable = 0;
    short m_nTiled = 0;
    short m_nTiledX = 0;
    short m_nTiledY = 0;
    LONG m_nDelay = 0;
    DynaSeq* m_pDeadSeq = nullptr;
    DynaSeq* m_pBeginDragSeq = nullptr;
    DynaSeq* m_pDoDragSeq = nullptr;
    DynaSeq* m_pEndDragSeq = nullptr;
};
