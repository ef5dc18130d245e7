// The authoring build's half of Project.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/project/Project.h"

#include <utility>

#include "Sources/FilePath.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// Every element as an object, then the null object.
void StoreList(CArchive& ar, const CObList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const CObject* element = list.GetNext(pos);
        if (element != nullptr) ar.WriteObject(element);
    }
    ar.WriteObject(nullptr);
}

// A name string of the text; a null text gives the empty name, so that a
// list of names never holds null (a null ends the list in the archive).
CObString* NewName(const char* text) { return new CObString(text != nullptr ? text : ""); }

// Removes the first occurrence of the element from the list.
void RemoveFirst(CObList& list, CObject* element) {
    if (POSITION pos = list.Find(element)) list.RemoveAt(pos);
}

}  // namespace

void Project::Store(CArchive& ar) {
    // The archived classes write their names through the current project's
    // pool; while this project is written, that is this project, whatever
    // the caller left current.
    Project* const caller = std::exchange(sm_pProject, this);
    // The archive has a pool of its own; one set before belongs to its maker.
    m_pStringPool = nullptr;
    DObject::SetBlockAlloc(1);
    // Undone when the scope ends, also by an exception.
    struct Restore {
        Project* project;
        Project* caller;
        ~Restore() {
            DObject::Kill(std::exchange(project->m_pStringPool, nullptr));
            DObject::SetBlockAlloc(0);
            sm_pProject = caller;
        }
    } restore{this, caller};
    const bool cas = m_bCAS != 0;
    if (cas) m_pStringPool = new StringPool(1);
    DObject::SetMemSaved(cas ? 1 : 0);

    ar << static_cast<short>(cas ? 1 : 0);
    if (!cas) StoreList(ar, m_PairedAuthoringNames);
    StoreList(ar, m_PairedPlayerNames);
    if (!cas) ar << m_nJPegQuality << static_cast<LONG>(m_bUndoAntialiasing);
    if (!cas) StoreList(ar, m_AuthoringLibFiles);
    StoreList(ar, m_Library16Names);
    StoreList(ar, m_Bubbles);
    if (!cas) ar.WriteObject(m_pSourceFileName);
    if (cas) {
        m_pStringPool->Store(ar, GetFirstPage());
    } else {
        ar.WriteObject(m_pFirstPage);
    }
    if (cas || m_pStringFiles == nullptr) {
        ar.WriteObject(nullptr);
    } else {
        StoreList(ar, *m_pStringFiles);
    }
    StoreList(ar, m_PlayerLibFiles);
    StoreList(ar, m_Cursors);
    StoreList(ar, m_Pages);
    for (const auto& entry : m_LocStrings) ar.WriteObject(entry.second);
    ar.WriteObject(nullptr);
    StoreList(ar, m_TextFields);
    if (!cas) ar << static_cast<const CString&>(m_DestDir);
    ar << static_cast<const CString&>(m_Name);
    if (!cas) ar << static_cast<const CString&>(m_FileName);
    ar.WriteObject(m_pFilePath);
    for (const BaseObject* object : m_BaseObjects) ar.WriteObject(object);
    ar.WriteObject(nullptr);
    StoreList(ar, m_Fonts);
}

void Project::SetFilename(const char* name) { m_FileName = name != nullptr ? name : ""; }

void Project::SetDestDir(const char* dir) { m_DestDir = dir != nullptr ? dir : ""; }

void Project::SetSourceFileName(const char* name) {
    CObString* previous = std::exchange(m_pSourceFileName, name != nullptr ? new CObString(name) : nullptr);
    KillInPool(m_pMemoryPool, previous);
}

const char* Project::GetSourceFileName() const {
    return m_pSourceFileName != nullptr ? static_cast<const char*>(*m_pSourceFileName) : nullptr;
}

// ---- The compiler's adders --------------------------------------------------

void Project::AddToLists(CObList Project::*list, CObject* element) {
    if (element == nullptr) return;
    (this->*list).AddTail(element);
    if (m_pMaster != nullptr) (m_pMaster->*list).AddTail(element);
}

void Project::AddPage(DynaPage* page) { AddToLists(&Project::m_Pages, page); }

void Project::AddFont(Font* font) { AddToLists(&Project::m_Fonts, font); }

void Project::AddTextField(TextField* field) { AddToLists(&Project::m_TextFields, field); }

void Project::AddCursor(DynaCursor* cursor) { AddToLists(&Project::m_Cursors, cursor); }

void Project::AddBubble(Bubble* bubble) { AddToLists(&Project::m_Bubbles, bubble); }

void Project::AddBaseObject(BaseObject* object) {
    if (object == nullptr) return;
    m_BaseObjects.push_back(object);
    if (m_pMaster != nullptr) m_pMaster->m_BaseObjects.push_back(object);
}

void Project::RemoveBaseObject(BaseObject* object) {
    m_BaseObjects.remove(object);
    if (m_pMaster != nullptr) m_pMaster->m_BaseObjects.remove(object);
}

void Project::RemovePage(const char* name) {
    for (POSITION pos = m_Pages.GetHeadPosition(); pos != nullptr;) {
        const POSITION at = pos;
        auto* page = static_cast<DynaPage*>(m_Pages.GetNext(pos));
        if (!page->IsNamed(name)) continue;
        m_Pages.RemoveAt(at);
        if (m_pMaster != nullptr) RemoveFirst(m_pMaster->m_Pages, page);
        KillInPool(m_pMemoryPool, page);
        return;
    }
}

void Project::AddStringFile(const char* name) {
    if (m_pStringFiles == nullptr) m_pStringFiles = new CObList(10);
    m_pStringFiles->AddTail(NewName(name));
}

void Project::AddLibrary(const char* playerFile, const char* authoringFile, const char* pairedPlayer,
                         const char* pairedAuthoring) {
    m_PlayerLibFiles.AddTail(NewName(playerFile));
    m_AuthoringLibFiles.AddTail(NewName(authoringFile));
    m_PairedPlayerNames.AddTail(NewName(pairedPlayer));
    m_PairedAuthoringNames.AddTail(NewName(pairedAuthoring));
    LoadLibraryA(authoringFile);
}

void Project::AddLibrary16(const char* name) { m_Library16Names.AddTail(NewName(name)); }
