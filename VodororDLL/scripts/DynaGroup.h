#pragma once
// A group declaration of a page script: a named transform matrix with
// sequences for its changes.  The page scripts grow the class; the members
// here are those the compiled page script archives and looks up, and those
// the pages call.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class DynaSeq;
class Page;
class TransformMatrix;

class DynaGroup : public DObject {
    DECLARE_SERIAL(DynaGroup)
public:
    explicit DynaGroup(const char* name = nullptr);
    ~DynaGroup() override;
    DynaGroup(const DynaGroup&) = delete;
    DynaGroup& operator=(const DynaGroup&) = delete;

    // Non-zero when the declaration has exactly that name.
    int IsNamed(const char* name) const;

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaGroup;

    // Pages: the members they call (page objects family).  A new matrix of
    // the group's name and placement for the page; the sequences run when
    // the matrix changes, or changes by a drag (null for none).
    TransformMatrix* CreateTransformMatrix(Page* page);
    DynaSeq* GetChangedSeq();
    DynaSeq* GetDragChangedSeq();

protected:
    CObString* m_pName = nullptr;
};
