#include "VodororDLL/runtime/pages/PageKeys.h"

// The page's keys, characters and wheel: which page takes them, the context
// help key, Escape during a drag, the edit field with the keyboard, the page
// components, the named key sequences and the buttons' click keys.
#include <cstring>
#include <vector>

#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/keyboard/Keyboard.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/ScriptChain.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/interpreter/DynaNamedSeq.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/widgets/help/ContextHelpManager.h"

namespace {

constexpr UINT kF1 = 112;
constexpr UINT kEscape = 27;

// A page shown through a hidden child-page button takes no keys.
bool HiddenChild(Page* page) {
    OnButton* button = page->GetMotherPage() != nullptr ? page->GetMyOnButton() : nullptr;
    return button != nullptr && button->GetState() == OnButton::Hidden;
}

// The named key sequence of the script (then of its super pages) that the
// key matches: a two-character name by its first character against the key
// code, any other name by its first character against the virtual key.
DynaSeq* MatchingKeySequence(DynaPage* script, UINT vk, int keyCode) {
    for (DynaPage* page : page_scripts::ScriptChain(script)) {
        CObList* list = page->QueryDynamicKeySequences();
        for (POSITION position = list->GetHeadPosition(); position != nullptr;) {
            auto* sequence = static_cast<DynaNamedSeq*>(list->GetNext(position));
            const char* name = sequence->GetName();
            if (name == nullptr || name[0] == '\0') continue;
            if (std::strlen(name) == 2) {
                // Codes compare as bytes (the code is a byte of the key set).
                if (static_cast<unsigned char>(name[0]) == static_cast<unsigned char>(keyCode)) return sequence;
            } else {
                QVDebugMonitor("VodororDLL_Page_Key", "%d pressed", static_cast<int>(vk));
                if (name[0] == static_cast<char>(vk)) return sequence;
            }
        }
    }
    return nullptr;
}

}  // namespace

// ---- Keys ------------------------------------------------------------------------

void PageKeys::KeyDown(UINT vk, LPARAM lParam, bool& handled) {
    Page* page = m_pPage;
    if (HiddenChild(page)) return;
    // Keys go to the page with the input focus, or to the top page when no
    // page has it or that page's script leaves the keyboard alone.
    Page* top = page->GetTopPage();
    Page* active = top->m_input.m_pActivePage;
    const bool activeIgnores =
        active != nullptr && active->m_pDynaPage != nullptr && active->m_pDynaPage->GetIgnoreKeyboard();
    if (page != active && !(page == top && (active == nullptr || activeIgnores))) return;

    if (vk == kF1 && page->m_pDynaPage != nullptr) {
        const CString topic = page->m_pDynaPage->GetContexthelp(page);
        ContextHelpManager::ContextHelp(topic);
        handled = true;
        return;
    }

    if (vk == kEscape) {
        // A cancelled drag takes the mouse back to where the drag began, so
        // the button ends where it started.
        PageInput& input = page->m_input;
        OnButton* button = input.m_pLPressedButton;
        if (button != nullptr && button->IsDragging()) {
            const short mouseX = input.m_nMouseX;
            const short mouseY = input.m_nMouseY;
            if (OnButton::DragData* drag = button->GetDragData()) {
                input.m_nMouseX = static_cast<short>(drag->m_nStartX);
                input.m_nMouseY = static_cast<short>(drag->m_nStartY);
            }
            const bool cancelled = button->CancelDrag();
            input.m_nMouseX = mouseX;
            input.m_nMouseY = mouseY;
            if (cancelled && input.m_pLPressedButton == button) input.m_pLPressedButton = nullptr;
        }
        // The top page's drag (a child page's button dragged on its mother)
        // is cancelled too; a held button that is not dragging keeps its
        // press (a cancelled drag also clicks).
        OnButton* topButton = top->m_input.m_pLPressedButton;
        if (topButton != nullptr && topButton->IsDragging()) {
            if (OnButton::DragData* drag = topButton->GetDragData()) {
                drag->m_nStartX = top->m_input.m_nMouseX;
                drag->m_nStartY = top->m_input.m_nMouseY;
            }
            if (topButton->CancelDrag() && top->m_input.m_pLPressedButton == topButton)
                top->m_input.m_pLPressedButton = nullptr;
        }
    }

    if (page->m_pDynaPage != nullptr && page->m_pDynaPage->GetIgnoreKeyboard()) return;

    page->COMEventKey(vk);

    if (!handled && top->m_edits.m_bEditFocus && top->m_edits.m_pCurTextEdit != nullptr) {
        TextEdit* edit = top->m_edits.m_pCurTextEdit;
        const int result = edit->DispatchKeyboardMessage(WM_KEYDOWN, vk, lParam, handled);
        if (handled) {
            AfterEditInput(result, edit, page);
            return;
        }
    }

    if (m_bHasKeySequence) {
        const unsigned char code = Keyboard::KeyDown(vk, lParam);
        // A page class may take the key sequences over.
        page->DynaKeyDown(vk, lParam, handled, code);
    }
    if (!handled) Click(vk, handled);
    if (!handled) RClick(vk, handled);
}

void PageKeys::RunKeySequence(UINT vk, int keyCode, bool& handled) {
    Page* page = m_pPage;
    if (DynaSeq* sequence = MatchingKeySequence(page->m_pDynaPage, vk, keyCode)) {
        handled = true;
        sequence->Execute(page, nullptr, DynaSeq::kPage);
        return;
    }
    if (DynaSeq* sequence = page->GetKeySequence(page->m_pDynaPage)) {
        handled = true;
        sequence->Execute(page, nullptr, DynaSeq::kPage);
    }
}

void PageKeys::KeyUp(UINT vk, LPARAM lParam) { Keyboard::KeyUp(vk, lParam); }

void PageKeys::Char(WPARAM ch, LPARAM lParam, bool& handled) {
    if (handled) return;
    Page* page = m_pPage;
    if (Page* mother = page->m_pMotherPage) {
        if (mother->m_hWnd != nullptr) SendMessageA(mother->m_hWnd, WM_CHAR, ch, lParam);
        handled = true;
        return;
    }
    if (!page->m_edits.m_bEditFocus || page->m_edits.m_pCurTextEdit == nullptr) return;
    TextEdit* edit = page->m_edits.m_pCurTextEdit;
    const int result = edit->DispatchKeyboardMessage(WM_CHAR, static_cast<unsigned>(ch), lParam, handled);
    if (handled) AfterEditInput(result, edit, edit->GetPage() != nullptr ? edit->GetPage() : page);
}

void PageKeys::MouseWheel(WPARAM wParam, LPARAM lParam, bool& handled) {
    Page* page = m_pPage;
    if (HiddenChild(page)) return;
    // The wheel goes to the page with the input focus, or to the top page
    // when none has it or that page has no script (a scripted active page
    // takes it itself: the edit field scrolls once).
    Page* top = page->GetTopPage();
    Page* active = top->m_input.m_pActivePage;
    if (page != active && !(page == top && (active == nullptr || active->m_pDynaPage == nullptr))) return;
    if (handled || !top->m_edits.m_bEditFocus || top->m_edits.m_pCurTextEdit == nullptr) return;
    TextEdit* edit = top->m_edits.m_pCurTextEdit;
    const int result = edit->DispatchMouseWheelMessage(wParam, lParam, handled);
    if (handled) AfterEditInput(result, edit, page);
}

void PageKeys::AfterEditInput(int result, TextEdit* edit, Page* textPage) {
    Page* page = m_pPage;
    DynaEditBase* declaration = page->GetTopPage()->m_edits.m_pCurDynaEdit;
    if (declaration == nullptr) return;
    if (!declaration->IsFormatted()) {
        // The page text the field edits; an emptied field removes the name.
        const CString name = declaration->GetTextName(edit->GetPage());
        textPage->SetTextText(name, edit->GetText());
    }
    if (result == 0) {
        if (DynaSeq* enter = declaration->GetEnterSeq()) enter->Execute(page, nullptr, DynaSeq::kPage);
    }
}

// ---- Click keys --------------------------------------------------------------------

namespace {

void ForgetKeysOf(CMapStringToPtr& keys, const DynaButton* declaration) {
    std::vector<CString> gone;
    for (POSITION position = keys.GetStartPosition(); position != nullptr;) {
        CString key;
        void* button = nullptr;
        keys.GetNextAssoc(position, key, button);
        if (button == declaration) gone.push_back(key);
    }
    for (const CString& key : gone) keys.RemoveKey(key);
}

// Runs the click (right-click) sequence of the declaration bound to the key.
void ClickByKey(const CMapStringToPtr& keys, UINT vk, Page* page, DynaSeq* (DynaButton::*sequenceOf)() const,
                bool& handled) {
    const char key[2] = {static_cast<char>(vk), '\0'};
    void* found = nullptr;
    if (!keys.Lookup(key, found) || found == nullptr) return;
    auto* button = static_cast<DynaButton*>(found);
    if (DynaSeq* click = (button->*sequenceOf)()) click->Execute(page, button->GetCloneHandler(), DynaSeq::kPage);
    handled = true;
}

}  // namespace

void PageKeys::BindClick(const char* key, DynaButton* button) { m_ClickKeys.SetAt(key != nullptr ? key : "", button); }

void PageKeys::BindRClick(const char* key, DynaButton* button) {
    m_RClickKeys.SetAt(key != nullptr ? key : "", button);
}

void PageKeys::ForgetDeclaration(const DynaButton* declaration) {
    ForgetKeysOf(m_ClickKeys, declaration);
    ForgetKeysOf(m_RClickKeys, declaration);
}

void PageKeys::ForgetButton(OnButton* button) {
    const CString clickKey = button->GetKeyClick();
    if (!clickKey.IsEmpty()) m_ClickKeys.RemoveKey(clickKey);
    const CString rClickKey = button->GetKeyRClick();
    if (!rClickKey.IsEmpty()) m_RClickKeys.RemoveKey(rClickKey);
}

void PageKeys::Click(UINT vk, bool& handled) {
    ClickByKey(m_ClickKeys, vk, m_pPage, &DynaButton::GetClickSeq, handled);
}

void PageKeys::RClick(UINT vk, bool& handled) {
    ClickByKey(m_RClickKeys, vk, m_pPage, &DynaButton::GetRClickSeq, handled);
}
