// The authoring build's half of DynaMenu.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/menus/DynaMenu.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// Byte order as LoadColor reads it: flag, red, green, blue.
void StoreColor(CArchive& ar, const DynaMenuEntry::Color& color) {
    ar << color.flag << color.red << color.green << color.blue;
}

// An entry list; `withTest` for a menu's, whose plain entries carry their
// current-test function and parameter.
void StoreEntries(CArchive& ar, const DynaMenu::EntryList& entries, bool withTest) {
    // The size is narrowed to 32 bits because LoadMenuCount reads exactly that, whatever the width
    // of size_t.
    ar << static_cast<int32_t>(entries.size());
    for (const DynaMenu::Entry* entry : entries) {
        ar << entry->kind;
        // These early exits mirror those in LoadEntries one for one; a field added on one side
        // must be added at the same place on the other.
        if (entry->kind == DynaMenu::Entry::kSeparator) continue;
        ar.WriteObject(entry->name);
        if (entry->kind != DynaMenu::Entry::kEntry) continue;
        ar << static_cast<BYTE>(entry->current ? 1 : 0);
        if (!withTest) continue;
        StringPool::StoreName(ar, entry->function);
        ar.WriteObject(entry->parameter);
    }
}

}  // namespace

// The writing half of DynaMenu::Serialize. Names go through StringPool, script strings are written
// as objects, and null pointers are passed on as they are.
void DynaMenu::Store(CArchive& ar) {
    for (auto& part : m_pPics) {
        for (SimpString* pic : part) ar.WriteObject(pic);
    }
    ar << m_nPosX << m_nPosY;
    StringPool::StoreName(ar, m_pName);
    ar.WriteObject(m_pCurrentEntry);
    ar << m_sZOrder << m_nCloseDelay;
    ar.WriteObject(m_pContexthelp);
    StoreEntries(ar, m_Entries, true);
}

// The click sequence leads and the right space ends the record, as the loading code expects.
void DynaMenuEntry::Store(CArchive& ar) {
    ar.WriteObject(m_pClickSeq);
    StringPool::StoreName(ar, m_pName);
    StringPool::StoreName(ar, m_pIconSwitchFunc);
    ar.WriteObject(m_pIconSwitchParm);
    StringPool::StoreName(ar, m_pEnabledFunc);
    ar.WriteObject(m_pEnabledParm);
    ar.WriteObject(m_pButtonName);
    ar.WriteObject(m_pText);
    ar.WriteObject(m_pFont);
    StoreColor(ar, m_Color);
    StoreColor(ar, m_DisabColor);
    ar << m_nTextX << m_nTextY << m_nMaxlen;
    ar.WriteObject(m_pIcon);
    ar << m_nIconX << m_nIconY;
    ar << static_cast<BYTE>(m_bIconSwitch ? 1 : 0) << static_cast<BYTE>(m_bEnabled ? 1 : 0);
    ar << m_nRightspace;
}

// Writes only the submenu's own part; Serialize has the base class handle the entry record first.
void DynaSubmenu::Store(CArchive& ar) {
    ar.WriteObject(m_pContexthelp);
    ar.WriteObject(m_pArrow);
    ar << m_nArrowX << static_cast<BYTE>(m_bHasArrowY ? 1 : 0);
    // Written only with the flag set, since the loader skips y otherwise.
    if (m_bHasArrowY) ar << m_nArrowY;
    StoreEntries(ar, m_Entries, false);
}
