/*
 * Tracks the text fields active on a page and decides which one has the keyboard. Each page keeps
 * its list of declaration and field pairs and its own remembered field, while the top page's state
 * holds the current field shared by the pages below it. Activation sets the page's own members
 * first and then calls TakeKeyboard, which copies them to the top page unless another page is
 * active. Kill clears both levels where they name the field; DropFocus clears only the top one.
 * Text and SetText use the page's stored texts when no field is running.
 */
#include "VodororDLL/runtime/pages/PageEdits.h"

#include <algorithm>
#include <cstring>

#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"

namespace {

// The empty text Text answers for an unknown field; SetText given this very
// string always selects.
const char kPageEditsNoText[] = "";

// Both the "%s" of the trace line and strcmp need a real string, so null becomes empty.
const char* PageEditsName(const char* text) { return text != nullptr ? text : ""; }

// Blocks SetText from running again inside the callbacks it causes.
bool s_bPageEditsSettingText = false;

// Text's answer for a running field or a field that shows a formatted text:
// the text is made on request, so the last one asked for is kept here for
// the pointer handed out (pages run on one thread).
CString s_PageEditsHandedOutText;

// The edit declaration of that name, else the scroll-list declaration.
DynaEditBase* PageEditsDeclaration(DynaPage* script, const char* name) {
    // An edit hides a scroll list of the same name. Null means that neither exists or the page has
    // no script.
    if (script == nullptr) return nullptr;
    if (DynaEdit* declaration = script->SearchEdit(name)) return declaration;
    return script->SearchScrollList(name);
}

}  // namespace

// The caller must have set m_pDynaEdit and m_pTextEdit already, since these are what the top page
// receives. False means another page is active and the field was only remembered.
bool PageEdits::TakeKeyboard(TextEdit* edit, bool reactivate) {
    Page* active = m_pPage->GetActivePage();
    if (active != nullptr && active != m_pPage) {
        // Remembered as the page's field, but the keyboard stays where it is.
        edit->SetInactive();
        return false;
    }
    PageEditState& topEdits = m_pPage->GetTopPage()->GetEditState();
    // The previous holder, possibly another page's field, is switched off before it is
    // overwritten. The same field is skipped so that it does not go off and on again.
    if (topEdits.m_pCurTextEdit != nullptr && topEdits.m_pCurTextEdit != edit) topEdits.m_pCurTextEdit->SetInactive();
    topEdits.m_pCurDynaEdit = m_pDynaEdit;
    topEdits.m_pCurTextEdit = m_pTextEdit;
    topEdits.m_bEditFocus = true;
    // Activate asks for this only for a field already in the list. ActivateByName does not need
    // it: it has already called SetActive or has just had the field made.
    if (reactivate) edit->SetActive();
    // The focus sequence runs only when no page was active, so moving between fields of the active
    // page does not repeat it. The page is made active first, so the sequence already finds it so.
    if (m_pPage->GetActivePage() == nullptr) {
        m_pPage->SetActivePageQuietly(m_pPage);
        m_pPage->RunFocusSequence();
    }
    return true;
}

TextEdit* PageEdits::ActivateByName(const char* name) {
    DynaEditBase* declaration = PageEditsDeclaration(m_pPage->GetDynaPage(), name);
    if (declaration == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Edit %s not found!", PageEditsName(name));
        return nullptr;
    }
    // The search goes by declaration, so activating a name again reuses its running field instead
    // of making a second one.
    const auto entry = std::find_if(m_EditFields.begin(), m_EditFields.end(),
                                    [declaration](const auto& pair) { return pair.first == declaration; });
    TextEdit* edit = nullptr;
    if (entry != m_EditFields.end()) {
        edit = entry->second;
        m_pTextEdit = edit;
        edit->SetActive();
    } else {
        edit = declaration->Activate(m_pPage);
        // Nothing has been changed yet at this point, so a failed activation leaves the earlier
        // remembered field in place.
        if (edit == nullptr) return nullptr;
        m_pTextEdit = edit;
        m_EditFields.emplace_back(declaration, edit);
    }
    m_pDynaEdit = declaration;
    m_bEditFocus = true;
    // The result is not needed: the field is returned even when another page keeps the keyboard.
    TakeKeyboard(edit, false);
    return edit;
}

void PageEdits::Activate(TextEdit* edit) {
    const auto entry = std::find_if(m_EditFields.begin(), m_EditFields.end(),
                                    [edit](const auto& pair) { return pair.second == edit; });
    const bool known = entry != m_EditFields.end();
    if (known) {
        m_pDynaEdit = entry->first;
    } else {
        // A field given directly has no declaration, so the lookups by name cannot find it; it is
        // reached only by its pointer.
        m_EditFields.emplace_back(nullptr, edit);
        m_pDynaEdit = nullptr;
    }
    m_pTextEdit = edit;
    m_bEditFocus = true;
    TakeKeyboard(edit, known);
}

TextEdit* PageEdits::FindByName(const char* name) const {
    DynaEditBase* declaration = PageEditsDeclaration(m_pPage->GetDynaPage(), name);
    if (declaration == nullptr) return nullptr;
    for (const auto& [entryDeclaration, edit] : m_EditFields) {
        if (entryDeclaration == declaration) return edit;
    }
    return nullptr;
}

void PageEdits::KillByName(const char* name) {
    DynaEditBase* declaration = PageEditsDeclaration(m_pPage->GetDynaPage(), name);
    if (declaration == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Edit %s not found!", PageEditsName(name));
        return;
    }
    for (const auto& [entryDeclaration, edit] : m_EditFields) {
        if (entryDeclaration == declaration) {
            Kill(edit);
            // The loop must end here because Kill has erased the entry it stands on.
            return;
        }
    }
}

// All references in the list, the page and the top page go before the field itself ends, so
// callbacks from its end do not find it there. A field that is not in this page's list is left
// alone.
void PageEdits::Kill(TextEdit* edit) {
    const auto entry = std::find_if(m_EditFields.begin(), m_EditFields.end(),
                                    [edit](const auto& pair) { return pair.second == edit; });
    if (entry == m_EditFields.end()) return;
    // Copied out because the erase invalidates the entry.
    DynaEditBase* declaration = entry->first;
    m_EditFields.erase(entry);
    // The null test matters for fields given directly. If A and B both have no declaration and B
    // is remembered, m_pDynaEdit is null too; without the test, killing A would match null with
    // null and forget B.
    if (edit == m_pTextEdit || (declaration != nullptr && declaration == m_pDynaEdit)) {
        m_pDynaEdit = nullptr;
        m_pTextEdit = nullptr;
        m_bEditFocus = false;
    }
    Page* top = m_pPage->GetTopPage();
    if (top->GetEditState().m_pCurTextEdit == edit) top->GetEditState().ClearCurrent();
    top->ForgetSavedEdit(edit);
    // The field ends as its kind ends: a widget that its collection owns
    // stays with its collection.
    edit->Kill();
}

// The page's own remembered field stays. The active page is cleared before its no-focus sequence
// runs, so that sequence already finds no page active.
void PageEdits::DropFocus() {
    PageEditState& topEdits = m_pPage->GetTopPage()->GetEditState();
    if (topEdits.m_pCurTextEdit != nullptr) topEdits.m_pCurTextEdit->SetInactive();
    topEdits.ClearCurrent();
    if (Page* active = m_pPage->GetActivePage()) {
        m_pPage->SetActivePageQuietly(nullptr);
        active->RunNoFocusSequence();
    }
}

// Only edits are searched here, not scroll lists. A pointer into the shared string holds its text
// until the next call that fills it, so a caller comparing two fields must copy the first answer.
const char* PageEdits::Text(const char* name) {
    DynaPage* script = m_pPage->GetDynaPage();
    DynaEdit* declaration = script != nullptr ? script->SearchEdit(name) : nullptr;
    if (declaration == nullptr) return kPageEditsNoText;
    for (const auto& [entryDeclaration, edit] : m_EditFields) {
        if (entryDeclaration == declaration) {
            s_PageEditsHandedOutText = edit->GetText();
            return s_PageEditsHandedOutText;
        }
    }
    // The text the field shows, answered from where it lives: a formatted
    // text's own text (kept for the caller), else the page's text value.
    const CString textName = declaration->GetTextName(m_pPage);
    if (FormattedTextPicture* picture = m_pPage->FindFormattedText(textName)) {
        s_PageEditsHandedOutText = picture->GetText();
        return s_PageEditsHandedOutText;
    }
    const CString* value = m_pPage->FindTextValue(textName);
    return value == nullptr ? kPageEditsNoText : static_cast<const char*>(*value);
}

void PageEdits::SetText(const char* name, const char* text) {
    DynaEditBase* declaration = PageEditsDeclaration(m_pPage->GetDynaPage(), name);
    // The flag is shared by all pages, so a SetText made from inside another one is dropped, even
    // for a different field or page.
    if (declaration == nullptr || s_bPageEditsSettingText) return;
    s_bPageEditsSettingText = true;
    TextEdit* edit = nullptr;
    for (const auto& [entryDeclaration, entryEdit] : m_EditFields) {
        if (entryDeclaration == declaration) edit = entryEdit;
    }
    if (edit != nullptr) {
        // Decided before the field changes. For a field showing "abc", setting "abc" again gives
        // false and "abd" gives true. The exact pointer Text returns for an unknown field gives
        // true even if the field is already empty, because addresses are compared first.
        const bool selectAll = !(text != kPageEditsNoText && std::strcmp(edit->GetText(), PageEditsName(text)) == 0);
        // Must be read before ActivateByName, which makes this field the remembered one.
        const bool wasPageEdit = m_pTextEdit == edit;
        edit->SetText(text);
        edit->SetActive();
        ActivateByName(name);
        // A field the user is already in keeps its caret and selection; only one newly entered on
        // the active page with changed text is selected whole.
        if (m_pPage->GetActivePage() == m_pPage && !wasPageEdit && selectAll) edit->SelectAll(true);
    } else {
        // The text is stored under its name first, so it is already in place when ActivateByName
        // makes the field.
        m_pPage->Text(declaration->GetTextName(m_pPage), text);
        ActivateByName(name);
    }
    // Every path after the flag is set must reach this line; a return in between would make all
    // later SetText calls do nothing.
    s_bPageEditsSettingText = false;
}
