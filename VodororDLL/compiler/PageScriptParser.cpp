// The page-script parser's context and the actions of its grammar, which is
// generated from grammars/PageScript.y and grammars/PageScript.l.
#include <cstdio>
#include <utility>

#include "Platform/mfc/Collections.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/compiler/grammars/PageScriptActions.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/scripts/declarations/DynaValue.h"
#include "VodororDLL/widgets/base/WidgetColors.h"

namespace grammar {

// The strings are deleted one by one before the list, because a CObList holds bare pointers and
// its destructor would leave them behind. Null is accepted, for a rule that has no list.
void Release(CObList* names) {
    if (names == nullptr) return;
    while (!names->IsEmpty()) delete names->RemoveHead();
    delete names;
}

// Consumes the name: the new string is built from it before it is deleted, so the caller must not
// touch the name afterwards.
SimpString* Plain(CObString* name) {
    auto* string = new SimpString(*name);
    delete name;
    return string;
}

// The list takes over the name; Release later frees both together.
CObList* NewChoices(CObString* name) {
    auto* names = new CObList;
    names->AddTail(name);
    return names;
}

void AddChoice(CObList* names, CObString* name) { names->AddTail(name); }

// The casts keep the low eight bits of each channel and do not clamp: 256 becomes 0 and -1 becomes
// 255.
long Colour(int32_t red, int32_t green, int32_t blue, int32_t alpha) {
    return RGBA(static_cast<unsigned char>(red), static_cast<unsigned char>(green), static_cast<unsigned char>(blue),
                static_cast<unsigned char>(alpha));
}

}  // namespace grammar

pages::pages() { ParseCon(); }

// Pages handed to a project are not in m_OwnPages, so only those made without one are killed here.
// A duplicate still waiting in m_pDiscard was never added to a page, so it must be killed
// separately.
pages::~pages() {
    if (m_pDiscard != nullptr) DObject::Kill(m_pDiscard);
    for (DynaPage* page : m_OwnPages) DObject::Kill(page);
}

// Only forgets which objects are being filled; nothing is deleted here. The slots, the local
// fallbacks and m_pDiscard are left as they are.
void pages::ParseCon() {
    m_pProject = nullptr;
    m_pPage = nullptr;
    m_pObject = nullptr;
    m_pButton = nullptr;
    m_pText = nullptr;
    m_pSeq = nullptr;
    m_pDialog = nullptr;
    m_pRadio = nullptr;
    m_pEdit = nullptr;
    m_pBubble = nullptr;
    m_pBubbleCom = nullptr;
    m_pGroup = nullptr;
    m_pNameSet = nullptr;
    m_pFormattedText = nullptr;
    m_pScrollList = nullptr;
    m_pColors = nullptr;
    m_pScrollerPics = nullptr;
    m_pMenu = nullptr;
    m_pMenuEntry = nullptr;
    m_pSubmenu = nullptr;
}

void pages::PreParse() {
    m_Slots.clear();
    // Points into m_Slots, so it must be reset whenever the map is cleared.
    m_pCurrentSlot = nullptr;
    m_LocalFallbacks.clear();
}

void pages::PostParse() {
    m_Slots.clear();
    m_pCurrentSlot = nullptr;
    // The set holds addresses only. Left in place, an old one could match a string allocated later
    // at the same address, and Refer would skip that string.
    m_LocalFallbacks.clear();
    // A duplicate that comes last in the script has no following declaration to end it, so it is
    // ended here.
    EndDeclaration();
}

// The project takes the page if there is one; otherwise m_OwnPages keeps it until the destructor.
// Every later New function that adds to the page relies on m_pPage being set here.
void pages::NewPage() {
    auto* page = new DynaPage(nullptr);
    if (m_pProject != nullptr) {
        m_pProject->AddPage(page);
    } else {
        m_OwnPages.emplace_back(page);
    }
    page->SetProject(m_pProject);
    m_pPage = page;
    // Names are compared within one page, so those noted for the previous page must not count
    // against this one.
    ForgetDefinitions();
}

void pages::Declared(const char* keyword, const char* name, const YYLTYPE& location) {
    // Only a compile says so: scripts read while a program runs are its own.
    if (ReferenceCheck::Current() == nullptr || name == nullptr || FileName() == nullptr) return;
    // The declarations of one kind share their names; an edit field and a
    // formatted one are both edit fields.
    const std::string kind = std::string(keyword) == "FORMATTEDEDITTEXT" ? "EDITTEXT" : keyword;
    const int first = DefinedBefore(kind, name, location.first_line);
    if (first == 0) return;
    const std::string both =
        kind + " '" + name + "' is declared twice on this page (first on line " + std::to_string(first) + ")";
    // The later object, button, text or formatted text replaces the earlier;
    // of the others the page would keep one and never show the other.
    if (kind == "OBJECT" || kind == "BUTTON" || kind == "TEXT" || kind == "FORMATTEDTEXT") {
        compiler_reports::Print(At(location.first_line) + "warning: " + both + "; this one replaces it");
    } else {
        yyerror((At(location.first_line) + both + "\n").c_str());
    }
}

void pages::NewObject(const char* name) {
    auto* object = new DynaObject(name);
    // The lookup has to come before AddObject, while the name still leads to the earlier object.
    // Its slots are keyed by address and would otherwise outlive it, to be found again by a new
    // object at the same address.
    const auto found = m_pPage->QueryDynamicObjects()->find(name);
    if (found != m_pPage->QueryDynamicObjects()->end()) OwnerDeleted(found->second);
    m_pPage->AddObject(object);
    m_pObject = object;
}

void pages::NewButton(const char* name) {
    auto* button = new DynaButton_Scripted(name);
    const auto found = m_pPage->QueryDynamicButtons()->find(name);
    if (found != m_pPage->QueryDynamicButtons()->end() && found->second != button) {
        // The page deletes the button this one replaces: the cancel commands
        // that refer to it refer to its successor from now on.
        DynaButton* replaced = found->second;
        // All slots are searched, not just those of the replaced button, because a cancel command
        // in any other owner's sequence may refer to it.
        for (auto& [key, slot] : m_Slots) {
            for (DynaCancel* cancel : slot.cancels)
                if (cancel->GetDynaButton() == replaced) cancel->SetDynaButton(button);
        }
        // Comes after the loop, since it erases the replaced button's own slots and with them
        // their lists of cancel commands.
        OwnerDeleted(replaced);
    }
    m_pPage->AddButton(button);
    m_pButton = button;
}

void pages::NewText(const char* name) {
    auto* text = new DynaText(name);
    m_pPage->AddText(text);
    m_pText = text;
}

void pages::NewDialog(const char* name) {
    m_pDialog = new DynaDialog(name);
    m_pPage->AddDialog(m_pDialog);
}

void pages::NewRadio(const char* name) {
    m_pRadio = new DynaRadio(name);
    m_pPage->AddRadio(m_pRadio);
}

void pages::NewBubble(const char* name) {
    m_pBubble = new DynaBubble(name);
    m_pPage->AddBubble(m_pBubble);
}

void pages::NewGroup(const char* name) {
    m_pGroup = new DynaGroup(name);
    m_pPage->AddGroup(m_pGroup);
}

// The set goes to the button made last, so NewButton must have run before. m_pNameSet then points
// at it for the names that follow.
void pages::NewNameSet(bool grayed) {
    auto* set = new DynaNameSet;
    if (grayed) {
        m_pButton->SetGrayedNameSet(set);
    } else {
        m_pButton->SetPressedNameSet(set);
    }
    m_pNameSet = set;
}

void pages::NewFormattedText(const char* name) {
    auto* text = new DynaFormattedText(name);
    // As in NewObject, the slots of the replaced field are dropped while its address can still be
    // looked up.
    const auto found = m_pPage->QueryDynamicFormattedTextFields()->find(name);
    if (found != m_pPage->QueryDynamicFormattedTextFields()->end()) OwnerDeleted(found->second);
    m_pPage->AddFormattedText(text);
    m_pFormattedText = text;
}

// Edits, menus, menu entries and submenus: the page keeps the first of a
// name.  A later one is filled as its own and deleted when it ends.
void pages::NewEdit(const char* name, bool formatted) {
    auto* edit = new DynaEdit(name);
    // Must run before m_pDiscard can be set again, or the pointer to an earlier duplicate would be
    // overwritten and that object never deleted.
    EndDeclaration();
    if (m_pPage->QueryDynamicEdits()->count(name) != 0) {
        // The page does not know this edit, so the name keeps leading to the first one. m_pEdit
        // still points here, which lets the rest of the declaration be parsed as usual.
        m_pDiscard = edit;
    } else {
        m_pPage->AddEdit(edit);
    }
    if (formatted) edit->SetFormatted();
    m_pEdit = edit;
}

void pages::NewScrollList(const char* name) {
    m_pScrollList = new DynaScrollList(name);
    m_pPage->AddScrollList(m_pScrollList);
}

// 0 selects the normal colours, 1 the pressed ones, and any other value the grayed ones. They go
// to the scroll list made last.
void pages::NewColors(int which) {
    auto* colors = new DynaScrollList::Colors;
    if (which == 0) {
        m_pScrollList->SetNormalColors(colors);
    } else if (which == 1) {
        m_pScrollList->SetPressedColors(colors);
    } else {
        m_pScrollList->SetGrayedColors(colors);
    }
    m_pColors = colors;
}

// 0 selects the top pictures, 1 the tile, and any other value the bottom, again on the scroll list
// made last.
void pages::NewScrollerPics(int which) {
    auto* pictures = new DynaScrollList::ScrollerPics;
    if (which == 0) {
        m_pScrollList->SetScrollerYTopPics(pictures);
    } else if (which == 1) {
        m_pScrollList->SetScrollerYTilePics(pictures);
    } else {
        m_pScrollList->SetScrollerYBottomPics(pictures);
    }
    m_pScrollerPics = pictures;
}

void pages::NewMenu(const char* name) {
    auto* menu = new DynaMenu(name);
    EndDeclaration();
    if (m_pPage->QueryDynamicMenus()->count(name) != 0) {
        m_pDiscard = menu;
    } else {
        m_pPage->AddMenu(menu);
    }
    m_pMenu = menu;
}

void pages::NewMenuEntry(const char* name) {
    auto* entry = new DynaMenuEntry(name);
    EndDeclaration();
    if (m_pPage->QueryDynamicMenuEntries()->count(name) != 0) {
        m_pDiscard = entry;
    } else {
        m_pPage->AddMenuEntry(entry);
    }
    m_pMenuEntry = entry;
}

void pages::NewSubmenu(const char* name) {
    auto* submenu = new DynaSubmenu(name);
    EndDeclaration();
    m_pSubmenu = submenu;
    // A submenu is also the current menu entry, so actions that work through m_pMenuEntry fill it
    // too.
    m_pMenuEntry = submenu;
    // Only submenus are compared: a menu entry of the same name does not make this one a
    // duplicate.
    if (m_pPage->QueryDynamicSubmenus()->count(name) != 0) {
        m_pDiscard = submenu;
    } else {
        m_pPage->AddSubmenu(submenu);
    }
}

void pages::ApplyFontOptions(SimpString* fontName) {
    // Runs from the last option to the first, so where one is repeated the earliest in the vector
    // prevails: with sizes 10 and 12 stored in that order, 12 is set first and 10 then overwrites
    // it.
    for (auto it = m_FontOptions.rbegin(); it != m_FontOptions.rend(); ++it) {
        switch (it->option) {
            case kBold: m_pFormattedText->SetBold(true); break;
            case kItalic: m_pFormattedText->SetItalic(true); break;
            case kUnderline: m_pFormattedText->SetUnderline(true); break;
            case kStrikeout: m_pFormattedText->SetStrikeout(true); break;
            case kSize: m_pFormattedText->SetSize(it->a); break;
            case kColor:
                m_pFormattedText->SetColor(static_cast<BYTE>(it->a), static_cast<BYTE>(it->b), static_cast<BYTE>(it->c));
                break;
        }
    }
    // Emptied so that the next formatted text does not inherit these options.
    m_FontOptions.clear();
    m_pFormattedText->SetFontName(fontName);
}

// Deletes the duplicate that the page did not take, if there is one. Calling it with nothing
// pending is harmless, so each declaration that may leave a duplicate calls it first.
void pages::EndDeclaration() {
    if (m_pDiscard == nullptr) return;
    // The slots go first: they hold pointers to the sequences and cancel commands of the object
    // about to be killed.
    OwnerDeleted(m_pDiscard);
    DObject::Kill(std::exchange(m_pDiscard, nullptr));
}

// Makes the sequence that Append fills from now on. It is only returned, not attached: the caller
// has to pass it to the owner's setter.
DynaSeq* pages::NewSeqFor(const void* owner, const char* slotName) {
    // The setter deletes the sequence it held: so go its cancel commands.
    SeqSlot& slot = m_Slots[{owner, slotName}];
    slot.cancels.clear();
    slot.seq = new DynaSeq;
    m_pSeq = slot.seq;
    // Map entries keep their address while others are added or erased, so this stays valid until
    // the entry itself goes; OwnerDeleted resets it in that case.
    m_pCurrentSlot = &slot;
    return slot.seq;
}

void pages::OwnerDeleted(const void* owner) {
    // Keys are ordered by owner and then by slot name. A default-constructed name sorts before
    // every other, so the search lands on the owner's first slot and the loop runs through its
    // neighbours until the owner changes.
    auto it = m_Slots.lower_bound({owner, std::string()});
    while (it != m_Slots.end() && it->first.first == owner) {
        // Without this NewCancel would write into an erased entry.
        if (&it->second == m_pCurrentSlot) m_pCurrentSlot = nullptr;
        it = m_Slots.erase(it);
    }
}

void pages::NamedSeq(const char* name, bool callback) {
    auto* seq = new DynaNamedSeq(name);
    if (callback) {
        m_pPage->AddCallbackSeq(seq);
    } else {
        m_pPage->AddKeySeq(seq);
    }
    // A named sequence has no button or object as its owner, so its own address serves as the key.
    // Two such sequences therefore get separate slots despite the fixed slot name.
    SeqSlot& slot = m_Slots[{seq, "named"}];
    slot.seq = seq;
    m_pSeq = seq;
    m_pCurrentSlot = &slot;
}

void pages::Append(DynaCom* command) {
    // A null command is dropped, so an action that produced none can still call this.
    if (command != nullptr) m_pSeq->AddCom(command);
}

DynaCom* pages::NewCancel(int kind) {
    auto* cancel = new DynaCancel(static_cast<DynaSeq::SeqKind>(kind));
    cancel->SetDynaButton(m_pButton);
    // Recorded so that NewButton can redirect the command if its button is replaced later. The
    // command is not added to the sequence here; that is left to the caller.
    if (m_pCurrentSlot != nullptr) m_pCurrentSlot->cancels.push_back(cancel);
    return cancel;
}

void pages::NewBubbleCom(SimpString* string, const YYLTYPE& location) {
    auto* command = new DynaBubbleCom(string);
    grammar::Located(command, location);
    m_pSeq->AddCom(command);
    // Unlike a cancel command, this one is already in the sequence; the pointer is kept for
    // AddBubbleLine, which needs it set.
    m_pBubbleCom = command;
}

void pages::AddBubbleLine(SimpString* string, short x, short y) {
    m_pBubbleCom->AddLine(new DynaBubbleComLine(string, x, y));
}

void pages::AddValue(const char* name, long value) {
    m_pPage->AddValue(new DynaValue(name, new Value(static_cast<LONG>(value))));
}

void pages::AddRandomValue(const char* name, long first, long second) {
    m_pPage->AddValue(new DynaValue(name, new RndValue(static_cast<LONG>(first), static_cast<LONG>(second))));
}

// Without a project, or with a name it does not know, the page keeps the cursor it had.
void pages::SetPageCursor(const char* name) {
    DynaCursor* cursor = m_pProject != nullptr ? m_pProject->GetCursor(name) : nullptr;
    if (cursor != nullptr) m_pPage->SetCursor(cursor);
}

namespace {

// The names of the project's fonts, for a hint.
std::vector<std::string> PageScriptFontNames(CObList* list) {
    std::vector<std::string> names;
    if (list == nullptr) return names;
    // GetNext returns the entry at the position and moves the position on, which is why the loop
    // has no step of its own. Fonts without a name are left out.
    for (POSITION at = list->GetHeadPosition(); at != nullptr;) {
        const auto* font = static_cast<Font*>(list->GetNext(at));
        if (font != nullptr && font->GetFontName() != nullptr) names.emplace_back(font->GetFontName());
    }
    return names;
}

}  // namespace

// Owns the name, so it is freed on both ways out. On false the error has been reported and the
// text's font is unchanged.
bool pages::SetTextFont(std::unique_ptr<CObString> name, const YYLTYPE& location) {
    Font* font = m_pProject != nullptr ? m_pProject->SearchFont(*name) : nullptr;
    if (font == nullptr) {
        const std::vector<std::string> fonts =
            m_pProject != nullptr ? PageScriptFontNames(m_pProject->GetFontListPtr()) : std::vector<std::string>();
        const std::string text = At(location.first_line) + "Error: Font " + static_cast<const char*>(*name) +
                                 " not found" + ReferenceCheck::Hint(static_cast<const char*>(*name), fonts) + "\n";
        yyerror(text.c_str());
        return false;
    }
    m_pText->SetFont(font);
    return true;
}

// Works as SetTextFont does, but its message carries no hint.
bool pages::SetTextField(std::unique_ptr<CObString> name, const YYLTYPE& location) {
    TextField* field = m_pProject != nullptr ? m_pProject->SearchTextField(*name) : nullptr;
    if (field == nullptr) {
        const std::string text =
            At(location.first_line) + "Error: TextField " + static_cast<const char*>(*name) + " not found\n";
        yyerror(text.c_str());
        return false;
    }
    m_pText->SetTextfield(field);
    return true;
}

SimpString* pages::Local(CObString* name, const YYLTYPE& location) {
    std::unique_ptr<CObString> owned(name);
    // Noted before the lookup, so the key is recorded whether or not the project knows it.
    Refer(ReferenceCheck::Kind::kStringKey, *name, "LOCAL", location);
    LocString* local = m_pProject != nullptr ? m_pProject->GetLocString(*name) : nullptr;
    if (local != nullptr) return local;
    auto* text = new SimpString(*name);
    // The fallback shows the key itself as plain text. Remembering it keeps the other Refer from
    // taking that key for a real name and recording a second, false reference.
    m_LocalFallbacks.insert(text);
    return text;
}

void pages::Refer(ReferenceCheck::Kind kind, const char* name, const std::string& keyword, const YYLTYPE& location) {
    if (ReferenceCheck::Current() == nullptr || name == nullptr || FileName() == nullptr) return;
    ReferenceCheck::Reference reference;
    reference.kind = kind;
    reference.name = name;
    reference.keyword = keyword;
    reference.file = FileName();
    reference.line = location.first_line;
    // Stored now because NewPage moves m_pPage on before the references are used.
    reference.page = m_pPage;
    m_References.push_back(std::move(reference));
}

void pages::Refer(ReferenceCheck::Kind kind, const SimpString* value, const std::string& keyword,
                  const YYLTYPE& location) {
    // Only plain strings have a text that is fixed while parsing; other kinds are skipped, as are
    // the fallbacks made by Local.
    if (value == nullptr || value->GetStringKind() != SimpString::kPlain || m_LocalFallbacks.count(value) != 0) return;
    // The local copy keeps the characters alive for the call below.
    const CString text = value->Char(nullptr, nullptr);
    Refer(kind, static_cast<const char*>(text), keyword, location);
}

// Builds the keyword text for a reference: "PICTURE", "button" and "ok" give PICTURE of button
// 'ok'. A null name leaves the quotes empty.
std::string pages::Of(const char* keyword, const char* what, const char* name) {
    return std::string(keyword) + " of " + what + " '" + (name != nullptr ? name : "") + "'";
}

// Consumes the label, which is deleted once the string is built. The parameter is optional and is
// handed on to the string.
SimpString* pages::Proc(CObString* label, SimpString* parameter) {
    auto* string = new ProcString(*label, m_pProject);
    delete label;
    if (parameter != nullptr) string->SetParm(parameter);
    return string;
}

SimpString* pages::Choice(CObString* label, SimpString* parameter, CObList* choices) {
    auto* string = new ProcChoiceString(*label, m_pProject);
    delete label;
    if (parameter != nullptr) string->SetParm(parameter);
    string->AddToChoiceList(choices);
    // The names die with the list here, so the string must have taken what it needs from them in
    // the call above.
    grammar::Release(choices);
    return string;
}
