// Button, ~Button, DisableButtons, EnableButtons, Disable and Enable: their
// effect, script text and archive.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"

#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"

// Carries out the button commands of a page script by handing them to the page; with a null page
// they do nothing. Names held as script strings are rendered at each Execute, so the text can
// depend on the page and the clone handler, while ~Button keeps fixed text. Each Serialize handles
// the DynaCom part first and then the class's own static version word. The commands for all
// buttons share one helper for what follows the base part, and Disable and Enable share another.
IMPLEMENT_SERIAL_VERSION(DynaButtonCom);
IMPLEMENT_SERIAL_VERSION(DynaKillButtonCom);
IMPLEMENT_SERIAL_VERSION(DynaDisableButtons);
IMPLEMENT_SERIAL_VERSION(DynaEnableButtons);
IMPLEMENT_SERIAL_VERSION(DynaDisableButton);
IMPLEMENT_SERIAL_VERSION(DynaEnableButton);
IMPLEMENT_SERIAL(DynaButtonCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaKillButtonCom, DynaCom, 1)
IMPLEMENT_SERIAL(DynaDisableButtons, DynaCom, 1)
IMPLEMENT_SERIAL(DynaEnableButtons, DynaCom, 1)
IMPLEMENT_SERIAL(DynaDisableButton, DynaCom, 1)
IMPLEMENT_SERIAL(DynaEnableButton, DynaCom, 1)

namespace {

constexpr short kButtonVersion = 3;
constexpr short kButtonPerObject = 2;
// The version whose name is a CObString object.
constexpr short kButtonNameObject = 1;
constexpr short kKillButtonVersion = 3;
constexpr short kKillButtonOldest = 2;
constexpr short kKillButtonPerObject = 2;
constexpr short kAllButtonsVersion = 2;
constexpr short kAllButtonsOldest = 1;
constexpr short kAllButtonsPerObject = 1;
constexpr short kOneButtonVersion = 1;
constexpr short kOneButtonOldest = 1;
// With 0 as the limit and 1 as the sole accepted version, no accepted archive repeats the word
// before every command.
constexpr short kOneButtonPerObject = 0;

// The version word and a script string, for a class whose versions all hold
// just that.
void SerializeOneButtonName(CArchive& ar, short& word, SimpString*& name) {
    if (ar.IsStoring()) {
        // A build that does not store archives leaves here with nothing written, instead of
        // falling through to the loading code below.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, word, kOneButtonVersion);
        ar.WriteObject(name);
        return;
    }
    SerialInit::LoadVersion(ar, word, kOneButtonPerObject, kOneButtonOldest, kOneButtonVersion);
    // The name parameter refers to the caller's member, so the loaded string takes the old one's
    // place there. The version word comes first in the stream and has to be read before it.
    DObject::Replace(name, SimpString::LoadHeld(ar));
}

// The version word is all these classes keep after the base part. It still has to be consumed
// where present, or the next read would start on it.
void SerializeNoFields(CArchive& ar, short& word) {
    if (ar.IsStoring()) {
        if (kStoresArchives) SerialInit::StoreVersion(ar, word, kAllButtonsVersion);
        return;
    }
    SerialInit::LoadVersion(ar, word, kAllButtonsPerObject, kAllButtonsOldest, kAllButtonsVersion);
}

}  // namespace

// ---- DynaButtonCom ----------------------------------------------------------------

DynaButtonCom::~DynaButtonCom() { SimpString::KillHeld(m_pButton); }

// Passes no clone handler, so for a sequence that runs with one this text can differ from the name
// Execute uses.
CString DynaButtonCom::GetName(Page* page) const { return SimpString::Char(m_pButton, page, nullptr); }

void DynaButtonCom::Execute(Page* page, DynaCloneHandler* handler) {
    if (page != nullptr) page->Button(SimpString::Char(m_pButton, page, handler));
}

void DynaButtonCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaButtonCom, kButtonVersion);
        ar.WriteObject(m_pButton);
        return;
    }
    // Versions 1 and 3 exist; 2 was never written.
    const short version = SerialInit::ReadVersion(ar, sm_versionDynaButtonCom, kButtonPerObject);
    // A range check from 1 to 3 would let 2 through, so the two accepted versions are tested one
    // by one. Anything else throws before a field is read and leaves the current name in place.
    if (version != kButtonNameObject && version != kButtonVersion) AfxThrowNotSupportedException();
    if (version == kButtonVersion) {
        Replace(m_pButton, SimpString::LoadHeld(ar));
        return;
    }
    // Only version 1 gets here. Its plain text is wrapped in a new script string, so the rest of
    // the class deals with one kind of name.
    CObString* name = CObString::ReadOwned(ar);
    Replace(m_pButton, name != nullptr ? new SimpString(*name) : nullptr);
    // The temporary object is deleted only after the script string has been built from its text.
    DObject::Kill(name);
}

// ---- DynaKillButtonCom ------------------------------------------------------------

DynaKillButtonCom::DynaKillButtonCom(const char* name) {
    if (name != nullptr) m_pButton = new CObString(name);
}

DynaKillButtonCom::~DynaKillButtonCom() { DObject::Kill(m_pButton); }

void DynaKillButtonCom::Execute(Page* page, DynaCloneHandler*) {
    // The name is plain text with nothing to render, so the clone handler has no influence on
    // which button is removed.
    if (page != nullptr) page->RemoveButton(NameText(m_pButton));
}

void DynaKillButtonCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaKillButtonCom, kKillButtonVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaKillButtonCom, kKillButtonPerObject, kKillButtonOldest,
                            kKillButtonVersion);
    // The argument is evaluated first: the new name is loaded, then swapped in, and only then is
    // the old one deleted, so the member never points to a deleted object.
    DObject::Kill(std::exchange(m_pButton, StringPool::LoadOwnedName(ar)));
}

// ---- DynaDisableButtons, DynaEnableButtons -------------------------------------------

void DynaDisableButtons::Execute(Page* page, DynaCloneHandler*) {
    if (page != nullptr) page->DisableAllButtons();
}

void DynaDisableButtons::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    // Each class passes its own static word, so the version read for one class is not taken for
    // the other's.
    SerializeNoFields(ar, sm_versionDynaDisableButtons);
}

void DynaEnableButtons::Execute(Page* page, DynaCloneHandler*) {
    if (page != nullptr) page->EnableAllButtons();
}

void DynaEnableButtons::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeNoFields(ar, sm_versionDynaEnableButtons);
}

// ---- DynaDisableButton, DynaEnableButton ---------------------------------------------

DynaDisableButton::~DynaDisableButton() { SimpString::KillHeld(m_pButton); }

void DynaDisableButton::Execute(Page* page, DynaCloneHandler* handler) {
    if (page != nullptr) page->DisableButton(SimpString::Char(m_pButton, page, handler));
}

void DynaDisableButton::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeOneButtonName(ar, sm_versionDynaDisableButton, m_pButton);
}

DynaEnableButton::~DynaEnableButton() { SimpString::KillHeld(m_pButton); }

void DynaEnableButton::Execute(Page* page, DynaCloneHandler* handler) {
    if (page != nullptr) page->EnableButton(SimpString::Char(m_pButton, page, handler));
}

void DynaEnableButton::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    SerializeOneButtonName(ar, sm_versionDynaEnableButton, m_pButton);
}

// ScriptSource brings its own quotes for a null string, so a command without a name gives
// Button("").
CString DynaButtonCom::DumpSource() const { return "Button(" + ScriptSource(m_pButton) + ")"; }

// Here the quotes are added by hand because the name is bare text: Ok becomes ~Button("Ok"). The
// leading CString is needed, since two character pointers cannot be joined with +.
CString DynaKillButtonCom::DumpSource() const { return CString("~Button(\"") + NameText(m_pButton) + "\")"; }

CString DynaDisableButton::DumpSource() const { return "Disable(" + ScriptSource(m_pButton) + ")"; }

CString DynaEnableButton::DumpSource() const { return "Enable(" + ScriptSource(m_pButton) + ")"; }
