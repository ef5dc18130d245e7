/*
 * Saves and loads an object list through an archive, as a count followed by the elements from head
 * to tail.
 */
#include "Platform/mfc/Collections.h"

#include "Platform/mfc/Archive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

void CObList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(GetCount()));
        for (POSITION pos = GetHeadPosition(); pos;) ar << GetNext(pos);
    } else {
        // AddTail appends after whatever the list already holds.
        for (DWORD nCount = ar.ReadCount(); nCount > 0; --nCount) AddTail(ar.ReadObject(nullptr));
    }
}

void CObList::Dump(CDumpContext& dc) const {
    CObject::Dump(dc);
    dc << "with " << GetCount() << " elements\n";
}
