// The authoring build's half of DynaScrollList.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/text/DynaScrollList.h"

#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

// Writes a colour set: a flag byte, then its three colours when present.
void StoreColors(CArchive& ar, const DynaScrollList::Colors* colors) {
    ar << static_cast<BYTE>(colors != nullptr ? 1 : 0);
    if (colors != nullptr) ar << colors->GetInactColor() << colors->GetActColor() << colors->GetFocusColor();
}

// No set is the single byte 0. A set that is present writes three objects even when a name is
// null, because LoadPics then reads three.
void StorePics(CArchive& ar, const DynaScrollList::ScrollerPics* pics) {
    ar << static_cast<BYTE>(pics != nullptr ? 1 : 0);
    if (pics == nullptr) return;
    ar.WriteObject(pics->GetInactPic());
    ar.WriteObject(pics->GetActPic());
    ar.WriteObject(pics->GetFocusPic());
}

}  // namespace

// Writes the version 7 layout in full, without version tests, whatever the values are. Serialize
// reads the same order back, so a change to one must be made in the other.
void DynaScrollList::Store(CArchive& ar) {
    ar << static_cast<BYTE>(m_bTreeList ? 1 : 0);
    ar << m_nIconSpacing;
    ar << m_nBubbleBack << m_nBubbleFrame;
    ar << m_nScrollerTop << m_nScrollerBottom << m_nScrollerLeft << m_nScrollerRight;
    ar.WriteObject(m_pNextField);
    ar.WriteObject(m_pPrevField);
    ar << static_cast<BYTE>(m_bMultiple ? 1 : 0);
    ar.WriteObject(m_pEnterSeq);
    StringPool::StoreName(ar, m_pName);
    ar << static_cast<int32_t>(m_ScrollerAlign) << m_nLineSpacing;
    ar.WriteObject(m_pTextName);
    ar.WriteObject(m_pScrollerButton);
    // Written as 32-bit values, the width Serialize expects from version 4 on.
    ar << m_nWidth << m_nHeight << m_nX << m_nY;
    ar << m_nTop << m_nBottom << m_nLeft << m_nRight;
    for (POSITION pos = m_Buttons.GetHeadPosition(); pos != nullptr;) ar.WriteObject(m_Buttons.GetNext(pos));
    // Ends the button names, as no count is written. Buttons A and B give A, B, null; an empty
    // list gives the null alone.
    ar.WriteObject(nullptr);
    StoreColors(ar, m_pNormal);
    StoreColors(ar, m_pPressed);
    StoreColors(ar, m_pGrayed);
    StorePics(ar, m_pTopPics);
    StorePics(ar, m_pTilePics);
    StorePics(ar, m_pBottomPics);
}
