// Cancel, Cont, Cursor and Radio: their effect, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"

#include <type_traits>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"

// Cancels button sequences, continues objects, sets the cursor and activates radio groups, and
// archives and prints these commands. Execute passes the work to the page, to an active object
// found on it or to a radio group of its script. Cont holds a plain name, Cursor and Radio hold
// script strings, and Cancel refers to a button it does not own. Loading depends on the version:
// old Cancel archives lack the button, and old Radio archives hold a plain name.
IMPLEMENT_SERIAL_VERSION(DynaCancel);
IMPLEMENT_SERIAL_VERSION(DynaCont);
IMPLEMENT_SERIAL_VERSION(DynaCursorCom);
IMPLEMENT_SERIAL_VERSION(DynaRadioCom);
IMPLEMENT_SERIAL(DynaCancel, DynaCom, 1)
IMPLEMENT_SERIAL(DynaCont, DynaCom, 1)
IMPLEMENT_SERIAL(DynaCursorCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaRadioCom, DynaCom, 1)

namespace {

// Versions 1 to 3 are accepted, and the word is repeated before each command while it is 1 or 2.
constexpr short kCancelVersion = 3;
constexpr short kCancelOldest = 1;
constexpr short kCancelPerObject = 2;
// The first version that holds the button.
constexpr short kCancelWithButton = 2;
constexpr short kContVersion = 3;
constexpr short kContOldest = 2;
constexpr short kContPerObject = 2;
constexpr short kCursorVersion = 1;
constexpr short kCursorOldest = 1;
constexpr short kCursorPerObject = 0;
// The same limits as for Cancel: words 1 and 2 are repeated for each command, 3 is not.
constexpr short kRadioVersion = 3;
constexpr short kRadioOldest = 1;
constexpr short kRadioPerObject = 2;
// The first version whose name is a script string.
constexpr short kRadioScriptName = 2;

// A button declaration as the archive refers to it.  Declarations are
// archived objects of the page script; while the declaration classes are
// not archived yet (they come with the button declarations), a Cancel
// refers to none and keeps none it reads.
template <typename Button>
const CObject* ArchivedButton(Button* button) {
    // Decided at compile time, so the branch that does not fit the button class is not
    // instantiated and need not compile for it.
    if constexpr (std::is_base_of_v<CObject, Button>) {
        return button;
    } else {
        // Null is still written as an object, so the button keeps its place before the kind in the
        // archive.
        return nullptr;
    }
}

template <typename Button>
Button* ButtonOfArchive(CObject* object) {
    if constexpr (std::is_base_of_v<CObject, Button>) {
        // Gives null when the archive refers to no object or to one of another class.
        return dynamic_cast<Button*>(object);
    } else {
        return nullptr;
    }
}

}  // namespace

// ---- DynaCancel ---------------------------------------------------------------

void DynaCancel::Execute(Page* page, DynaCloneHandler* handler) {
    if (page == nullptr) return;
    // A handler takes precedence even when its button is null; m_pButton counts only when there is
    // no handler at all.
    DynaButton* button = handler != nullptr ? handler->GetDynaButton() : m_pButton;
    // The kind selects which of the button's sequences is ended: mouse-in through DynaOutof, the
    // clicks through their own cancel calls. Other kinds do nothing.
    switch (m_nKind) {
        case DynaSeq::kMouseIn: page->DynaOutof(button); break;
        case DynaSeq::kClick: page->DynaClickCancel(button); break;
        case DynaSeq::kRightClick: page->DynaRClickCancel(button); break;
        default: break;
    }
}

void DynaCancel::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaCancel, kCancelVersion);
        ar.WriteObject(ArchivedButton(m_pButton));
        ar << static_cast<short>(m_nKind);
        return;
    }
    // The version is kept because it decides the layout: version 1 goes straight on to the kind,
    // versions 2 and 3 have the button first.
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaCancel, kCancelPerObject, kCancelOldest, kCancelVersion);
    // Cleared first, so that a version 1 archive leaves no button from before. Nothing is deleted,
    // as the command does not own it.
    m_pButton = nullptr;
    // The page script owns its button declarations, which may come later in
    // the archive than the commands of their sequences.
    if (version >= kCancelWithButton) m_pButton = ButtonOfArchive<DynaButton>(ar.ReadReferenceObject(nullptr));
    short kind = 0;
    ar >> kind;
    m_nKind = static_cast<DynaSeq::SeqKind>(kind);
}

// ---- DynaCont -----------------------------------------------------------------

DynaCont::DynaCont(const char* object) {
    // A null name stays null and is not turned into "", which lets Execute tell that there is no
    // object to continue.
    if (object != nullptr) m_pObject = new CObString(object);
}

DynaCont::~DynaCont() { DObject::Kill(m_pObject); }

void DynaCont::Execute(Page* page, DynaCloneHandler*) {
    if (page == nullptr || m_pObject == nullptr) return;
    // GetAO may find no such object on the page, and then the command does nothing.
    if (ActiveObject* object = page->GetAO(NameText(m_pObject))) object->Continue();
}

void DynaCont::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaCont, kContVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaCont, kContPerObject, kContOldest, kContVersion);
    // The new name is loaded before the old one is let go, so a load that throws changes nothing.
    DObject::Kill(std::exchange(m_pObject, StringPool::LoadOwnedName(ar)));
}

// ---- DynaCursorCom ------------------------------------------------------------

DynaCursorCom::~DynaCursorCom() { SimpString::KillHeld(m_pCursor); }

// For callers without a clone handler; Execute renders with the handler it is given and may get
// another name.
CString DynaCursorCom::GetName(Page* page) const { return SimpString::Char(m_pCursor, page, nullptr); }

void DynaCursorCom::Execute(Page* page, DynaCloneHandler* handler) {
    if (page != nullptr) page->SetCursor(SimpString::Char(m_pCursor, page, handler));
}

void DynaCursorCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaCursorCom, kCursorVersion);
        ar.WriteObject(m_pCursor);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaCursorCom, kCursorPerObject, kCursorOldest, kCursorVersion);
    Replace(m_pCursor, SimpString::LoadHeld(ar));
}

// ---- DynaRadioCom -------------------------------------------------------------

DynaRadioCom::~DynaRadioCom() { SimpString::KillHeld(m_pRadio); }

void DynaRadioCom::Execute(Page* page, DynaCloneHandler* handler) {
    DynaPage* script = page != nullptr ? page->GetDynaPage() : nullptr;
    if (script == nullptr) return;
    // The name is rendered for this run and looked up in the page script; an unknown group is
    // passed over.
    if (DynaRadio* radio = script->SearchRadio(SimpString::Char(m_pRadio, page, handler))) radio->Activate(page);
}

void DynaRadioCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaRadioCom, kRadioVersion);
        ar.WriteObject(m_pRadio);
        return;
    }
    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaRadioCom, kRadioPerObject, kRadioOldest, kRadioVersion);
    // Versions 2 and 3 hold a script string that can be taken over directly; version 1 goes on to
    // the conversion below.
    if (version >= kRadioScriptName) {
        Replace(m_pRadio, SimpString::LoadHeld(ar));
        return;
    }
    // The plain name of version 1 is wrapped in a new script string, so the rest of the class
    // deals with one form only. The loaded name is temporary and is killed after the script string
    // has been built from its text.
    CObString* name = StringPool::LoadOwnedName(ar);
    Replace(m_pRadio, new SimpString(NameText(name)));
    DObject::Kill(name);
}

CString DynaCancel::DumpSource() const {
    // A kind of kMouseIn gives Cancel(in); the button does not appear in the text.
    return CString("Cancel(") + (m_nKind == DynaSeq::kMouseIn ? "in" : "unknown kind of sequence") + ")";
}

// The parentheses are all that is added around the script string's own source text, so any quotes
// come from ScriptSource.
CString DynaCursorCom::DumpSource() const { return "Cursor(" + ScriptSource(m_pCursor) + ")"; }

CString DynaRadioCom::DumpSource() const { return "Radio(" + ScriptSource(m_pRadio) + ")"; }
