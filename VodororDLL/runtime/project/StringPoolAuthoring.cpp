// The authoring build's half of StringPool.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/project/StringPool.h"

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/String.h"
#include "Sources/SystemHelpers.h"

void StringPool::Store(CArchive& ar, const char* text) {
    if (!IsStoring()) {
        VuzMessageBox("StringPool::Store on loading StringPool");
        AfxThrowUserException();
    }
    if (text == nullptr) {
        ar << kNullIndex;
        return;
    }
    void* value = nullptr;
    if (m_pIndices->Lookup(text, value)) {
        ar << static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(value));
        return;
    }
    const DWORD index = m_nCount;
    ar << index << CString(text);
    // Entered only once written, so a failed write leaves the pool as it was.
    m_pIndices->SetAt(text, reinterpret_cast<void*>(static_cast<std::uintptr_t>(index)));
    ++m_nCount;
}

void StringPool::StoreName(CArchive& ar, const CObString* name) {
    if (StringPool* pool = OfCurrentProject()) {
        pool->Store(ar, name ? static_cast<const char*>(*name) : nullptr);
    } else {
        ar.WriteObject(name);
    }
}
