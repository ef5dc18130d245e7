#pragma once
// A group declaration of a page script: a named transform, either a
// translation to its position or the product of two other named transforms,
// with the sequences that run when the matrix changes or is changed by a
// drag.  The page makes the group's matrix on first use.
//
// Archive form (version 3, accepted 1..3; the word is read once per
// archive), newest fields first:
//   3  drag-changed sequence
//   2  changed sequence, second factor name (script string object)
//   1  the group's name (a pooled text in a CAS project, else a CObString
//      object), first factor name (script string object), x, y (16-bit)
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/String.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaSeq;
class Page;
class SimpString;
class TransformMatrix;

class DynaGroup : public DObject {
    DECLARE_SERIAL(DynaGroup)
public:
    explicit DynaGroup(const char* name = nullptr);
    ~DynaGroup() override;
    DynaGroup(const DynaGroup&) = delete;
    DynaGroup& operator=(const DynaGroup&) = delete;

    // The group's name ("" for none).
    const char* GetName() const;
    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;
    short GetXPos() const { return m_nX; }
    short GetYPos() const { return m_nY; }
    // The sequences run when the matrix changes, or changes by a drag (null
    // for none); the declaration owns them.
    DynaSeq* GetChangedSequence() const { return m_pChangedSeq; }
    DynaSeq* GetDragChangedSequence() const { return m_pDragChangedSeq; }

    // A new matrix named as the group: with both factor names the product of
    // the page's matrices of those names (first, second), else the
    // translation to the group's position.  A factor that names the group
    // itself, directly or through other groups, counts as missing.
    TransformMatrix* CreateTransformMatrix(Page* page);

    void SetPos(short x, short y);
    // The setters delete what they replace (strings only when the project
    // does not own them).
    void SetFactorNames(SimpString* first, SimpString* second);
    void SetChangedSequence(DynaSeq* seq);
    void SetDragChangedSequence(DynaSeq* seq);
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    static short sm_versionDynaGroup;

protected:
    CObString* m_pName = nullptr;
    SimpString* m_pFirstFactor = nullptr;
    SimpString* m_pSecondFactor = nullptr;
    DynaSeq* m_pChangedSeq = nullptr;
    DynaSeq* m_pDragChangedSeq = nullptr;
    short m_nX = 0;
    short m_nY = 0;
};
