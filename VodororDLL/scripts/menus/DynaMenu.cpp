// Menu, menu-entry and submenu declarations: their fields and archives, and
// the Menu(name) command.  Opening a menu is in DynaMenuOpen.cpp.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"

#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/declarations/DynaNameList.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

// Holds the strings, function names and click sequences of declared menus and moves them between
// memory and an archive. Setters and loading both go through Replace, so a value set twice or
// loaded over an earlier one does not pile up. Menus and submenus keep heap-allocated Entry lines
// that refer to their declarations by name only; the names are looked up when the menu opens.
// Reading is strictly sequential, so the order of reads in a Serialize is the record format and
// has to match the order of writing.
IMPLEMENT_SERIAL_VERSION(DynaMenu);
IMPLEMENT_SERIAL_VERSION(DynaMenuEntry);
IMPLEMENT_SERIAL_VERSION(DynaSubmenu);
IMPLEMENT_SERIAL_VERSION(DynaMenuCom);
IMPLEMENT_SERIAL(DynaMenu, DObject, 1)
IMPLEMENT_SERIAL(DynaMenuEntry, DObject, 1)
IMPLEMENT_SERIAL(DynaSubmenu, DynaMenuEntry, 1)
IMPLEMENT_SERIAL(DynaMenuCom, DynaCom, 1)

namespace {

// Every class here is at version 1 and reads no other.
constexpr short kMenuClassVersion = 1;
constexpr short kMenuClassPerObject = 0;

// Exact, case-sensitive comparison. A declaration without a name matches nothing, not even "",
// although GetName answers "" for it.
int HasName(const CObString* name, const char* wanted) {
    return name != nullptr && wanted != nullptr && std::strcmp(*name, wanted) == 0;
}

// The list holds plain pointers, so clearing it alone would leak the entries. Clearing after the
// deletes leaves an empty list that can be filled again or killed a second time.
void KillMenuEntries(DynaMenu::EntryList& entries) {
    for (DynaMenu::Entry* entry : entries) delete entry;
    entries.clear();
}

// Four single bytes, with the has-colour flag first; StoreColor writes them in the same order.
DynaMenuEntry::Color LoadColor(CArchive& ar) {
    DynaMenuEntry::Color color;
    ar >> color.flag >> color.red >> color.green >> color.blue;
    return color;
}

// Flags take one byte in the archive, and any value but 0 reads as true.
bool LoadFlag(CArchive& ar) {
    BYTE flag = 0;
    ar >> flag;
    return flag != 0;
}

// A negative count can only come from a damaged or misread archive and ends the load with an
// archive exception. Zero is valid and gives an empty list.
int32_t LoadMenuCount(CArchive& ar) {
    int32_t count = 0;
    ar >> count;
    if (count < 0) AfxThrowArchiveException(CArchiveException::generic);
    return count;
}

// An entry list; `withTest` for a menu's, whose plain entries carry their
// current-test function and parameter.
void LoadEntries(CArchive& ar, DynaMenu::EntryList& entries, bool withTest) {
    // Loading replaces the list; without this a second load would append to the entries already
    // there.
    KillMenuEntries(entries);
    for (int32_t count = LoadMenuCount(ar); count > 0; --count) {
        auto* entry = new DynaMenu::Entry;
        // The entry joins the list before its fields are read. If a read throws, the list already
        // owns it and the owner's destructor frees it.
        entries.push_back(entry);
        ar >> entry->kind;
        // How much follows depends on the kind. A separator is its kind alone, a submenu adds a
        // name, and a plain entry adds a name and the current flag. Reading one field too many or
        // too few here would shift everything after it in the archive.
        if (entry->kind == DynaMenu::Entry::kSeparator) continue;
        entry->name = SimpString::LoadHeld(ar);
        if (entry->kind != DynaMenu::Entry::kEntry) continue;
        entry->current = LoadFlag(ar);
        // Submenu lists end a plain entry after the flag. For a menu, a plain entry goes on with
        // the function and the parameter.
        if (!withTest) continue;
        entry->function = StringPool::LoadOwnedName(ar);
        entry->parameter = SimpString::LoadHeld(ar);
    }
}

}  // namespace

// ---- DynaMenu::Entry ---------------------------------------------------------------

DynaMenu::Entry::Entry(SimpString* name_, bool current_) : kind(kEntry), name(name_), current(current_) {}

// The function name is copied, so the caller keeps its own text, while the two script strings
// change owner. The current flag stays false, which leaves the decision to the function's answer.
DynaMenu::Entry::Entry(SimpString* name_, const char* function_, SimpString* parameter_)
    : kind(kEntry), name(name_), function(dyna_names::Copy(function_)), parameter(parameter_) {}

// A lone name means a submenu; a plain entry needs the flag or the function as well.
DynaMenu::Entry::Entry(SimpString* name_) : kind(kSubmenu), name(name_) {}

// The member initialisers already describe a separator: kSeparator and no strings. LoadEntries
// also starts from this state and overwrites the kind.
DynaMenu::Entry::Entry() = default;

// The entry owns all three strings, which is why copying it is deleted: two copies would free the
// same strings.
DynaMenu::Entry::~Entry() {
    SimpString::KillHeld(name);
    DObject::Kill(function);
    SimpString::KillHeld(parameter);
}

// ---- DynaMenu ----------------------------------------------------------------------

DynaMenu::DynaMenu(const char* name) : m_pName(dyna_names::Copy(name)) {}

// Everything the declaration took over ends here: the name, the 18 picture names, the context
// help, the current entry's name and the entry lines.
DynaMenu::~DynaMenu() {
    DObject::Kill(m_pName);
    for (auto& part : m_pPics) {
        for (SimpString*& pic : part) Replace(pic, nullptr);
    }
    Replace(m_pContexthelp, nullptr);
    Replace(m_pCurrentEntry, nullptr);
    KillEntries();
}

const char* DynaMenu::GetName() const { return dyna_names::Text(m_pName); }
int DynaMenu::IsNamed(const char* name) const { return HasName(m_pName, name); }

// Writes all three positions of the part. A caller that gives one name passes null for the other
// two, so middle and right names from an earlier call are dropped. The part is used as an index
// unchecked and must be 0 to 5.
void DynaMenu::SetPics(int part, SimpString* first, SimpString* second, SimpString* third) {
    Replace(m_pPics[part][0], first);
    Replace(m_pPics[part][1], second);
    Replace(m_pPics[part][2], third);
}

void DynaMenu::SetTopPics(SimpString* a, SimpString* b, SimpString* c) { SetPics(kTop, a, b, c); }
void DynaMenu::SetCenterInactPics(SimpString* a, SimpString* b, SimpString* c) { SetPics(kCenterInact, a, b, c); }
void DynaMenu::SetCenterActPics(SimpString* a, SimpString* b, SimpString* c) { SetPics(kCenterAct, a, b, c); }
void DynaMenu::SetCenterFocusPics(SimpString* a, SimpString* b, SimpString* c) { SetPics(kCenterFocus, a, b, c); }
void DynaMenu::SetBottomPics(SimpString* a, SimpString* b, SimpString* c) { SetPics(kBottom, a, b, c); }
void DynaMenu::SetSeparatorPics(SimpString* a, SimpString* b, SimpString* c) { SetPics(kSeparator, a, b, c); }

void DynaMenu::SetPosition(int x, int y) {
    m_nPosX = x;
    m_nPosY = y;
}

void DynaMenu::SetContexthelp(SimpString* help) { Replace(m_pContexthelp, help); }
void DynaMenu::SetCurrentEntry(SimpString* name) { Replace(m_pCurrentEntry, name); }

// Entries are appended, and their order in the list is the order in which Activate adds the lines.
void DynaMenu::AddEntry(SimpString* name, bool current) { m_Entries.push_back(new Entry(name, current)); }
void DynaMenu::AddEntry(SimpString* name, const char* function, SimpString* parameter) {
    m_Entries.push_back(new Entry(name, function, parameter));
}
void DynaMenu::AddSeparator() { m_Entries.push_back(new Entry); }
void DynaMenu::AddSubmenu(SimpString* name) { m_Entries.push_back(new Entry(name)); }

void DynaMenu::KillEntries() { KillMenuEntries(m_Entries); }

void DynaMenu::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // Storing is handed over whole; the code below runs only when loading.
        StoreArchived(ar, sm_versionDynaMenu, kMenuClassVersion, *this);
        return;
    }
    // Lowest and highest accepted version are the same constant, so only version 1 gets past this
    // point.
    SerialInit::LoadVersion(ar, sm_versionDynaMenu, kMenuClassPerObject, kMenuClassVersion, kMenuClassVersion);
    for (auto& part : m_pPics) {
        // Reads part by part in the order of the Part enum, three names each. Renumbering the enum
        // would put the names of existing archives into the wrong parts.
        for (SimpString*& pic : part) Replace(pic, SimpString::LoadHeld(ar));
    }
    ar >> m_nPosX >> m_nPosY;
    Replace(m_pName, StringPool::LoadOwnedName(ar));
    Replace(m_pCurrentEntry, SimpString::LoadHeld(ar));
    ar >> m_sZOrder >> m_nCloseDelay;
    Replace(m_pContexthelp, SimpString::LoadHeld(ar));
    // A menu's plain entries carry the test function and parameter, hence true; DynaSubmenu passes
    // false.
    LoadEntries(ar, m_Entries, true);
}

// ---- DynaMenuEntry -------------------------------------------------------------------

DynaMenuEntry::DynaMenuEntry(const char* name) : m_pName(dyna_names::Copy(name)) {}

// Frees the click sequence too: it belongs to the declaration, and an open menu's receiver only
// points back to this entry.
DynaMenuEntry::~DynaMenuEntry() {
    DObject::Kill(m_pName);
    Replace(m_pButtonName, nullptr);
    Replace(m_pText, nullptr);
    Replace(m_pFont, nullptr);
    Replace(m_pIcon, nullptr);
    DObject::Kill(m_pClickSeq);
    DObject::Kill(m_pIconSwitchFunc);
    Replace(m_pIconSwitchParm, nullptr);
    DObject::Kill(m_pEnabledFunc);
    Replace(m_pEnabledParm, nullptr);
}

const char* DynaMenuEntry::GetName() const { return dyna_names::Text(m_pName); }
int DynaMenuEntry::IsNamed(const char* name) const { return HasName(m_pName, name); }

void DynaMenuEntry::SetButtonName(SimpString* name) { Replace(m_pButtonName, name); }
void DynaMenuEntry::SetText(SimpString* text) { Replace(m_pText, text); }
void DynaMenuEntry::SetFont(SimpString* font) { Replace(m_pFont, font); }
void DynaMenuEntry::SetIcon(SimpString* icon) { Replace(m_pIcon, icon); }

// Setting a colour also sets its flag to 1, which tells a chosen black from no colour at all. For
// red 255 the bytes are 1, 255, 0, 0, and AsInt gives 1 + 255 * 256 = 65281; an unset colour gives
// 0.
void DynaMenuEntry::SetColor(unsigned char red, unsigned char green, unsigned char blue) {
    m_Color = Color{1, red, green, blue};
}

void DynaMenuEntry::SetDisabColor(unsigned char red, unsigned char green, unsigned char blue) {
    m_DisabColor = Color{1, red, green, blue};
}

void DynaMenuEntry::SetTextOffset(int x, int y) {
    m_nTextX = x;
    m_nTextY = y;
}

void DynaMenuEntry::SetIconOffset(int x, int y) {
    m_nIconX = x;
    m_nIconY = y;
}

// Copies the function name but takes the parameter over.
void DynaMenuEntry::SetIconSwitch(const char* function, SimpString* parameter) {
    Replace(m_pIconSwitchFunc, dyna_names::Copy(function));
    Replace(m_pIconSwitchParm, parameter);
}

// Once a function is set, its answer decides in Activate and the plain m_bEnabled flag is not
// used. Calling the bool overload afterwards does not remove the function.
void DynaMenuEntry::SetEnabled(const char* function, SimpString* parameter) {
    Replace(m_pEnabledFunc, dyna_names::Copy(function));
    Replace(m_pEnabledParm, parameter);
}

// Takes the sequence over and frees the one held before.
void DynaMenuEntry::SetClickSeq(DynaSeq* seq) { Replace(m_pClickSeq, seq); }

void DynaMenuEntry::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaMenuEntry, kMenuClassVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaMenuEntry, kMenuClassPerObject, kMenuClassVersion, kMenuClassVersion);
    // The click sequence comes first in the record, ahead of the name, so the entry cannot be
    // identified before its sequence has been read.
    SetClickSeq(DynaSeq::ReadOwned(ar));
    Replace(m_pName, StringPool::LoadOwnedName(ar));
    Replace(m_pIconSwitchFunc, StringPool::LoadOwnedName(ar));
    Replace(m_pIconSwitchParm, SimpString::LoadHeld(ar));
    Replace(m_pEnabledFunc, StringPool::LoadOwnedName(ar));
    Replace(m_pEnabledParm, SimpString::LoadHeld(ar));
    Replace(m_pButtonName, SimpString::LoadHeld(ar));
    Replace(m_pText, SimpString::LoadHeld(ar));
    Replace(m_pFont, SimpString::LoadHeld(ar));
    m_Color = LoadColor(ar);
    m_DisabColor = LoadColor(ar);
    ar >> m_nTextX >> m_nTextY >> m_nMaxlen;
    Replace(m_pIcon, SimpString::LoadHeld(ar));
    ar >> m_nIconX >> m_nIconY;
    // The two flags are separate bytes, in this order, between the icon offset and the right
    // space.
    m_bIconSwitch = LoadFlag(ar);
    m_bEnabled = LoadFlag(ar);
    ar >> m_nRightspace;
}

// ---- DynaSubmenu -----------------------------------------------------------------------

DynaSubmenu::DynaSubmenu(const char* name) : DynaMenuEntry(name) {}

// Frees only what a submenu adds; the base destructor then frees the texts, functions and click
// sequence.
DynaSubmenu::~DynaSubmenu() {
    Replace(m_pArrow, nullptr);
    Replace(m_pContexthelp, nullptr);
    KillMenuEntries(m_Entries);
}

void DynaSubmenu::SetArrow(SimpString* arrow) { Replace(m_pArrow, arrow); }
void DynaSubmenu::SetContexthelp(SimpString* help) { Replace(m_pContexthelp, help); }

// Clearing the flag matters as much as clearing y: it keeps y out of the archive and is passed on
// to the popup with the arrow.
void DynaSubmenu::SetArrowOffset(int x) {
    m_nArrowX = x;
    m_nArrowY = 0;
    m_bHasArrowY = false;
}

// A y of 0 still counts as given: offsets (4, 0) set the flag, while the single value 4 does not.
void DynaSubmenu::SetArrowOffset(int x, int y) {
    m_nArrowX = x;
    m_nArrowY = y;
    m_bHasArrowY = true;
}

// Submenu entries have no variant with a test function, so their records can leave out function
// and parameter without losing anything.
void DynaSubmenu::AddEntry(SimpString* name, bool current) { m_Entries.push_back(new DynaMenu::Entry(name, current)); }
void DynaSubmenu::AddSeparator() { m_Entries.push_back(new DynaMenu::Entry); }
void DynaSubmenu::AddSubmenu(SimpString* name) { m_Entries.push_back(new DynaMenu::Entry(name)); }

void DynaSubmenu::Serialize(CArchive& ar) {
    // Runs for both directions before anything else, because the entry record precedes the
    // submenu's own part in the archive.
    DynaMenuEntry::Serialize(ar);
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaSubmenu, kMenuClassVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaSubmenu, kMenuClassPerObject, kMenuClassVersion, kMenuClassVersion);
    Replace(m_pContexthelp, SimpString::LoadHeld(ar));
    Replace(m_pArrow, SimpString::LoadHeld(ar));
    ar >> m_nArrowX;
    m_bHasArrowY = LoadFlag(ar);
    // A record without the flag holds no y, so y is reset here rather than keeping the value from
    // before the load.
    m_nArrowY = 0;
    if (m_bHasArrowY) ar >> m_nArrowY;
    LoadEntries(ar, m_Entries, false);
}

// ---- Menu(name) ---------------------------------------------------------------------------

DynaMenuCom::~DynaMenuCom() { SimpString::KillHeld(m_pName); }

// Renders without a clone handler, whereas Execute passes its own; a name that depends on the
// handler can come out differently.
CString DynaMenuCom::GetName(Page* page) const { return SimpString::Char(m_pName, page, nullptr); }

// Without a page the command does nothing. The name is rendered at each run, so one command can
// open different menus.
void DynaMenuCom::Execute(Page* page, DynaCloneHandler* handler) {
    if (page != nullptr) page->MenuOn(SimpString::Char(m_pName, page, handler), nullptr);
}

void DynaMenuCom::Serialize(CArchive& ar) {
    DynaCom::Serialize(ar);
    if (ar.IsStoring()) {
        // The base part has already been through its own Serialize at this point; a build that
        // does not store adds no version and no name.
        if (!kStoresArchives) return;
        SerialInit::StoreVersion(ar, sm_versionDynaMenuCom, kMenuClassVersion);
        ar.WriteObject(m_pName);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaMenuCom, kMenuClassPerObject, kMenuClassVersion, kMenuClassVersion);
    // Frees the earlier name, so the command can be loaded over one that already has a name.
    Replace(m_pName, SimpString::LoadHeld(ar));
}

CString DynaMenuCom::DumpSource() const { return "Menu(" + ScriptSource(m_pName) + ")"; }
