/*
 * Gives the texts of a CAS archive back by index while it loads. Load turns each index into a
 * pointer to a text stored once, and LoadOwnedName copies that text into a new CObString for its
 * caller. The constructor makes one of the two tables, and IsStoring tells the mode by which one
 * exists.
 */
#include "VodororDLL/runtime/project/StringPool.h"

#include <cstring>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/String.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

// The initial hash size of a writing pool's map (the map grows beyond it).
constexpr UINT kHashSize = 10;

}  // namespace

StringPool::StringPool(int storing) {
    if (storing) {
        m_pIndices = std::make_unique<CMapStringToPtr>();
        m_pIndices->InitHashTable(kHashSize);
    } else {
        m_pTexts = std::make_unique<std::vector<const char*>>();
    }
}

StringPool::~StringPool() = default;

const char* StringPool::Load(CArchive& ar) {
    if (IsStoring()) {
        VuzMessageBox("StringPool::Load on storing StringPool");
        AfxThrowUserException();
    }
    DWORD index = 0;
    ar >> index;
    if (index == kNullIndex) return nullptr;
    if (index < m_nCount) return (*m_pTexts)[index];
    // With three texts read, 0 to 2 are known, 3 announces a new one and 4 is refused.
    if (index != m_nCount) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);

    CString read;
    ar >> read;
    const auto length = static_cast<std::size_t>(read.GetLength());
    char* text = nullptr;
    if (DObject::GetBlockAlloc()) {
        text = static_cast<char*>(DObject::OperatorNew(length + 1));
    } else {
        text = m_ownTexts.emplace_back(std::make_unique<char[]>(length + 1)).get();
    }
    std::memcpy(text, static_cast<const char*>(read), length);
    text[length] = '\0';
    // Entered after the text was read whole, so a read that throws leaves table and count in step.
    m_pTexts->push_back(text);
    ++m_nCount;
    return text;
}

StringPool* StringPool::OfCurrentProject() {
    Project* project = Project::GetCurrentProject();
    return (project && project->IsCAS()) ? project->GetStringPool() : nullptr;
}

CObString* StringPool::LoadOwnedName(CArchive& ar) {
    if (StringPool* pool = OfCurrentProject()) {
        const char* text = pool->Load(ar);
        return text ? new CObString(text) : nullptr;
    }
    return CObString::ReadOwned(ar);
}

