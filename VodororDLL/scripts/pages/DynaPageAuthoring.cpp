// The authoring build's half of DynaPage.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/pages/DynaPage.h"

#include <utility>

#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaText.h"

namespace {

// Writes the members of a page to an archive in one fixed order, and sets the page's script file
// name and super-page name. Store hands each map or list to a StoreRun helper, which ends the run
// with a null object, and writes single objects and plain values directly. It writes no version
// word itself. Setting a super-page name drops the resolved super page, and Store writes that
// pointer as it stands, so GetSuperPage has to run first if the link is to be in the archive.
template <typename Declaration>
void StoreRun(CArchive& ar, const DynaPage::NameMap<Declaration>& map) {
    for (const auto& entry : map) {
        if (entry.second != nullptr) ar.WriteObject(entry.second);
    }
    ar.WriteObject(nullptr);
}

// A null element is left out, because written it would read back as the end of the run: A, null, B
// is stored as A, B, null.
void StoreRun(CArchive& ar, const CObList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        const CObject* element = list.GetNext(pos);
        if (element != nullptr) ar.WriteObject(element);
    }
    ar.WriteObject(nullptr);
}

}  // namespace

// The new string is made before the old one is freed, so the name passed in may point into the
// string held so far.
void DynaPage::SetFilename(const char* name) {
    DObject::Kill(std::exchange(m_pFilename, name != nullptr ? new CObString(name) : nullptr));
}

void DynaPage::SetSuperPageName(const char* name) {
    DObject::Kill(std::exchange(m_pSuperPageName, name != nullptr ? new CObString(name) : nullptr));
    // The pointer belonged to the old name; cleared, it makes GetSuperPage look up the new one.
    m_pSuperPage = nullptr;
}

void DynaPage::Store(CArchive& ar) {
    StoreRun(ar, m_Menus);
    StoreRun(ar, m_MenuEntries);
    StoreRun(ar, m_Submenus);
    ar << static_cast<BYTE>(m_bIgnoreKeyboard ? 1 : 0);
    StoreRun(ar, m_ScrollLists);
    ar.WriteObject(m_pContexthelp);
    StoreRun(ar, m_FormattedTexts);
    ar.WriteObject(m_pNoFocusSeq);
    ar.WriteObject(m_pFocusSeq);
    ar.WriteObject(m_pRClickSeq);
    ar.WriteObject(m_pCancelRClickSeq);
    ar.WriteObject(m_pRDoubleClickSeq);
    ar << static_cast<const CString&>(m_strComponent);
    ar.WriteObject(m_pCancelClickSeq);
    ar << static_cast<WORD>(static_cast<uint32_t>(m_ColorMode) & 0xFFFF);
    StoreRun(ar, m_Groups);
    ar.WriteObject(m_pDoubleClickSeq);
    StoreRun(ar, m_BaseObjects);
    ar.WriteObject(m_pWYAFileName);
    ar << m_nXSize << m_nYSize;
    ar << static_cast<BYTE>(m_nRed) << static_cast<BYTE>(m_nGreen) << static_cast<BYTE>(m_nBlue);
    ar.WriteObject(m_pPostInitSeq);
    StoreRun(ar, m_Bubbles);
    ar.WriteObject(m_pSuperPage);
    StoreRun(ar, m_Edits);
    StoreRun(ar, m_Radios);
    // With memory saving on, the pointer written above is the only link to the super page.
    if (!MemSaved()) ar.WriteObject(m_pSuperPageName);
    ar << static_cast<BYTE>(m_nKeySet);
    ar.WriteObject(m_pClickSeq);
    ar.WriteObject(m_pKeySeq);
    StoreRun(ar, m_KeySeqs);
    StoreRun(ar, m_CallbackSeqs);
    ar.WriteObject(m_pInitSeq);
    ar.WriteObject(m_pReinitSeq);
    StoreRun(ar, m_Dialogs);
    ar << m_strClassName;
    ar.WriteObject(m_pProject);
    if (!MemSaved()) ar.WriteObject(m_pFilename);
    ar << m_strName;
    ar.WriteObject(m_pCursor);
    StoreRun(ar, m_Objects);
    StoreRun(ar, m_Buttons);
    StoreRun(ar, m_Texts);
    StoreRun(ar, m_Values);
}
