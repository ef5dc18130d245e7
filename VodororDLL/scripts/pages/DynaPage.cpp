/*
 * Holds what one script page declares and answers questions about it at run time and when
 * archived. Declarations live in name maps or object lists that the page owns and deletes, while
 * the super page, project and cursor are links to objects it does not delete. Lookups walk from
 * the page up its super chain and take the nearest match; Start and the base-object queries go the
 * other way, root first. The screen query combines base-object names from the chain into an index
 * that picks a file name. Loading refills the same containers, in an order fixed by the archive's
 * version.
 */
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"

// The schema number 1 given here is not what loading branches on: Serialize tells layouts apart by
// the version word held in sm_versionDynaPage.
IMPLEMENT_SERIAL(DynaPage, DObject, 1)
IMPLEMENT_SERIAL_VERSION(DynaPage);

namespace {

// The version passed on when storing and the upper bound when loading. A new archived field needs
// a higher number here and a matching "version >=" step in Serialize, at the place where storing
// writes it.
constexpr short kDynaPageVersion = 28;
// Archives of version 16 have none of the optional groups that Serialize reads first; they start
// directly with the base-object names.
constexpr short kDynaPageOldest = 16;
// Below every accepted version: the word is read once per archive.
constexpr short kDynaPagePerObject = 12;

const char* SafeText(const char* text) { return text != nullptr ? text : ""; }

// The map key of a declaration's name (null is the empty name).
std::string KeyOf(const char* name) { return SafeText(name); }

// One name for the differing getters, so that the map templates below work for each declaration
// type. DynaSubmenu has no overload of its own and is matched through a base class.
const char* NameOf(const DynaObject* d) { return d->GetObjectName(); }
const char* NameOf(const DynaButton* d) { return d->GetName(); }
const char* NameOf(const DynaText* d) { return d->GetTextName(); }
const char* NameOf(const DynaFormattedText* d) { return d->GetTextName(); }
const char* NameOf(const DynaEdit* d) { return d->GetName(); }
const char* NameOf(const DynaMenu* d) { return d->GetName(); }
const char* NameOf(const DynaMenuEntry* d) { return d->GetName(); }

// Enters the declaration under its name, deleting the one it replaces.
template <typename Declaration>
void EnterReplacing(DynaPage::NameMap<Declaration>& map, Declaration* declaration) {
    if (declaration == nullptr) return;
    // The index operator makes a null slot for a new name, so a first entry and a replacement take
    // the same path.
    Declaration*& slot = map[KeyOf(NameOf(declaration))];
    DObject::Replace(slot, declaration);
}

// Enters the declaration unless its name is taken; a refused one is
// deleted, since nobody else holds it.
template <typename Declaration>
void EnterFirst(DynaPage::NameMap<Declaration>& map, Declaration* declaration) {
    if (declaration == nullptr) return;
    // emplace leaves an existing entry untouched, which is what lets the first declaration of a
    // name win.
    const auto [entry, entered] = map.emplace(KeyOf(NameOf(declaration)), declaration);
    // The pointer comparison covers the same object being entered twice: deleting it then would
    // leave the map with a dangling pointer.
    if (!entered && entry->second != declaration) DObject::Kill(declaration);
}

// A null name finds nothing, although a declaration with a null name is entered under the empty
// name; only a search for "" reaches that one. find is used rather than the index operator, so a
// failed search adds no entry.
template <typename Declaration>
Declaration* FindKey(DynaPage::NameMap<Declaration>& map, const char* name) {
    if (name == nullptr) return nullptr;
    const auto found = map.find(name);
    return found != map.end() ? found->second : nullptr;
}

// Lists may hold several declarations of one name; the one added first is found. The cast is
// unchecked, so a list must hold only elements of the type it is searched for.
template <typename Declaration>
Declaration* FindDeclaration(CObList& list, const char* name) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        auto* declaration = static_cast<Declaration*>(list.GetNext(pos));
        if (declaration != nullptr && declaration->IsNamed(name)) return declaration;
    }
    return nullptr;
}

// Each slot is cleared before its object is deleted, so the map never shows a pointer to a deleted
// declaration. The entries themselves stay, with null values.
template <typename Declaration>
void KillDeclarations(DynaPage::NameMap<Declaration>& map) {
    for (auto& entry : map) DObject::Kill(std::exchange(entry.second, nullptr));
}

// GetNext moves the position on before the element is deleted. Unlike the map version, this leaves
// the deleted pointers in the list, so the caller has to empty it before anything reads it again.
void KillDeclarations(CObList& list) {
    for (POSITION pos = list.GetHeadPosition(); pos != nullptr;) {
        DObject::Kill(static_cast<DObject*>(list.GetNext(pos)));
    }
}

// Reads a run into a map: the first element of a name stays, a later one of
// the same name is deleted.
template <typename Declaration>
void LoadRun(CArchive& ar, DynaPage::NameMap<Declaration>& map, const CRuntimeClass* elementClass) {
    // A null object ends the run, so no count is read. Stopping early or late would shift every
    // field that follows in the archive.
    while (auto* declaration = static_cast<Declaration*>(ar.ReadOwnedObject(elementClass))) {
        EnterFirst(map, declaration);
    }
}

// Lists keep duplicates, in archive order; that order decides which one FindDeclaration returns.
void LoadRun(CArchive& ar, CObList& list, const CRuntimeClass* elementClass) {
    while (CObject* element = ar.ReadOwnedObject(elementClass)) list.AddTail(element);
}

// A fatal fault of the page's screen selection: the message on the debug
// monitor, then in a message box, then CNotSupportedException.
[[noreturn]] void FailScreenSelection(const char* function, const char* what) {
    QVDebugMonitor("VodororDLL_Dynapage", "%s - %s", function, what);
    // The box text also names the class, for example "DynaPage::QueryBaseObjectsAndFilename -
    // can't handle ProcString's!".
    const CString text = CString("DynaPage::") + function + " - " + what;
    VuzMessageBox(text, 0, 0);
    AfxThrowNotSupportedException();
}

}  // namespace

// ---- Construction and naming -----------------------------------------------------

DynaPage::DynaPage(const char* name) {
    if (name != nullptr) m_strName = name;
}

// Deletes the owned declarations, sequences and strings. The super page, the project and the
// cursor are left alone, since other objects own them. A new owning member must be added here as
// well as to Serialize.
DynaPage::~DynaPage() {
    for (POSITION pos = m_BaseObjects.GetHeadPosition(); pos != nullptr;) {
        SimpString::KillHeld(static_cast<SimpString*>(m_BaseObjects.GetNext(pos)));
    }
    KillDeclarations(m_Objects);
    KillDeclarations(m_Buttons);
    KillDeclarations(m_Texts);
    KillDeclarations(m_FormattedTexts);
    KillDeclarations(m_Values);
    KillDeclarations(m_Dialogs);
    KillDeclarations(m_CallbackSeqs);
    KillDeclarations(m_KeySeqs);
    KillDeclarations(m_Radios);
    KillDeclarations(m_Edits);
    KillDeclarations(m_Bubbles);
    KillDeclarations(m_Groups);
    KillDeclarations(m_ScrollLists);
    KillDeclarations(m_Menus);
    KillDeclarations(m_MenuEntries);
    KillDeclarations(m_Submenus);
    // The loop takes the addresses of the members, so that each one is nulled before its sequence
    // is deleted. A sequence member missing from this list would leak.
    for (DynaSeq** slot :
         {&m_pInitSeq, &m_pPostInitSeq, &m_pReinitSeq, &m_pFocusSeq, &m_pNoFocusSeq, &m_pClickSeq, &m_pRClickSeq,
          &m_pCancelClickSeq, &m_pCancelRClickSeq, &m_pDoubleClickSeq, &m_pRDoubleClickSeq, &m_pKeySeq}) {
        DObject::Kill(std::exchange(*slot, nullptr));
    }
    // SimpString objects are released through KillHeld, as the base-object names above are, and
    // not through Kill.
    SimpString::KillHeld(std::exchange(m_pWYAFileName, nullptr));
    SimpString::KillHeld(std::exchange(m_pContexthelp, nullptr));
#ifndef VODOROR_PLAYER
    DObject::Kill(std::exchange(m_pFilename, nullptr));
    DObject::Kill(std::exchange(m_pSuperPageName, nullptr));
#endif
    // CObList does not delete its elements, so until here these lists still hold the pointers
    // killed above. The maps need no such step, because their values are already null.
    m_BaseObjects.RemoveAll();
    m_Values.RemoveAll();
    m_Dialogs.RemoveAll();
    m_CallbackSeqs.RemoveAll();
    m_KeySeqs.RemoveAll();
    m_Radios.RemoveAll();
    m_Bubbles.RemoveAll();
    m_Groups.RemoveAll();
    m_ScrollLists.RemoveAll();
}

void DynaPage::SetName(const char* name) { m_strName = SafeText(name); }

// Case-sensitive. Null matches no page, not even one whose name is empty.
int DynaPage::IsNamed(const char* name) const { return name != nullptr && std::strcmp(m_strName, name) == 0; }

void DynaPage::SetClassName(const char* name) { m_strClassName = SafeText(name); }

// A page without a class name takes the one of its nearest super page that has one. The result
// points into that page's string, so it is good only while that page lives and its class name is
// unchanged.
const char* DynaPage::GetClassNameA() {
    for (DynaPage* page : Chain()) {
        if (!page->m_strClassName.IsEmpty()) return page->m_strClassName;
    }
    return "";
}

void DynaPage::AddComponent(const char* name) { m_strComponent = SafeText(name); }

// Outside the player build the link may be known only by name, and is looked up in the project on
// first use. A page that is found is remembered; a failed lookup is tried again on the next call,
// so the super page may be added to the project later.
DynaPage* DynaPage::GetSuperPage() {
#ifndef VODOROR_PLAYER
    if (m_pSuperPage == nullptr && m_pSuperPageName != nullptr && m_pProject != nullptr) {
        m_pSuperPage = m_pProject->GetPage(*m_pSuperPageName);
    }
#endif
    return m_pSuperPage;
}

// The page itself comes first and the root last. The walk stops at the first page already listed,
// so a chain that loops yields each page once: A over B over A gives A, B.
std::vector<DynaPage*> DynaPage::Chain() {
    std::vector<DynaPage*> chain;
    for (DynaPage* page = this; page != nullptr; page = page->GetSuperPage()) {
        if (std::find(chain.begin(), chain.end(), page) != chain.end()) break;
        chain.push_back(page);
    }
    return chain;
}

// Returns the first non-null answer of `find`, asking the page itself before its super pages, so a
// page's own declaration hides one of the same name further up. Unlike Chain(), it builds no
// vector for a lookup.
template <typename Result, typename Find>
Result* DynaPage::SearchChain(Find find) {
    // A chain that comes back to a page it passed (a page named as its own
    // super page, directly or further up) would never end: Brent's cycle
    // test stops the walk once it meets the marked page again.
    DynaPage* mark = this;
    // The mark moves after 1, 2, 4 and so on steps, so it ends up inside any loop with enough
    // steps to go round it. For this, P, Q, P: the first step marks P, the step to Q is no match,
    // and the next one meets P and ends the search with each page asked once.
    size_t power = 1;
    size_t steps = 0;
    for (DynaPage* page = this; page != nullptr;) {
        if (Result* found = find(*page)) return found;
        page = page->GetSuperPage();
        // Tested before the mark can move; otherwise a page that is its own super page would be
        // marked again and again without the loop being noticed.
        if (page == mark) return nullptr;
        if (++steps == power) {
            mark = page;
            power *= 2;
            steps = 0;
        }
    }
    return nullptr;
}

// ---- Plain values ----------------------------------------------------------------

void DynaPage::SetSize(short width, short height) {
    m_nXSize = width;
    m_nYSize = height;
}

void DynaPage::SetColRGB(unsigned char red, unsigned char green, unsigned char blue) {
    m_nRed = red;
    m_nGreen = green;
    m_nBlue = blue;
}

// The page takes over the string, and the one held before is replaced; the destructor releases the
// last one.
void DynaPage::SetWYAFileName(SimpString* name) { DObject::Replace(m_pWYAFileName, name); }

void DynaPage::SetContexthelp(SimpString* help) { DObject::Replace(m_pContexthelp, help); }

CString DynaPage::GetContexthelp(Page* page) const { return SimpString::Char(m_pContexthelp, page, nullptr); }

void DynaPage::Replace(DynaSeq*& slot, DynaSeq* seq) { DObject::Replace(slot, seq); }

// Named sequences are only appended: a repeated name is neither refused nor replaced.
void DynaPage::AddCallbackSeq(DynaNamedSeq* seq) { m_CallbackSeqs.AddTail(seq); }

void DynaPage::AddKeySeq(DynaNamedSeq* seq) { m_KeySeqs.AddTail(seq); }

// ---- Declarations ----------------------------------------------------------------

void DynaPage::AddObject(DynaObject* object) { EnterReplacing(m_Objects, object); }
// For objects, buttons, texts and formatted texts the last declaration of a name wins. Pointers to
// the earlier one are dead after the call.
void DynaPage::AddButton(DynaButton* button) { EnterReplacing(m_Buttons, button); }
void DynaPage::AddText(DynaText* text) { EnterReplacing(m_Texts, text); }
void DynaPage::AddFormattedText(DynaFormattedText* text) { EnterReplacing(m_FormattedTexts, text); }
// For edits, menus, menu entries and submenus the first declaration of a name wins. A second edit
// "a" is deleted inside the call, so the caller must not use its pointer afterwards.
void DynaPage::AddEdit(DynaEdit* edit) { EnterFirst(m_Edits, edit); }
void DynaPage::AddMenu(DynaMenu* menu) { EnterFirst(m_Menus, menu); }
void DynaPage::AddMenuEntry(DynaMenuEntry* entry) { EnterFirst(m_MenuEntries, entry); }
void DynaPage::AddSubmenu(DynaSubmenu* submenu) { EnterFirst(m_Submenus, submenu); }
// From here on declarations go into lists that keep duplicates in the order added. The page still
// takes ownership and deletes them in its destructor.
void DynaPage::AddValue(DynaValue* value) { m_Values.AddTail(value); }
void DynaPage::AddDialog(DynaDialog* dialog) { m_Dialogs.AddTail(dialog); }
void DynaPage::AddRadio(DynaRadio* radio) { m_Radios.AddTail(radio); }
void DynaPage::AddBubble(DynaBubble* bubble) { m_Bubbles.AddTail(bubble); }
void DynaPage::AddGroup(DynaGroup* group) { m_Groups.AddTail(group); }
void DynaPage::AddScrollList(DynaScrollList* list) { m_ScrollLists.AddTail(list); }
void DynaPage::AddBaseObject(SimpString* name) { m_BaseObjects.AddTail(name); }

// ---- Lookups ---------------------------------------------------------------------

DynaObject* DynaPage::SearchObject(const char* name) {
    // The lambda looks at one page's map and SearchChain supplies the pages; the searches below
    // differ only in the container they ask.
    return SearchChain<DynaObject>([name](DynaPage& page) { return FindKey(page.m_Objects, name); });
}
DynaButton* DynaPage::SearchButton(const char* name) {
    return SearchChain<DynaButton>([name](DynaPage& page) { return FindKey(page.m_Buttons, name); });
}
DynaText* DynaPage::SearchText(const char* name) {
    return SearchChain<DynaText>([name](DynaPage& page) { return FindKey(page.m_Texts, name); });
}
DynaFormattedText* DynaPage::SearchFormattedText(const char* name) {
    return SearchChain<DynaFormattedText>([name](DynaPage& page) { return FindKey(page.m_FormattedTexts, name); });
}
DynaEdit* DynaPage::SearchEdit(const char* name) {
    return SearchChain<DynaEdit>([name](DynaPage& page) { return FindKey(page.m_Edits, name); });
}
DynaMenu* DynaPage::SearchMenu(const char* name) {
    return SearchChain<DynaMenu>([name](DynaPage& page) { return FindKey(page.m_Menus, name); });
}
DynaMenuEntry* DynaPage::SearchMenuEntry(const char* name) {
    return SearchChain<DynaMenuEntry>([name](DynaPage& page) { return FindKey(page.m_MenuEntries, name); });
}
DynaSubmenu* DynaPage::SearchSubmenu(const char* name) {
    return SearchChain<DynaSubmenu>([name](DynaPage& page) { return FindKey(page.m_Submenus, name); });
}
DynaDialog* DynaPage::SearchDialog(const char* name) {
    // Dialogs, radios, bubbles, groups and scroll lists are kept in lists, so each page is
    // searched from the head, comparing names with IsNamed.
    return SearchChain<DynaDialog>([name](DynaPage& page) { return FindDeclaration<DynaDialog>(page.m_Dialogs, name); });
}
DynaRadio* DynaPage::SearchRadio(const char* name) {
    return SearchChain<DynaRadio>([name](DynaPage& page) { return FindDeclaration<DynaRadio>(page.m_Radios, name); });
}
DynaBubble* DynaPage::SearchBubble(const char* name) {
    return SearchChain<DynaBubble>([name](DynaPage& page) { return FindDeclaration<DynaBubble>(page.m_Bubbles, name); });
}
DynaGroup* DynaPage::SearchGroup(const char* name) {
    return SearchChain<DynaGroup>([name](DynaPage& page) { return FindDeclaration<DynaGroup>(page.m_Groups, name); });
}
DynaScrollList* DynaPage::SearchScrollList(const char* name) {
    return SearchChain<DynaScrollList>(
        [name](DynaPage& page) { return FindDeclaration<DynaScrollList>(page.m_ScrollLists, name); });
}

// ---- Running ---------------------------------------------------------------------

void DynaPage::Start(Page* page) {
    // The root of the super chain starts first.
    const std::vector<DynaPage*> chain = Chain();
    // For a page A over B over root C the order is C, B, A, so values a page sets come after those
    // of the pages it builds on. Within one page the values are set before its texts start. A text
    // hidden by one of the same name nearer to A is started too.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        DynaPage* script = *it;
        for (POSITION pos = script->m_Values.GetHeadPosition(); pos != nullptr;) {
            static_cast<DynaValue*>(script->m_Values.GetNext(pos))->SetValues(page);
        }
        for (auto& entry : script->m_Texts) entry.second->Start(page);
    }
}

// Appends the names of the whole chain, root first, without clearing `names`. The strings still
// belong to their pages, so the vector must not outlive them.
void DynaPage::QueryBaseObjects(std::vector<SimpString*>& names) {
    const std::vector<DynaPage*> chain = Chain();
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        for (POSITION pos = (*it)->m_BaseObjects.GetHeadPosition(); pos != nullptr;) {
            names.push_back(static_cast<SimpString*>((*it)->m_BaseObjects.GetNext(pos)));
        }
    }
}

// Adds the page's base objects to `objects` and sets `screenFile` to the screen that fits the
// current choices and language. Names are gathered first, then the index is computed, then objects
// are looked up, and the file is picked last. A ProcString therefore throws before anything is
// added, whereas a wrong number of file names throws after the objects were.
void DynaPage::QueryBaseObjectsAndFilename(CObList& objects, CString& screenFile, Page* page) {
    static constexpr const char* kFunction = "QueryBaseObjectsAndFilename";

    // The nearest page of the chain with base-object names of its own.
    DynaPage* source = this;
    {
        const std::vector<DynaPage*> chain = Chain();
        for (DynaPage* script : chain) {
            // Set before the test, so when no page has names of its own, the last page of the
            // chain remains as source.
            source = script;
            if (!script->m_BaseObjects.IsEmpty()) break;
        }
    }
    std::vector<SimpString*> names;
    // Names from further up go in front of the source's own. This order also fixes which choice is
    // the lowest digit of the index. The comparison keeps a page that is its own super page from
    // listing its names twice.
    if (DynaPage* super = source->GetSuperPage(); super != nullptr && super != source) super->QueryBaseObjects(names);
    for (POSITION pos = source->m_BaseObjects.GetHeadPosition(); pos != nullptr;) {
        names.push_back(static_cast<SimpString*>(source->m_BaseObjects.GetNext(pos)));
    }
    // Without base objects there is no screen, even if the source has a file name; `objects` is
    // left as it was.
    if (names.empty()) {
        screenFile = "";
        return;
    }

    // The screen's index: a mixed-radix number whose lowest digit is the
    // first choice counted.  A choice id counts once, and so does the
    // language.
    int index = 0;
    // The weight of the next digit, and in the end the number of possible screens. A choice
    // standing at 2 of 3, followed by a language at 1 of 2, gives index 2 + 1 * 3 = 5 and factor 3
    // * 2 = 6. The file names must be laid out to match, with the first choice varying fastest.
    int factor = 1;
    bool languageSeen = false;
    bool choiceSeen = false;
    std::vector<CString> choiceIds;
    for (SimpString* name : names) {
        switch (name->GetStringKind()) {
            case SimpString::kProc: FailScreenSelection(kFunction, "can't handle ProcString's!");
            case SimpString::kProcChoice: {
                auto* choice = static_cast<ProcChoiceString*>(name);
                const CString id = choice->GetChoiceID();
                // Several names may hang on the same choice and then always change together.
                // Counting it again would multiply the number of screens by combinations that
                // cannot occur. The break leaves only the switch, and the next name follows.
                if (std::find(choiceIds.begin(), choiceIds.end(), id) != choiceIds.end()) break;
                choiceIds.push_back(id);
                index += choice->GetActualChoice(page) * factor;
                factor *= choice->GetNumberOfChoices();
                choiceSeen = true;
                break;
            }
            case SimpString::kLoc:
                if (!languageSeen) {
                    index += name->GetActualChoice(page) * factor;
                    factor *= name->GetNumberOfChoices();
                }
                languageSeen = true;
                break;
            // Other kinds of names do not vary in a way that selects a screen, so they add no
            // digit.
            default: break;
        }
    }

    for (SimpString* name : names) {
        // Each name is resolved for the running page, so a choice or localized name gives its
        // current object. Names the project does not know are skipped without a report.
        BaseObject* object = m_pProject != nullptr ? m_pProject->GetBaseObject(name->Char(page, nullptr)) : nullptr;
        if (object != nullptr) objects.AddTail(object);
    }

    // The file name comes from the page that supplied the names, not from the nearest page that
    // has one. The kind -1 stands for no file name and fails both kind checks below.
    SimpString* file = source->m_pWYAFileName;
    const int kind = file != nullptr ? file->GetStringKind() : -1;
    if (choiceSeen) {
        // The list must have exactly one file name per combination: with the factor 6 above, six
        // entries indexed 0 to 5. A different count would make the index pick a wrong screen or
        // run past the list.
        if (kind != SimpString::kProcChoice || file->GetNumberOfChoices() != factor) {
            FailScreenSelection(kFunction, "number of possible Filenames incorrect!");
        }
        screenFile = static_cast<ProcChoiceString*>(file)->GetChoice(index, nullptr);
    } else if (languageSeen) {
        // With the language as the only variable the string chooses its own text, so the index
        // computed above is not used and the counts are not compared.
        if (kind != SimpString::kLoc) FailScreenSelection(kFunction, "number of possible Filenames incorrect!");
        screenFile = file->Char(page, nullptr);
    } else {
        screenFile = SimpString::Char(file, page, nullptr);
    }
}

// ---- Archive ---------------------------------------------------------------------

void DynaPage::Serialize(CArchive& ar) {
    // Storing is handed to StoreArchived, and the rest of this method only loads. The two must
    // agree on the order of fields, since the archive carries no field names.
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaPage, kDynaPageVersion, *this);
        return;
    }

    const short version =
        SerialInit::LoadVersion(ar, sm_versionDynaPage, kDynaPagePerObject, kDynaPageOldest, kDynaPageVersion);
    // Optional groups come newest first, ahead of the fields common to all versions. A version 20
    // archive thus begins with the cancel-click sequence, then colour mode, groups and
    // double-click sequence. Members whose group is absent keep the value they had before loading.
    if (version >= 28) {
        LoadRun(ar, m_Menus, RUNTIME_CLASS(DynaMenu));
        LoadRun(ar, m_MenuEntries, RUNTIME_CLASS(DynaMenuEntry));
        LoadRun(ar, m_Submenus, RUNTIME_CLASS(DynaSubmenu));
    }
    if (version >= 27) m_bIgnoreKeyboard = ar.Read<BYTE>() != 0;
    if (version >= 26) LoadRun(ar, m_ScrollLists, RUNTIME_CLASS(DynaScrollList));
    if (version >= 25) SetContexthelp(SimpString::LoadHeld(ar));
    if (version >= 24) LoadRun(ar, m_FormattedTexts, RUNTIME_CLASS(DynaFormattedText));
    if (version >= 23) {
        SetNoFocusSequence(DynaSeq::ReadOwned(ar));
        SetFocusSequence(DynaSeq::ReadOwned(ar));
    }
    if (version >= 22) {
        SetRClickSequence(DynaSeq::ReadOwned(ar));
        SetCancelRClickSequence(DynaSeq::ReadOwned(ar));
        SetRDoubleClickSequence(DynaSeq::ReadOwned(ar));
    }
    if (version >= 21) ar >> static_cast<CString&>(m_strComponent);
    if (version >= 20) SetCancelClickSequence(DynaSeq::ReadOwned(ar));
    if (version >= 19) {
        // Read as an unsigned word but taken as a signed short, so a stored 0xFFFF becomes mode -1
        // and not 65535.
        WORD mode = 0;
        ar >> mode;
        m_ColorMode = static_cast<ColorMode>(static_cast<short>(mode));
    }
    if (version >= 18) LoadRun(ar, m_Groups, RUNTIME_CLASS(DynaGroup));
    if (version >= 17) SetDoubleClickSequence(DynaSeq::ReadOwned(ar));

    while (SimpString* name = SimpString::LoadHeld(ar)) m_BaseObjects.AddTail(name);
    SetWYAFileName(SimpString::LoadHeld(ar));
    ar >> m_nXSize >> m_nYSize;
    m_nRed = ar.Read<BYTE>();
    m_nGreen = ar.Read<BYTE>();
    m_nBlue = ar.Read<BYTE>();
    SetPostInitSequence(DynaSeq::ReadOwned(ar));
    LoadRun(ar, m_Bubbles, RUNTIME_CLASS(DynaBubble));
    // Another page of the archive, which the project's page list owns.
    m_pSuperPage = static_cast<DynaPage*>(ar.ReadReferenceObject(RUNTIME_CLASS(DynaPage)));
    LoadRun(ar, m_Edits, RUNTIME_CLASS(DynaEdit));
    LoadRun(ar, m_Radios, RUNTIME_CLASS(DynaRadio));
#ifndef VODOROR_PLAYER
    // The name is read only when MemSaved() is false; reading it in the other case would swallow
    // the data of the next field. A name held before is deleted once the new one has been read.
    if (!MemSaved()) DObject::Kill(std::exchange(m_pSuperPageName, CObString::ReadOwned(ar)));
#endif
    m_nKeySet = ar.Read<BYTE>();
    SetClickSequence(DynaSeq::ReadOwned(ar));
    SetKeySequence(DynaSeq::ReadOwned(ar));
    LoadRun(ar, m_KeySeqs, RUNTIME_CLASS(DynaNamedSeq));
    LoadRun(ar, m_CallbackSeqs, RUNTIME_CLASS(DynaNamedSeq));
    SetInitSequence(DynaSeq::ReadOwned(ar));
    SetReinitSequence(DynaSeq::ReadOwned(ar));
    LoadRun(ar, m_Dialogs, RUNTIME_CLASS(DynaDialog));
    ar >> m_strClassName;
    ar >> m_pProject;
#ifndef VODOROR_PLAYER
    // Present under the same condition as the super page's name above, so the two reads must be
    // changed together.
    if (!MemSaved()) DObject::Kill(std::exchange(m_pFilename, CObString::ReadOwned(ar)));
#endif
    ar >> m_strName;
    // One of the project's cursor sets, which its cursor list owns.
    m_pCursor = static_cast<DynaCursor*>(ar.ReadReferenceObject(RUNTIME_CLASS(DynaCursor)));
    // Loading keeps the first object, button or text of a name, while AddObject, AddButton and
    // AddText keep the last.
    LoadRun(ar, m_Objects, RUNTIME_CLASS(DynaObject));
    LoadRun(ar, m_Buttons, RUNTIME_CLASS(DynaButton));
    LoadRun(ar, m_Texts, RUNTIME_CLASS(DynaText));
    LoadRun(ar, m_Values, RUNTIME_CLASS(DynaValue));
}
