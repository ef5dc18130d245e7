// The archive record of a scripted button declaration (layout in
// DynaButton.h) and, in the authoring build, its page-script text.

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaNameSet.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"
#include "VodororDLL/scripts/declarations/ScriptSourceText.h"

namespace {

// Bounds of the record versions handled here. Serialize reads blocks from the newest version down
// to 13, each behind its own test, so a version 20 record skips the blocks for 29 to 21 and starts
// at the init sequence. A new field needs a higher number here, a new block ahead of the one for
// 29, and the matching write at the top of Store.
constexpr short kScriptedButtonVersion = 29;
constexpr short kScriptedButtonOldestVersion = 13;
// A version word is read before a record while the word read is at most
// this (once per archive for every version the class knows).
constexpr short kPerRecordVersionLimit = 7;

// The read is an argument, so it finishes before Replace runs; if it throws, the slot still holds
// its former value. The two loaders below work the same way.
void LoadString(CArchive& ar, SimpString*& slot) { DObject::Replace(slot, SimpString::LoadHeld(ar)); }

void LoadSeq(CArchive& ar, DynaSeq*& slot) { DObject::Replace(slot, DynaSeq::ReadOwned(ar)); }

void LoadNameSet(CArchive& ar, DynaNameSet*& slot) {
    // static_cast checks nothing itself, so the result relies on the runtime class handed to the
    // read.
    DObject::Replace(slot, static_cast<DynaNameSet*>(ar.ReadOwnedObject(RUNTIME_CLASS(DynaNameSet))));
}

// A count of the archive: never negative.
LONG LoadCount(CArchive& ar) {
    // Counts are signed in the archive. Rejecting a negative one here keeps a damaged record from
    // passing as an empty list, since the loops in Serialize would simply not run.
    const LONG count = ar.Read<LONG>();
    if (count < 0) AfxThrowArchiveException(CArchiveException::generic);
    return count;
}

}  // namespace

// Storing hands the whole object over with the current version number. Loading walks the version
// blocks in file order, and as the stream carries no field tags in this code, a read moved or
// given another width would shift everything after it. Fields of skipped blocks keep the values
// they had before the call.
void DynaButton_Scripted::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaButton_Scripted, kScriptedButtonVersion, *this);
        return;
    }

    const short version = SerialInit::LoadVersion(ar, sm_versionDynaButton_Scripted, kPerRecordVersionLimit,
                                                  kScriptedButtonOldestVersion, kScriptedButtonVersion);
    if (version >= 29) LoadSeq(ar, m_pCancelDragSeq);
    if (version >= 28) LoadString(ar, m_pLayoutInfo);
    if (version >= 27) {
        m_nStepX = ar.Read<short>();
        m_nStepY = ar.Read<short>();
    }
    if (version >= 26) LoadString(ar, m_pRelativeName);
    if (version >= 25) {
        m_lDragVisibility = ar.Read<LONG>();
        m_lRDragVisibility = ar.Read<LONG>();
    }
    if (version >= 24) {
        // The loop below appends, so earlier restrictions must go first or a second load would add
        // to them. Records older than 24 do not reach this call.
        KillRestricts();
        const LONG count = LoadCount(ar);
        for (LONG i = 0; i < count; ++i) {
            const bool right = ar.Read<BYTE>() != 0;
            const LONG modifiers = ar.Read<LONG>();
            // The list is made with the first entry only, so a count of zero creates none; Store
            // and DumpSource test for null accordingly.
            if (m_pRestricts == nullptr) m_pRestricts = new RestrictList;
            // Entered before its angles are read, so a record cut short
            // leaves nothing the declaration does not free.
            auto* restrict = new Restrict(right, modifiers, new std::list<LONG>);
            m_pRestricts->push_back(restrict);
            const LONG angles = LoadCount(ar);
            for (LONG n = 0; n < angles; ++n) restrict->m_pAngles->push_back(ar.Read<LONG>());
        }
        m_bDownIgnore = ar.Read<BYTE>() != 0;
        m_bRDownIgnore = ar.Read<BYTE>() != 0;
    }
    if (version >= 23) {
        m_nDownInitialDelay = ar.Read<short>();
        m_nDownDelay = ar.Read<short>();
        m_nRDownInitialDelay = ar.Read<short>();
        m_nRDownDelay = ar.Read<short>();
    }
    if (version >= 22) {
        LoadString(ar, m_pRDragGroupName);
        m_nRDragMinX = ar.Read<short>();
        m_nRDragMinY = ar.Read<short>();
        m_nRDragMaxX = ar.Read<short>();
        m_nRDragMaxY = ar.Read<short>();
        LoadString(ar, m_pRActiveName);
        LoadString(ar, m_pRLActiveName);
        LoadString(ar, m_pRClickKey);
        LoadSeq(ar, m_pRBeginDragSeq);
        LoadSeq(ar, m_pRClickSeq);
        LoadSeq(ar, m_pCancelRClickSeq);
        LoadSeq(ar, m_pRDoubleClickSeq);
        LoadSeq(ar, m_pRDownSeq);
        LoadNameSet(ar, m_pPressedNameSet);
        LoadNameSet(ar, m_pGrayedNameSet);
    }
    if (version >= 21) {
        // The function names go through LoadName, the counterpart of StoreName in Store, while
        // their parameters are ordinary string objects. The two forms must stay paired on both
        // sides.
        dyna_names::LoadName(ar, m_pCheckDragDropFunc);
        LoadString(ar, m_pCheckDragDropParm);
        dyna_names::LoadName(ar, m_pDoDragDropFunc);
        LoadString(ar, m_pDoDragDropParm);
    }
    if (version >= 20) {
        LoadSeq(ar, m_pInitSeq);
        LoadSeq(ar, m_pKillSeq);
    }
    if (version >= 19) LoadString(ar, m_pClickKey);
    if (version >= 18) LoadSeq(ar, m_pCancelClickSeq);
    if (version >= 17) LoadSeq(ar, m_pDownSeq);
    if (version >= 16) {
        m_nDragMinX = ar.Read<short>();
        m_nDragMinY = ar.Read<short>();
        m_nDragMaxX = ar.Read<short>();
        m_nDragMaxY = ar.Read<short>();
        LoadString(ar, m_pDragGroupName);
    }
    if (version >= 15) LoadString(ar, m_pGroupName);
    if (version >= 14) LoadString(ar, m_pCursorName);
    // From here on nothing is tested: these fields form the version 13 layout, the oldest
    // accepted, and are the whole body of such a record.
    LoadSeq(ar, m_pDoubleClickSeq);
    LoadSeq(ar, m_pBeginDragSeq);
    m_nZOrder = ar.Read<short>();
    LoadString(ar, m_pFocusName);
    m_nKeepCursor = ar.Read<short>();
    LoadString(ar, m_pDisabledName);
    dyna_names::LoadName(ar, m_pName);
    // Positions are read as LONG, unlike the drag bounds and steps, which are short.
    m_lPosX = ar.Read<LONG>();
    m_lPosY = ar.Read<LONG>();
    LoadString(ar, m_pMaskName);
    LoadString(ar, m_pInactiveName);
    LoadString(ar, m_pActiveName);
    LoadSeq(ar, m_pClickSeq);
    LoadSeq(ar, m_pInSeq);
    LoadSeq(ar, m_pOutSeq);
}

