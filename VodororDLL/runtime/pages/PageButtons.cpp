// The page's buttons: the z-ordered button map and the name map, retiring
// buttons, nested disable-all levels, the visible and under-mouse buttons,
// the last presses, and the open menus.
#include <algorithm>
#include <iterator>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageWindowLongs.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"

namespace {

constexpr LONG kDisabledPageTag = static_cast<LONG>(0xDEADCAFEu);

bool IsDisabledState(int state) { return state == OnButton::Disabled || state == OnButton::DisabledOut; }

}  // namespace

Page::OnButtonPlusSavedState::OnButtonPlusSavedState(OnButton* button)
    : m_nKind(0), m_pButton(button), m_nState(button->GetState()) {}

Page::OnButtonPlusSavedState::OnButtonPlusSavedState(TextEdit* edit, DynaEditBase* declaration, int editFocus,
                                                     Page* activePage)
    : m_nKind(1),
      m_bEditFocus(editFocus != 0),
      m_pTextEdit(edit),
      m_pDynaEdit(declaration),
      m_pActivePage(activePage) {}

// ---- The button map ----------------------------------------------------------

OnButton* Page::SetOnButton(OnButton* button) {
    // upper_bound: after every button of the same z-order, so hit tests
    // (which walk the map backwards) find the newest first.
    const short z = static_cast<short>(button->GetZOrder());
    m_buttons.m_Buttons.insert(m_buttons.m_Buttons.upper_bound(z), {z, button});
    return button;
}

OnButton* Page::SetOnButton(int x, int y, short zOrder, ActiveObject* object, const char* disabledName,
                            Picture* disabled, const char* inactiveName, Picture* inactive, const char* activeName,
                            Picture* active, const char* rActiveName, Picture* rActive, const char* rlActiveName,
                            Picture* rlActive, const char* focusName, Picture* focus, const char* maskName,
                            Picture* mask, void* callbackData, ButtonCallback down, ButtonCallback rDown,
                            ButtonCallback click, ButtonCallback rClick, ButtonCallback doubleClick,
                            ButtonCallback doubleRClick, ButtonCallback cancelClick, ButtonCallback cancelRClick,
                            ButtonCallback into, ButtonCallback outof, ButtonCallback cancelDrag, bool keepCursor) {
    auto* button = new OnButton(this, x, y, zOrder, object, disabledName, disabled, inactiveName, inactive, activeName,
                                active, rActiveName, rActive, rlActiveName, rlActive, focusName, focus, maskName, mask,
                                callbackData, down, rDown, click, rClick, doubleClick, doubleRClick, cancelClick,
                                cancelRClick, into, outof, cancelDrag, keepCursor);
    return SetOnButton(button);
}

OnButton* Page::GetOnButton(const char* name) {
    if (name == nullptr || *name == '\0') return nullptr;
    const auto found = m_buttons.m_NamedButtons.find(name);
    return found == m_buttons.m_NamedButtons.end() ? nullptr : found->second;
}

void Page::EnableButton(const char* name) {
    if (OnButton* button = GetOnButton(name)) button->SetState(OnButton::Inactive);
}

void Page::DisableButton(const char* name) {
    if (OnButton* button = GetOnButton(name)) {
        button->CheckOut(OnButton::kNoMouse, OnButton::kNoMouse);
        button->SetState(OnButton::Disabled);
    }
}

void Page::SetButtonPressed(const char* name, int pressed) {
    if (OnButton* button = GetOnButton(name)) {
        button->SetPressed(pressed);
    } else {
        QVDebugMonitor("VodororDLL_Page", "Button %s not found!", name != nullptr ? name : "");
    }
}

void Page::MoveButtonTo(const char* name, int x, int y) {
    if (OnButton* button = GetOnButton(name)) button->MoveTo(x, y);
}

void Page::ChangeZOrderOfButtonTo(const char* name, short z) {
    if (OnButton* button = GetOnButton(name)) ChangeZOrderOfButtonTo(button, z);
}

void Page::ChangeZOrderOfButtonTo(OnButton* button, short z) {
    const short old = static_cast<short>(button->GetZOrder());
    for (auto entry = m_buttons.m_Buttons.lower_bound(old); entry != m_buttons.m_Buttons.end() && entry->first == old;
         ++entry) {
        if (entry->second == button) {
            m_buttons.m_Buttons.erase(entry);
            break;
        }
    }
    ActiveObject* object = button->GetActObj();
    if (object != nullptr && object->GetZOrder() == z) object->PutToFrontWithinSameZOrder();
    button->ChangeZOrder(z);
    SetOnButton(button);
}

// ---- Retiring buttons ----------------------------------------------------------

void Page::KillButton(const char* name) { RemoveButton(name); }

void Page::RemoveButton(const char* name) {
    if (OnButton* button = GetOnButton(name)) RemoveButton(button);
}

void Page::RemoveButton(OnButton* button) {
    if (button == nullptr || !m_buttons.m_ButtonsToDelete.insert(button).second) return;
    RemoveOnButtonFromLists(button);
    button->ClearPagePtr();
    button->SetState(OnButton::Hidden);
    if (ActiveObject* object = button->GetActObj()) object->SetKillflag(2);
}

void Page::RemoveOnButton(OnButton* button) {
    const bool hadPage = button->ClearPagePtr() != nullptr;
    RemoveOnButtonFromLists(button);
    if (hadPage) {
        m_buttons.m_ButtonsToDelete.erase(button);
        delete button;
    }
}

void Page::RemoveOnButtonFromLists(OnButton* button) {
    if (m_input.m_pLPressedButton == button) m_input.m_pLPressedButton = nullptr;
    if (m_input.m_pRPressedButton == button) m_input.m_pRPressedButton = nullptr;
    if (m_input.m_pLastLButton == button) m_input.m_pLastLButton = nullptr;
    if (m_input.m_pLastRButton == button) m_input.m_pLastRButton = nullptr;

    const short z = static_cast<short>(button->GetZOrder());
    auto entry = std::find_if(m_buttons.m_Buttons.lower_bound(z), m_buttons.m_Buttons.end(),
                              [button](const auto& pair) { return pair.second == button; });
    if (entry == m_buttons.m_Buttons.end()) {
        // A button whose z-order changed without the map knowing.
        entry = std::find_if(m_buttons.m_Buttons.begin(), m_buttons.m_Buttons.end(),
                             [button](const auto& pair) { return pair.second == button; });
    }
    if (entry != m_buttons.m_Buttons.end()) m_buttons.m_Buttons.erase(entry);

    // Searched from the end; the last entry takes the place of the one gone.
    for (auto entry = m_input.m_ButtonsUnderMouse.rbegin(); entry != m_input.m_ButtonsUnderMouse.rend(); ++entry) {
        if (*entry == button) {
            *entry = m_input.m_ButtonsUnderMouse.back();
            m_input.m_ButtonsUnderMouse.pop_back();
            break;
        }
    }
    ForgetButtonUnderMouse(button);
    m_input.m_VisibleButtons.erase(
        std::remove(m_input.m_VisibleButtons.begin(), m_input.m_VisibleButtons.end(), button),
        m_input.m_VisibleButtons.end());

    const CString clickKey = button->GetKeyClick();
    if (!clickKey.IsEmpty()) m_input.m_ClickKeys.RemoveKey(clickKey);
    const CString rClickKey = button->GetKeyRClick();
    if (!rClickKey.IsEmpty()) m_input.m_RClickKeys.RemoveKey(rClickKey);

    if (button->GetMapIteratorInPageValid()) {
        m_buttons.m_NamedButtons.erase(button->GetMapIteratorInPage());
        button->ClearMapIteratorInPage();
    }

    for (auto& level : m_buttons.m_ButtonStateStack) {
        level.remove_if(
            [button](const OnButtonPlusSavedState& saved) { return saved.m_nKind == 0 && saved.m_pButton == button; });
    }
}

void Page::ForgetSavedStatesOfPage(Page* page) {
    for (auto& level : m_buttons.m_ButtonStateStack) {
        for (OnButtonPlusSavedState& saved : level) {
            if (saved.m_nKind != 1) continue;
            if (saved.m_pActivePage == page) saved.m_pActivePage = nullptr;
            // The page's edit fields go with it.
            for (const auto& [declaration, edit] : page->m_edits.m_EditFields) {
                if (saved.m_pTextEdit == edit) {
                    saved.m_pTextEdit = nullptr;
                    saved.m_pDynaEdit = nullptr;
                    saved.m_bEditFocus = false;
                }
            }
        }
    }
}

// ---- Disable-all levels ----------------------------------------------------------

void Page::DisableAllButtons() {
    if (IsPageWindow(m_hWnd)) {
        EnableWindow(m_hWnd, FALSE);
    } else if (m_hWnd != nullptr) {
        SetWindowLongA(m_hWnd, GWL_USERDATA, kDisabledPageTag);
    }
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->DisableAllButtons();
    }

    m_buttons.m_ButtonStateStack.emplace_front();
    // A check-out calls the button's Outof, which may retire buttons: walk a
    // copy and skip those retired meanwhile.
    std::vector<OnButton*> buttons;
    buttons.reserve(m_buttons.m_Buttons.size());
    for (const auto& [z, button] : m_buttons.m_Buttons) buttons.push_back(button);
    for (OnButton* button : buttons) {
        if (m_buttons.m_ButtonsToDelete.count(button) != 0 || button->GetState() == OnButton::Hidden) continue;
        m_buttons.m_ButtonStateStack.front().emplace_back(button);
        button->CheckOut(OnButton::kNoMouse, OnButton::kNoMouse);
        if (!IsDisabledState(button->GetState())) button->SetState(OnButton::Suspended);
    }

    if (GetTopPage() == this) {
        m_buttons.m_ButtonStateStack.front().emplace_back(m_edits.m_pCurTextEdit, m_edits.m_pCurDynaEdit,
                                                          m_edits.m_bEditFocus, m_input.m_pActivePage);
        if (m_edits.m_pCurTextEdit != nullptr) m_edits.m_pCurTextEdit->SetInactive();
        m_edits.m_pCurTextEdit = nullptr;
        m_edits.m_pCurDynaEdit = nullptr;
        m_edits.m_bEditFocus = false;
        if (Page* active = m_input.m_pActivePage) {
            m_input.m_pActivePage = nullptr;
            active->RunNoFocusSequence();
        }
    }
}

void Page::EnableAllButtons() {
    if (IsPageWindow(m_hWnd)) {
        EnableWindow(m_hWnd, TRUE);
    } else if (m_hWnd != nullptr) {
        SetWindowLongA(m_hWnd, GWL_USERDATA, 0);
    }
    for (Page* child : std::list<Page*>(m_ChildPages)) {
        if (child != nullptr) child->EnableAllButtons();
    }
    if (m_buttons.m_ButtonStateStack.empty()) return;

    // The level leaves the stack first: what its entries run cannot change it.
    std::list<OnButtonPlusSavedState> level = std::move(m_buttons.m_ButtonStateStack.front());
    m_buttons.m_ButtonStateStack.pop_front();
    for (const OnButtonPlusSavedState& saved : level) {
        if (saved.m_nKind == 0) {
            OnButton* button = saved.m_pButton;
            // A button retired since the level was saved left the level then.
            const int now = button->GetState();
            if (saved.m_nState >= OnButton::Disabled && saved.m_nState <= OnButton::Suspended) {
                if (now >= OnButton::Disabled && now <= OnButton::Suspended) button->SetState(saved.m_nState);
            } else if (now != OnButton::Hidden && !IsDisabledState(now)) {
                button->SetState(OnButton::Inactive);
            }
        } else {
            m_edits.m_pCurTextEdit = saved.m_pTextEdit;
            m_edits.m_pCurDynaEdit = saved.m_pDynaEdit;
            m_edits.m_bEditFocus = saved.m_bEditFocus;
            if (m_edits.m_pCurTextEdit != nullptr) m_edits.m_pCurTextEdit->SetActive();
            m_input.m_pActivePage = saved.m_pActivePage;
            if (m_input.m_pActivePage != nullptr) m_input.m_pActivePage->RunFocusSequence();
        }
    }
}

// ---- Visible buttons, buttons under the mouse, last presses -------------------

void Page::SetButtonIsVisible(OnButton* button) {
    // Room for every button of the map and ten more, grown when a cycle
    // shows more than that.
    if (m_input.m_VisibleButtons.capacity() == 0) m_input.m_VisibleButtons.reserve(m_buttons.m_Buttons.size() + 10);
    m_input.m_VisibleButtons.push_back(button);
}

void Page::GetLastPressPosition(bool right, int* x, int* y) const {
    *x = right ? m_input.m_nLastRX : m_input.m_nLastLX;
    *y = right ? m_input.m_nLastRY : m_input.m_nLastLY;
}

// ---- Declarations by name --------------------------------------------------------

OnButton* Page::Button(const char* name) {
    // A menu window page shows the buttons of the page it belongs to.
    Page* owner = this;
    while (owner->IsMenuPage() && owner->m_pMotherPage != nullptr) owner = owner->m_pMotherPage;
    DynaButton* declaration = owner->m_pDynaPage != nullptr ? owner->m_pDynaPage->SearchButton(name) : nullptr;
    if (declaration == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Button %s not found!", name != nullptr ? name : "");
        return nullptr;
    }
    return declaration->Activate(this);
}

void Page::Dialog(const char* name) {
    if (DynaDialog* dialog = m_pDynaPage != nullptr ? m_pDynaPage->SearchDialog(name) : nullptr) dialog->Activate(this);
}

void Page::KillDialog(const char* name) {
    if (DynaDialog* dialog = m_pDynaPage != nullptr ? m_pDynaPage->SearchDialog(name) : nullptr) {
        dialog->Deactivate(this);
    }
}

void Page::Radio(const char* name) {
    if (DynaRadio* radio = m_pDynaPage != nullptr ? m_pDynaPage->SearchRadio(name) : nullptr) radio->Activate(this);
}

void Page::KillRadio(const char* name) {
    if (DynaRadio* radio = m_pDynaPage != nullptr ? m_pDynaPage->SearchRadio(name) : nullptr) radio->Deactivate(this);
}

// ---- Menus -------------------------------------------------------------------

ActiveMenu* Page::MenuOn(const char* name, ActiveMenu* menu) {
    DynaMenu* declaration = m_pDynaPage != nullptr ? m_pDynaPage->SearchMenu(name != nullptr ? name : "") : nullptr;
    return m_menus.Open(this, declaration, name, menu);
}

ActiveMenu* Page::FindMenu(const char* name) { return m_menus.Find(name); }

void Page::MenuOff(const char* name) { m_menus.Close(name); }
