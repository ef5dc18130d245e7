// The authoring build's half of DynaButton.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/scripts/buttons/DynaButton.h"

#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

// Fills in a scripted button declaration piece by piece, setting the fields that Store archives
// and DumpSource turns into text. Object fields go through Replace, which receives the slot and
// the new pointer; the setters make no copy of an object passed in. Numbers and flags are assigned
// directly and without range checks. The setters do not consult one another, so a sequence and its
// repeat delays, for example, can be set in either order.
void DynaButton_Scripted::SetMaskName(SimpString* name) { Replace(m_pMaskName, name); }
void DynaButton_Scripted::SetInactName(SimpString* name) { Replace(m_pInactiveName, name); }
void DynaButton_Scripted::SetActName(SimpString* name) { Replace(m_pActiveName, name); }
void DynaButton_Scripted::SetRActName(SimpString* name) { Replace(m_pRActiveName, name); }
void DynaButton_Scripted::SetRLActName(SimpString* name) { Replace(m_pRLActiveName, name); }
void DynaButton_Scripted::SetFocusName(SimpString* name) { Replace(m_pFocusName, name); }
void DynaButton_Scripted::SetDisabName(SimpString* name) { Replace(m_pDisabledName, name); }
void DynaButton_Scripted::SetCursorName(SimpString* name) { Replace(m_pCursorName, name); }
void DynaButton_Scripted::SetGroupName(SimpString* name) { Replace(m_pGroupName, name); }
void DynaButton_Scripted::SetDragGroupName(SimpString* name) { Replace(m_pDragGroupName, name); }
void DynaButton_Scripted::SetRDragGroupName(SimpString* name) { Replace(m_pRDragGroupName, name); }
void DynaButton_Scripted::SetRelativeName(SimpString* name) { Replace(m_pRelativeName, name); }
void DynaButton_Scripted::SetLayoutInfo(SimpString* info) { Replace(m_pLayoutInfo, info); }
// Builds a new string object from the characters, so the slot gets an object of its own rather
// than the caller's pointer. The whole text is kept, but DumpSource shows just its first byte:
// "Ab" is written as 65.
void DynaButton_Scripted::SetClickKey(const char* key) { Replace(m_pClickKey, new SimpString(key)); }
void DynaButton_Scripted::SetRClickKey(const char* key) { Replace(m_pRClickKey, new SimpString(key)); }

// A null function name sets the function slot to null instead of building a name from it. The
// parameter is replaced in either case, so a parameter from an earlier call does not linger beside
// a new function.
void DynaButton_Scripted::SetCheckDragDropFunc(const char* function, SimpString* parameter) {
    Replace(m_pCheckDragDropFunc, function != nullptr ? new CObString(function) : nullptr);
    Replace(m_pCheckDragDropParm, parameter);
}

void DynaButton_Scripted::SetDoDragDropFunc(const char* function, SimpString* parameter) {
    Replace(m_pDoDragDropFunc, function != nullptr ? new CObString(function) : nullptr);
    Replace(m_pDoDragDropParm, parameter);
}

void DynaButton_Scripted::SetClickSeq(DynaSeq* sequence) { Replace(m_pClickSeq, sequence); }
void DynaButton_Scripted::SetRClickSeq(DynaSeq* sequence) { Replace(m_pRClickSeq, sequence); }
void DynaButton_Scripted::SetCancelClickSeq(DynaSeq* sequence) { Replace(m_pCancelClickSeq, sequence); }
void DynaButton_Scripted::SetCancelRClickSeq(DynaSeq* sequence) { Replace(m_pCancelRClickSeq, sequence); }
void DynaButton_Scripted::SetDoubleClickSeq(DynaSeq* sequence) { Replace(m_pDoubleClickSeq, sequence); }
void DynaButton_Scripted::SetRDoubleClickSeq(DynaSeq* sequence) { Replace(m_pRDoubleClickSeq, sequence); }
void DynaButton_Scripted::SetInSeq(DynaSeq* sequence) { Replace(m_pInSeq, sequence); }
void DynaButton_Scripted::SetOutSeq(DynaSeq* sequence) { Replace(m_pOutSeq, sequence); }
// Sets the sequence alone and leaves the repeat delays as they are; DumpSource combines the two
// when it chooses between the plain and the repeating form.
void DynaButton_Scripted::SetDownSeq(DynaSeq* sequence) { Replace(m_pDownSeq, sequence); }
void DynaButton_Scripted::SetRDownSeq(DynaSeq* sequence) { Replace(m_pRDownSeq, sequence); }
void DynaButton_Scripted::SetBeginDragSeq(DynaSeq* sequence) { Replace(m_pBeginDragSeq, sequence); }
void DynaButton_Scripted::SetRBeginDragSeq(DynaSeq* sequence) { Replace(m_pRBeginDragSeq, sequence); }
void DynaButton_Scripted::SetCancelDragSeq(DynaSeq* sequence) { Replace(m_pCancelDragSeq, sequence); }
void DynaButton_Scripted::SetInitSeq(DynaSeq* sequence) { Replace(m_pInitSeq, sequence); }
void DynaButton_Scripted::SetKillSeq(DynaSeq* sequence) { Replace(m_pKillSeq, sequence); }

void DynaButton_Scripted::SetPressedNameSet(DynaNameSet* set) { Replace(m_pPressedNameSet, set); }
void DynaButton_Scripted::SetGrayedNameSet(DynaNameSet* set) { Replace(m_pGrayedNameSet, set); }

// Two zeros mean no repeat in the script text; one nonzero value is enough for DumpSource to write
// both. The values are shorts, as in the archive's version 23 block.
void DynaButton_Scripted::SetDownRepeat(short initialDelay, short delay) {
    m_nDownInitialDelay = initialDelay;
    m_nDownDelay = delay;
}

void DynaButton_Scripted::SetRDownRepeat(short initialDelay, short delay) {
    m_nRDownInitialDelay = initialDelay;
    m_nRDownDelay = delay;
}

// Setting both to zero removes the step item from the script text.
void DynaButton_Scripted::SetStep(short x, short y) {
    m_nStepX = x;
    m_nStepY = y;
}

void DynaButton_Scripted::SetZOrder(short z) { m_nZOrder = z; }
// The field is a short, so the cast keeps the low 16 bits: 1 stays 1, but 65536 becomes 0, which
// DumpSource treats as not set.
void DynaButton_Scripted::SetKeepCursor(int keep) { m_nKeepCursor = static_cast<short>(keep); }
void DynaButton_Scripted::SetDownIgnore(bool ignore) { m_bDownIgnore = ignore; }
void DynaButton_Scripted::SetRDownIgnore(bool ignore) { m_bRDownIgnore = ignore; }

// The conditional yields the member itself, not a copy of its value, so the assignment writes to
// the chosen side's field. Passing kNoVisibility drops the visibility part from the script text.
void DynaButton_Scripted::SetDragVisibility(bool right, int value) {
    (right ? m_lRDragVisibility : m_lDragVisibility) = value;
}

// Appends one restriction for either button to the shared list, in call order and without looking
// for duplicates. The angle list is stored by pointer, not copied, so the caller must not hand
// over a local list or use the same one for two entries.
void DynaButton_Scripted::AddRestrict(bool right, LONG modifiers, std::list<LONG>* angles) {
    // Created on first use, so a null list means no restrictions, the same state a loaded record
    // with count zero leaves.
    if (m_pRestricts == nullptr) m_pRestricts = new RestrictList;
    // A null angle list becomes an empty one. Store and DumpSource dereference m_pAngles without a
    // test, so each entry must have a list, even one with no angles.
    m_pRestricts->push_back(new Restrict(right, modifiers, angles != nullptr ? angles : new std::list<LONG>));
}
