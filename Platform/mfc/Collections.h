#pragma once
// MFC's collections of objects.  CObList is the typed list of CObject
// pointers that archives itself; it does not own the objects.
#include "Platform/mfc/Object.h"
#include "Platform/mfc/TypedList.h"

class CObList : public CObject, public CList<CObject*, CObject*> {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int nBlockSize = 10) : CList(nBlockSize) {}
    ~CObList() override = default;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    // A CObList is also a CObject, so adding a list would be ambiguous with
    // adding it as an element: these add the other list's elements.
    using CList::AddHead;
    using CList::AddTail;
    void AddHead(CObList* pNewList) { CList::AddHead(static_cast<const CList*>(pNewList)); }
    void AddTail(CObList* pNewList) { CList::AddTail(static_cast<const CList*>(pNewList)); }

    // WriteCount and each element with WriteObject; loading reads the count
    // and appends each element read with ReadObject for any class.
    void Serialize(CArchive& ar) override;
    void Dump(CDumpContext& dc) const override;
};
