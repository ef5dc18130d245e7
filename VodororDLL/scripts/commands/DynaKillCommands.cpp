// ~Object, ~Dialog, ~Radio, ~Edit, ~Bubble, ~Menu, ~Cancel and the blit
// command: their effect, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaKillCommands.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"

namespace {

// Takes named elements off a page, and archives and prints the commands that do so. Object and
// edit names go straight to the page, as does the rendered menu name; dialogs, radio groups and
// bubbles are first looked up in the page script and then deactivated. Plain names are archived by
// SerializeName and script strings by SerializeScriptName, both after the DynaCom part. The
// version words are static per class, so commands must be loaded in the order they were stored.
// Quoted prints a plain name, a null one as an empty pair of quotes.
CString Quoted(const char* command, const CObString* name) {
    return CString(command) + "(\"" + (name != nullptr ? static_cast<const char*>(*name) : "") + "\")";
}

}  // namespace

IMPLEMENT_SERIAL_VERSION(DynaKillObjectCom);
IMPLEMENT_SERIAL_VERSION(DynaKillDialogCom);
IMPLEMENT_SERIAL_VERSION(DynaKillRadioCom);
IMPLEMENT_SERIAL_VERSION(DynaKillEditCom);
IMPLEMENT_SERIAL_VERSION(DynaKillBubbleCom);
IMPLEMENT_SERIAL_VERSION(DynaKillMenuCom);
IMPLEMENT_SERIAL_VERSION(DynaKillCancel);
IMPLEMENT_SERIAL_VERSION(DynaBlit);
// The 1 is the MFC schema number of the class and is separate from the version words below. MFC
// creates a loaded command with its default constructor and then calls Serialize, so its name
// starts out null.
IMPLEMENT_SERIAL(DynaKillObjectCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaKillDialogCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaKillRadioCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaKillEditCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaKillBubbleCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaKillMenuCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaKillCancel, DynaCom, 1)
IMPLEMENT_SERIAL(DynaBlit, DynaCom, 1)

namespace {

// Shared by the four commands with plain names. A version word of 2 is repeated before each
// command of the class; once 3 has been read, the later commands have no word of their own.
constexpr short kNameVersion = 3;
constexpr short kNameOldest = 2;
constexpr short kNamePerObject = 2;
constexpr short kKillBubbleVersion = 2;
constexpr short kKillBubbleOldest = 1;
constexpr short kKillBubblePerObject = 1;
// The per-object limit 0 lies below the only accepted version 1, so the menu's word is not
// repeated for each command.
constexpr short kMenuVersion = 1;
constexpr short kMenuOldest = 1;
constexpr short kMenuPerObject = 0;
constexpr short kKillCancelVersion = 2;
constexpr short kKillCancelOldest = 1;
constexpr short kKillCancelPerObject = 1;

// The version word and the name of the commands that name what they take
// away as it is written; the command's Store writes the name.
template <class Command>
void SerializeName(CArchive& ar, Command& command, short& word, CObString*& name) {
    if (ar.IsStoring()) {
        StoreArchived(ar, word, kNameVersion, command);
        return;
    }
    SerialInit::LoadVersion(ar, word, kNamePerObject, kNameOldest, kNameVersion);
    // LoadOwnedName runs before the exchange, so a load that throws leaves the old name in place;
    // otherwise the old name is killed once the new one is held.
    DObject::Kill(std::exchange(name, StringPool::LoadOwnedName(ar)));
}

// The limits are parameters because the two callers differ: ~Bubble passes 2, 1, 1 and ~Menu
// passes 1, 1, 0 for current, oldest and per object.
void SerializeScriptName(CArchive& ar, short& word, SimpString*& name, short current, short oldest, short perObject) {
    if (ar.IsStoring()) {
        // Without kStoresArchives neither the word nor the name is written here; only the call to
        // DynaCom::Serialize has run by then.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, word, current);
        ar.WriteObject(name);
        return;
    }
    SerialInit::LoadVersion(ar, word, perObject, oldest, current);
    DObject::Replace(name, SimpString::LoadHeld(ar));
}

// Null stands both for no page and for a page without script, so callers need a single check.
DynaPage* ScriptOf(Page* page) { return page != nullptr ? page->GetDynaPage() : nullptr; }

}  // namespace

// ---- ~Object, ~Dialog, ~Radio, ~Edit ------------------------------------------------

DynaKillObjectCom::DynaKillObjectCom(const char* name) : m_pObject(dyna_names::Copy(name)) {}
// The name is the command's own, either copied by the constructor or loaded as an owned name, so
// it ends with the command.
DynaKillObjectCom::~DynaKillObjectCom() { DObject::Kill(m_pObject); }

void DynaKillObjectCom::Execute(Page* page, DynaCloneHandler*) {
    if (page != nullptr) page->RemoveObject(NameText(m_pObject));
}

void DynaKillObjectCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    // Passes the command as its own class, so that the template works with this class's Store and
    // version word.
    SerializeName(ar, *this, sm_versionDynaKillObjectCom, m_pObject);
}

DynaKillDialogCom::DynaKillDialogCom(const char* name) : m_pDialog(dyna_names::Copy(name)) {}
DynaKillDialogCom::~DynaKillDialogCom() { DObject::Kill(m_pDialog); }

void DynaKillDialogCom::Execute(Page* page, DynaCloneHandler*) {
    DynaPage* script = ScriptOf(page);
    if (script == nullptr) return;
    // The dialog belongs to the script and is only deactivated here, not deleted; the command can
    // run again later.
    if (DynaDialog* dialog = script->SearchDialog(NameText(m_pDialog))) dialog->Deactivate(page);
}

void DynaKillDialogCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeName(ar, *this, sm_versionDynaKillDialogCom, m_pDialog);
}

DynaKillRadioCom::DynaKillRadioCom(const char* name) : m_pRadio(dyna_names::Copy(name)) {}
DynaKillRadioCom::~DynaKillRadioCom() { DObject::Kill(m_pRadio); }

void DynaKillRadioCom::Execute(Page* page, DynaCloneHandler*) {
    DynaPage* script = ScriptOf(page);
    if (script == nullptr) return;
    // The same lookup as for dialogs, but among the script's radio groups, so a dialog of the same
    // name is not affected.
    if (DynaRadio* radio = script->SearchRadio(NameText(m_pRadio))) radio->Deactivate(page);
}

void DynaKillRadioCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeName(ar, *this, sm_versionDynaKillRadioCom, m_pRadio);
}

DynaKillEditCom::DynaKillEditCom(const char* name) : m_pEdit(dyna_names::Copy(name)) {}
DynaKillEditCom::~DynaKillEditCom() { DObject::Kill(m_pEdit); }

void DynaKillEditCom::Execute(Page* page, DynaCloneHandler*) {
    // Edits are taken away by the page itself, so this works without a page script.
    if (page != nullptr) page->KillEdit(NameText(m_pEdit));
}

void DynaKillEditCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeName(ar, *this, sm_versionDynaKillEditCom, m_pEdit);
}

// ---- ~Bubble, ~Menu ------------------------------------------------------------------

DynaKillBubbleCom::~DynaKillBubbleCom() { SimpString::KillHeld(m_pBubble); }

void DynaKillBubbleCom::Execute(Page* page, DynaCloneHandler* handler) {
    DynaPage* script = ScriptOf(page);
    if (script == nullptr) return;
    // The name is rendered anew on each run, so one command can hide different bubbles depending
    // on the page and the clone handler.
    if (DynaBubble* bubble = script->SearchBubble(SimpString::Char(m_pBubble, page, handler))) {
        bubble->Deactivate(page);
    }
}

void DynaKillBubbleCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeScriptName(ar, sm_versionDynaKillBubbleCom, m_pBubble, kKillBubbleVersion, kKillBubbleOldest, kKillBubblePerObject);
}

DynaKillMenuCom::~DynaKillMenuCom() { SimpString::KillHeld(m_pMenu); }

// Renders without a handler, so the result can differ from the name Execute uses when the text
// depends on the clone.
CString DynaKillMenuCom::GetName(Page* page) const { return SimpString::Char(m_pMenu, page, nullptr); }

void DynaKillMenuCom::Execute(Page* page, DynaCloneHandler* handler) {
    if (page != nullptr) page->MenuOff(SimpString::Char(m_pMenu, page, handler));
}

void DynaKillMenuCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeScriptName(ar, sm_versionDynaKillMenuCom, m_pMenu, kMenuVersion, kMenuOldest, kMenuPerObject);
}

// ---- ~Cancel, blit ---------------------------------------------------------------------

void DynaKillCancel::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaKillCancel, kKillCancelVersion);
        // Written as a short to fix the archived size at 16 bits, whatever size the enum has in
        // memory.
        ar << static_cast<short>(m_nKind);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaKillCancel, kKillCancelPerObject, kKillCancelOldest, kKillCancelVersion);
    // Read through a short for the same reason: the stream must advance by exactly the two bytes
    // that were stored.
    short kind = 0;
    ar >> kind;
    m_nKind = static_cast<DynaSeq::SeqKind>(kind);
}

// The blit command is its object reference alone.
void DynaBlit::Serialize(CArchive&) {}

// A command for the object door gives ~Object("door").
CString DynaKillObjectCom::DumpSource() const { return Quoted("~Object", m_pObject); }

CString DynaKillDialogCom::DumpSource() const { return Quoted("~Dialog", m_pDialog); }

CString DynaKillRadioCom::DumpSource() const { return Quoted("~Radio", m_pRadio); }

CString DynaKillEditCom::DumpSource() const { return Quoted("~Edit", m_pEdit); }

// No quotes are added here, unlike in Quoted; the text from ScriptSource stands between the
// parentheses as it is.
CString DynaKillBubbleCom::DumpSource() const { return "~Bubble(" + ScriptSource(m_pBubble) + ")"; }

CString DynaKillMenuCom::DumpSource() const { return "~Menu(" + ScriptSource(m_pMenu) + ")"; }

CString DynaKillCancel::DumpSource() const {
    // A kind of kMouseIn, which is also the member's default, gives ~Cancel(in).
    return CString("~Cancel(") + (m_nKind == DynaSeq::kMouseIn ? "in" : "unknown kind of sequence") + ")";
}
