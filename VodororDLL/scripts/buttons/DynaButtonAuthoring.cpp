// The authoring build's half of DynaButton.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/buttons/DynaButton.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/ui/Messages.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

namespace {

void ReplaceString(SimpString*& slot, SimpString* string) {
    if (slot != string) SimpString::KillHeld(slot);
    slot = string;
}

template <typename Owned>
void ReplaceOwned(Owned*& slot, Owned* value) {
    if (slot != value) DObject::Kill(slot);
    slot = value;
}

}  // namespace

void DynaButton_Scripted::SetMaskName(SimpString* name) { ReplaceString(m_pMaskName, name); }
void DynaButton_Scripted::SetInactName(SimpString* name) { ReplaceString(m_pInactiveName, name); }
void DynaButton_Scripted::SetActName(SimpString* name) { ReplaceString(m_pActiveName, name); }
void DynaButton_Scripted::SetRActName(SimpString* name) { ReplaceString(m_pRActiveName, name); }
void DynaButton_Scripted::SetRLActName(SimpString* name) { ReplaceString(m_pRLActiveName, name); }
void DynaButton_Scripted::SetFocusName(SimpString* name) { ReplaceString(m_pFocusName, name); }
void DynaButton_Scripted::SetDisabName(SimpString* name) { ReplaceString(m_pDisabledName, name); }
void DynaButton_Scripted::SetCursorName(SimpString* name) { ReplaceString(m_pCursorName, name); }
void DynaButton_Scripted::SetGroupName(SimpString* name) { ReplaceString(m_pGroupName, name); }
void DynaButton_Scripted::SetDragGroupName(SimpString* name) { ReplaceString(m_pDragGroupName, name); }
void DynaButton_Scripted::SetRDragGroupName(SimpString* name) { ReplaceString(m_pRDragGroupName, name); }
void DynaButton_Scripted::SetRelativeName(SimpString* name) { ReplaceString(m_pRelativeName, name); }
void DynaButton_Scripted::SetLayoutInfo(SimpString* info) { ReplaceString(m_pLayoutInfo, info); }
void DynaButton_Scripted::SetClickKey(const char* key) { ReplaceString(m_pClickKey, new SimpString(key)); }
void DynaButton_Scripted::SetRClickKey(const char* key) { ReplaceString(m_pRClickKey, new SimpString(key)); }

void DynaButton_Scripted::SetCheckDragDropFunc(const char* function, SimpString* parameter) {
    ReplaceOwned(m_pCheckDragDropFunc, function != nullptr ? new CObString(function) : nullptr);
    ReplaceString(m_pCheckDragDropParm, parameter);
}

void DynaButton_Scripted::SetDoDragDropFunc(const char* function, SimpString* parameter) {
    ReplaceOwned(m_pDoDragDropFunc, function != nullptr ? new CObString(function) : nullptr);
    ReplaceString(m_pDoDragDropParm, parameter);
}

void DynaButton_Scripted::SetClickSeq(DynaSeq* sequence) { ReplaceOwned(m_pClickSeq, sequence); }
void DynaButton_Scripted::SetRClickSeq(DynaSeq* sequence) { ReplaceOwned(m_pRClickSeq, sequence); }
void DynaButton_Scripted::SetCancelClickSeq(DynaSeq* sequence) { ReplaceOwned(m_pCancelClickSeq, sequence); }
void DynaButton_Scripted::SetCancelRClickSeq(DynaSeq* sequence) { ReplaceOwned(m_pCancelRClickSeq, sequence); }
void DynaButton_Scripted::SetDoubleClickSeq(DynaSeq* sequence) { ReplaceOwned(m_pDoubleClickSeq, sequence); }
void DynaButton_Scripted::SetRDoubleClickSeq(DynaSeq* sequence) { ReplaceOwned(m_pRDoubleClickSeq, sequence); }
void DynaButton_Scripted::SetInSeq(DynaSeq* sequence) { ReplaceOwned(m_pInSeq, sequence); }
void DynaButton_Scripted::SetOutSeq(DynaSeq* sequence) { ReplaceOwned(m_pOutSeq, sequence); }
void DynaButton_Scripted::SetDownSeq(DynaSeq* sequence) { ReplaceOwned(m_pDownSeq, sequence); }
void DynaButton_Scripted::SetRDownSeq(DynaSeq* sequence) { ReplaceOwned(m_pRDownSeq, sequence); }
void DynaButton_Scripted::SetBeginDragSeq(DynaSeq* sequence) { ReplaceOwned(m_pBeginDragSeq, sequence); }
void DynaButton_Scripted::SetRBeginDragSeq(DynaSeq* sequence) { ReplaceOwned(m_pRBeginDragSeq, sequence); }
void DynaButton_Scripted::SetCancelDragSeq(DynaSeq* sequence) { ReplaceOwned(m_pCancelDragSeq, sequence); }
void DynaButton_Scripted::SetInitSeq(DynaSeq* sequence) { ReplaceOwned(m_pInitSeq, sequence); }
void DynaButton_Scripted::SetKillSeq(DynaSeq* sequence) { ReplaceOwned(m_pKillSeq, sequence); }

void DynaButton_Scripted::SetPressedNameSet(DynaNameSet* set) { ReplaceOwned(m_pPressedNameSet, set); }
void DynaButton_Scripted::SetGrayedNameSet(DynaNameSet* set) { ReplaceOwned(m_pGrayedNameSet, set); }

void DynaButton_Scripted::SetDownRepeat(short initialDelay, short delay) {
    m_nDownInitialDelay = initialDelay;
    m_nDownDelay = delay;
}

void DynaButton_Scripted::SetRDownRepeat(short initialDelay, short delay) {
    m_nRDownInitialDelay = initialDelay;
    m_nRDownDelay = delay;
}

void DynaButton_Scripted::SetStep(short x, short y) {
    m_nStepX = x;
    m_nStepY = y;
}

void DynaButton_Scripted::SetZOrder(short z) { m_nZOrder = z; }
void DynaButton_Scripted::SetKeepCursor(int keep) { m_nKeepCursor = static_cast<short>(keep); }
void DynaButton_Scripted::SetDownIgnore(bool ignore) { m_bDownIgnore = ignore; }
void DynaButton_Scripted::SetRDownIgnore(bool ignore) { m_bRDownIgnore = ignore; }

void DynaButton_Scripted::SetDragVisibility(bool right, int value) {
    (right ? m_lRDragVisibility : m_lDragVisibility) = value;
}

void DynaButton_Scripted::AddRestrict(bool right, LONG modifiers, std::list<LONG>* angles) {
    if (m_pRestricts == nullptr) m_pRestricts = new RestrictList;
    m_pRestricts->push_back(new Restrict(right, modifiers, angles != nullptr ? angles : new std::list<LONG>));
}
