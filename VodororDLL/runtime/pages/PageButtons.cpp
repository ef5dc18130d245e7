/*
 * Keeps two views of a page's buttons in step, a multimap ordered by z-order and a map from script
 * name to button. AddScripted makes a button from a declaration and files its name; Retire, Remove
 * and DestroyAll take buttons out through RemoveFromLists, which also clears the input, key and
 * saved-level records. A retired button waits in a set until DeleteRetired kills it, so the object
 * outlives the call that retired it. DisableAll pushes a level of saved states and EnableAll pops
 * one, so the two have to be called in pairs. Activate, Dialog and Radio search the page's script,
 * not the name map.
 */
#include "VodororDLL/runtime/pages/PageButtons.h"

// The page's buttons: the z-ordered button map and the name map, scripted
// buttons, retiring buttons, nested disable-all levels, and the script's
// button, dialog and radio declarations by name.
#include <algorithm>
#include <iterator>
#include <set>
#include <vector>

#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/runtime/pages/PageWindowLongs.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// DisableAll stores this mark in the user data of a window that IsPageWindow rejects, and
// EnableAll overwrites it with 0. The cast is needed because the value lies above 0x7FFFFFFF, the
// largest LONG, and becomes a negative number with the same bits.
constexpr LONG kDisabledPageTag = static_cast<LONG>(0xDEADCAFEu);

// Suspended is left out on purpose of the test: DisableAll may suspend a button again on a deeper
// level, while a button in one of these two states keeps it.
bool IsDisabledState(int state) { return state == OnButton::Disabled || state == OnButton::DisabledOut; }

// One non-zero delay is enough: an initial delay of 0 with a delay of 100 still counts as a
// repeat.
bool ButtonHasLeftRepeat(DynaButton* declaration) {
    return declaration->GetDownInitialDelay() != 0 || declaration->GetDownDelay() != 0;
}

bool ButtonHasRightRepeat(DynaButton* declaration) {
    return declaration->GetRDownInitialDelay() != 0 || declaration->GetRDownDelay() != 0;
}

// Scripts give an empty string for a picture they do not have; SetOnButton gets null for it
// instead.
const char* PictureNameOrNull(const char* name) { return name != nullptr && *name != '\0' ? name : nullptr; }

}  // namespace

// A kind 0 entry records the button's state at the moment of construction, so it has to be built
// before the button is checked out or suspended.
Page::OnButtonPlusSavedState::OnButtonPlusSavedState(OnButton* button)
    : m_nKind(0), m_pButton(button), m_nState(button->GetState()) {}

// A kind 1 entry holds the edit focus and the active page, and no button. Code that walks a level
// must test m_nKind before it uses the other fields.
Page::OnButtonPlusSavedState::OnButtonPlusSavedState(TextEdit* edit, DynaEditBase* declaration, int editFocus,
                                                     Page* activePage)
    : m_nKind(1),
      m_bEditFocus(editFocus != 0),
      m_pTextEdit(edit),
      m_pDynaEdit(declaration),
      m_pActivePage(activePage) {}

// ---- The button map ----------------------------------------------------------

template <class SavedState>
OnButton* PageButtons<SavedState>::Enter(OnButton* button) {
    // upper_bound: after every button of the same z-order, so hit tests
    // (which walk the map backwards) find the newest first.
    const short z = static_cast<short>(button->GetZOrder());
    // With buttons at z 5, 5 and 7, a new one at z 5 goes in front of the 7, behind both older
    // ones. The key is a copy of the z-order, so a later change of the button's z-order has to go
    // through ChangeZOrder to keep the map right.
    this->m_Buttons.insert(this->m_Buttons.upper_bound(z), {z, button});
    return button;
}

template <class SavedState>
OnButton* PageButtons<SavedState>::Find(const char* name) const {
    // AddScripted files a button without a name under the empty key; this test keeps such a button
    // out of reach by name.
    if (name == nullptr || *name == '\0') return nullptr;
    const auto found = this->m_NamedButtons.find(name);
    return found == this->m_NamedButtons.end() ? nullptr : found->second;
}

template <class SavedState>
void PageButtons<SavedState>::Enable(const char* name) {
    if (OnButton* button = Find(name)) button->SetState(OnButton::Inactive);
}

template <class SavedState>
void PageButtons<SavedState>::Disable(const char* name) {
    // The check-out goes first, so that the button's Outof runs before the state turns to
    // Disabled.
    if (OnButton* button = Find(name)) {
        button->CheckOut(OnButton::kNoMouse, OnButton::kNoMouse);
        button->SetState(OnButton::Disabled);
    }
}

template <class SavedState>
void PageButtons<SavedState>::SetPressed(const char* name, int pressed) {
    if (OnButton* button = Find(name)) {
        button->SetPressed(pressed);
    } else {
        QVDebugMonitor("VodororDLL_Page", "Button %s not found!", name != nullptr ? name : "");
    }
}

template <class SavedState>
void PageButtons<SavedState>::MoveTo(const char* name, int x, int y) {
    if (OnButton* button = Find(name)) button->MoveTo(x, y);
}

// The old entry is looked up by the button's present z-order, so it must be erased before the
// button takes the new one; Enter then reads the new value. Asking for the z-order the button
// already has is useful too: at z 3 among others of z 3, it leaves and re-enters as the last of
// them and is hit first.
template <class SavedState>
void PageButtons<SavedState>::ChangeZOrder(OnButton* button, short z) {
    const short old = static_cast<short>(button->GetZOrder());
    for (auto entry = this->m_Buttons.lower_bound(old); entry != this->m_Buttons.end() && entry->first == old;
         ++entry) {
        if (entry->second == button) {
            this->m_Buttons.erase(entry);
            break;
        }
    }
    ActiveObject* object = button->GetActObj();
    // When the drawn object already has z-order z, its place among equals is moved explicitly, to
    // match the new place in the map.
    if (object != nullptr && object->GetZOrder() == z) object->PutToFrontWithinSameZOrder();
    button->ChangeZOrder(z);
    Enter(button);
}

// ---- Retiring buttons ----------------------------------------------------------

template <class SavedState>
void PageButtons<SavedState>::Retire(OnButton* button) {
    // The insertion doubles as the test for an earlier retirement: for a button already in the
    // set, second is false and nothing runs twice.
    if (button == nullptr || !this->m_ButtonsToDelete.insert(button).second) return;
    RemoveFromLists(button);
    // Without its page pointer the button no longer counts as owned, so a later Remove takes it
    // out of the lists but leaves the deletion to DeleteRetired.
    button->ClearPagePtr();
    button->SetState(OnButton::Hidden);
    if (ActiveObject* object = button->GetActObj()) object->SetKillflag(2);
}

// The cleared page pointer decides about deletion. A button that had none, such as a retired one,
// only leaves the lists.
template <class SavedState>
void PageButtons<SavedState>::Remove(OnButton* button) {
    const bool hadPage = button->ClearPagePtr() != nullptr;
    RemoveFromLists(button);
    if (hadPage) {
        // Taken out of the waiting set before the delete, or DeleteRetired would call Kill on a
        // freed button.
        this->m_ButtonsToDelete.erase(button);
        delete button;
    }
}

template <class SavedState>
void PageButtons<SavedState>::RemoveFromLists(OnButton* button) {
    m_pPage->m_input.ForgetButton(button);

    const short z = static_cast<short>(button->GetZOrder());
    // The search starts at the button's own z-order and runs on to the end of the map, so it also
    // finds an entry filed under a higher key. Only an entry under a lower key needs the second
    // search over the whole map.
    auto entry = std::find_if(this->m_Buttons.lower_bound(z), this->m_Buttons.end(),
                              [button](const auto& pair) { return pair.second == button; });
    if (entry == this->m_Buttons.end()) {
        // A button whose z-order changed without the map knowing.
        entry = std::find_if(this->m_Buttons.begin(), this->m_Buttons.end(),
                             [button](const auto& pair) { return pair.second == button; });
    }
    if (entry != this->m_Buttons.end()) this->m_Buttons.erase(entry);

    m_pPage->m_keys.ForgetButton(button);

    // The iterator is valid only while the name entry belongs to this button. One whose name
    // passed to a newer button had its iterator cleared in AddScripted, so the newer button's
    // entry stays.
    if (button->GetMapIteratorInPageValid()) {
        this->m_NamedButtons.erase(button->GetMapIteratorInPage());
        button->ClearMapIteratorInPage();
    }

    // Saved states hold bare pointers, so the button has to leave every level, not just the
    // newest; EnableAll would otherwise use it after its deletion.
    for (auto& level : this->m_ButtonStateStack) {
        level.remove_if([button](const SavedState& saved) { return saved.m_nKind == 0 && saved.m_pButton == button; });
    }
}

template <class SavedState>
void PageButtons<SavedState>::DeleteRetired() {
    for (Page* child : m_pPage->m_ChildPages) {
        if (child != nullptr) child->m_buttons.DeleteRetired();
    }
    std::set<OnButton*> buttons;
    // The set is emptied by the swap before the first Kill. A button retired while these are
    // killed enters the fresh set and waits for the next call, and the loop's own set does not
    // change under it.
    buttons.swap(this->m_ButtonsToDelete);
    for (OnButton* button : buttons) button->Kill();
}

template <class SavedState>
void PageButtons<SavedState>::DestroyAll() {
    // The buttons of child pages stay: each child retires its own when it
    // ends (the destructor kills the children).
    std::set<OnButton*> childButtons;
    for (Page* child : m_pPage->m_ChildPages) {
        if (child != nullptr && child->m_pMyOnButton != nullptr) childButtons.insert(child->m_pMyOnButton);
    }
    // A copy, because RemoveFromLists erases from the map during the walk.
    const std::multimap<short, OnButton*> buttons = this->m_Buttons;
    for (const auto& [z, button] : buttons) {
        if (childButtons.count(button) != 0) continue;
        // Ownership is asked for and given up in one step, as in Remove: a button that no longer
        // had a page is detached but not deleted here.
        const bool hadPage = button->ClearPagePtr();
        RemoveFromLists(button);
        if (hadPage) delete button;
    }
    // Buttons retired earlier have left the map already, so the loop above did not meet them.
    for (OnButton* button : this->m_ButtonsToDelete) button->Kill();
    this->m_ButtonsToDelete.clear();
}

// Only the address is remembered. Hold-repeat events carry the bare declaration pointer and may
// arrive after its deletion; the page collection asks whether it is gone before using it.
template <class SavedState>
void PageButtons<SavedState>::ForgetDeclaration(DynaButton* declaration) {
    m_pPage->m_keys.ForgetDeclaration(declaration);
    this->m_GoneDeclarations.insert(declaration);
}

template <class SavedState>
void PageButtons<SavedState>::ForgetSavedStatesOf(Page* page) {
    for (auto& level : this->m_ButtonStateStack) {
        for (SavedState& saved : level) {
            // Only the pointers are cleared, and the entry stays in its level. EnableAll then
            // restores an empty focus in place of a page or edit field that has ended.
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

template <class SavedState>
void PageButtons<SavedState>::ForgetSavedEdit(TextEdit* edit) {
    // The field may have been saved on several levels, one for each nested DisableAll, so the walk
    // does not stop at the first match.
    for (auto& level : this->m_ButtonStateStack) {
        for (SavedState& saved : level) {
            if (saved.m_nKind == 1 && saved.m_pTextEdit == edit) {
                saved.m_pTextEdit = nullptr;
                saved.m_pDynaEdit = nullptr;
                saved.m_bEditFocus = false;
            }
        }
    }
}

// ---- Disable-all levels ----------------------------------------------------------

template <class SavedState>
void PageButtons<SavedState>::DisableAll() {
    Page* page = m_pPage;
    // A window of the page's own kind is disabled through Windows; another window only gets the
    // mark in its user data, and a null handle gets neither.
    if (IsPageWindow(page->m_hWnd)) {
        EnableWindow(page->m_hWnd, FALSE);
    } else if (page->m_hWnd != nullptr) {
        SetWindowLongA(page->m_hWnd, GWL_USERDATA, kDisabledPageTag);
    }
    // The list is copied, so that a child page added or removed by what the children run does not
    // upset the iteration.
    for (Page* child : std::list<Page*>(page->m_ChildPages)) {
        if (child != nullptr) child->DisableAllButtons();
    }

    // The level is pushed even when the page has no buttons, since EnableAll pops one level for
    // each call.
    this->m_ButtonStateStack.emplace_front();
    // A check-out calls the button's Outof, which may retire buttons: walk a
    // copy and skip those retired meanwhile.
    std::vector<OnButton*> buttons;
    buttons.reserve(this->m_Buttons.size());
    for (const auto& [z, button] : this->m_Buttons) buttons.push_back(button);
    for (OnButton* button : buttons) {
        if (this->m_ButtonsToDelete.count(button) != 0 || button->GetState() == OnButton::Hidden) continue;
        // Saved before the check-out and the suspension, both of which can change the state.
        // Hidden buttons were skipped, so they have no entry to restore.
        this->m_ButtonStateStack.front().emplace_back(button);
        button->CheckOut(OnButton::kNoMouse, OnButton::kNoMouse);
        if (!IsDisabledState(button->GetState())) button->SetState(OnButton::Suspended);
    }

    // Edit focus and active page are kept on the top page, so levels of child pages hold button
    // entries only.
    if (page->GetTopPage() == page) {
        PageEdits& edits = page->m_edits;
        PageInput& input = page->m_input;
        // Written even if nothing has the focus: the null pointers then make EnableAll restore
        // just that.
        this->m_ButtonStateStack.front().emplace_back(edits.m_pCurTextEdit, edits.m_pCurDynaEdit, edits.m_bEditFocus,
                                                      input.m_pActivePage);
        if (edits.m_pCurTextEdit != nullptr) edits.m_pCurTextEdit->SetInactive();
        edits.m_pCurTextEdit = nullptr;
        edits.m_pCurDynaEdit = nullptr;
        edits.m_bEditFocus = false;
        if (Page* active = input.m_pActivePage) {
            // Cleared before the sequence runs, so the sequence already finds no active page; the
            // saved entry keeps the pointer for EnableAll.
            input.m_pActivePage = nullptr;
            active->RunNoFocusSequence();
        }
    }
}

template <class SavedState>
void PageButtons<SavedState>::EnableAll() {
    Page* page = m_pPage;
    if (IsPageWindow(page->m_hWnd)) {
        EnableWindow(page->m_hWnd, TRUE);
    } else if (page->m_hWnd != nullptr) {
        SetWindowLongA(page->m_hWnd, GWL_USERDATA, 0);
    }
    for (Page* child : std::list<Page*>(page->m_ChildPages)) {
        if (child != nullptr) child->EnableAllButtons();
    }
    // Without a saved level, the call has only enabled the windows and passed the request on to
    // the child pages.
    if (this->m_ButtonStateStack.empty()) return;

    // The level leaves the stack first: what its entries run cannot change it.
    std::list<SavedState> level = std::move(this->m_ButtonStateStack.front());
    this->m_ButtonStateStack.pop_front();
    for (const SavedState& saved : level) {
        if (saved.m_nKind == 0) {
            OnButton* button = saved.m_pButton;
            // A button retired since the level was saved left the level then.
            const int now = button->GetState();
            // Saved states from Disabled to Suspended come back as they were, provided the button
            // is still in that range; one that left it meanwhile keeps its newer state. Nested
            // example: the first DisableAll saves a state outside the range and suspends the
            // button, the second saves Suspended. The first EnableAll sets Suspended again, and
            // only the second makes the button Inactive.
            if (saved.m_nState >= OnButton::Disabled && saved.m_nState <= OnButton::Suspended) {
                if (now >= OnButton::Disabled && now <= OnButton::Suspended) button->SetState(saved.m_nState);
            } else if (now != OnButton::Hidden && !IsDisabledState(now)) {
                button->SetState(OnButton::Inactive);
            }
        } else {
            // DisableAll appends this entry after those of the buttons, so the focus sequence runs
            // once the page's buttons are restored.
            PageEdits& edits = page->m_edits;
            edits.m_pCurTextEdit = saved.m_pTextEdit;
            edits.m_pCurDynaEdit = saved.m_pDynaEdit;
            edits.m_bEditFocus = saved.m_bEditFocus;
            if (edits.m_pCurTextEdit != nullptr) edits.m_pCurTextEdit->SetActive();
            page->m_input.m_pActivePage = saved.m_pActivePage;
            if (saved.m_pActivePage != nullptr) saved.m_pActivePage->RunFocusSequence();
        }
    }
}

// ---- Declarations by name --------------------------------------------------------

template <class SavedState>
OnButton* PageButtons<SavedState>::Activate(const char* name) {
    // A menu window page shows the buttons of the page it belongs to.
    Page* owner = m_pPage;
    while (owner->IsMenuPage() && owner->m_pMotherPage != nullptr) owner = owner->m_pMotherPage;
    // The declaration comes from the owner's script, but the button is made on this service's own
    // page. For a menu page inside a menu page the loop climbs until it meets a page that is no
    // menu, or one without a mother page.
    DynaButton* declaration = owner->m_pDynaPage != nullptr ? owner->m_pDynaPage->SearchButton(name) : nullptr;
    if (declaration == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Button %s not found!", name != nullptr ? name : "");
        return nullptr;
    }
    return declaration->Activate(m_pPage);
}

// Order matters here: the button is made first, then gets its declaration and drag data, then
// takes over the name, and last gets its matrix and repeat widget.
template <class SavedState>
OnButton* PageButtons<SavedState>::AddScripted(DynaButton* declaration, const char* name, int x, int y, short zOrder,
                                               const char* disabledName, const char* inactiveName,
                                               const char* activeName, const char* rActiveName,
                                               const char* rlActiveName, const char* focusName, const char* maskName,
                                               bool keepCursor, const char* matrixName, const char* dragGroup,
                                               const char* rDragGroup, short minX, short minY, short maxX, short maxY,
                                               short rMinX, short rMinY, short rMaxX, short rMaxY) {
    using Callback = Page::ButtonCallback;
    Page* page = m_pPage;
    // Callbacks only for the sequences the declaration has.
    auto callback = [](DynaSeq* sequence, Callback function) { return sequence != nullptr ? function : nullptr; };
    // Either sequence installs both callbacks, so a declaration with only an Out sequence still
    // gets Into as well.
    const bool inOrOut = declaration->GetInSeq() != nullptr || declaration->GetOutSeq() != nullptr;
    // A new declaration may stand where a deleted one stood.
    this->m_GoneDeclarations.erase(declaration);
    OnButton* button = page->SetOnButton(
        x, y, zOrder, nullptr, PictureNameOrNull(disabledName), nullptr, PictureNameOrNull(inactiveName), nullptr,
        PictureNameOrNull(activeName), nullptr, PictureNameOrNull(rActiveName), nullptr,
        PictureNameOrNull(rlActiveName), nullptr, PictureNameOrNull(focusName), nullptr, PictureNameOrNull(maskName),
        nullptr, declaration, callback(declaration->GetDownSeq(), &Page::DynaDown),
        callback(declaration->GetRDownSeq(), &Page::DynaRDown), callback(declaration->GetClickSeq(), &Page::DynaClick),
        callback(declaration->GetRClickSeq(), &Page::DynaRClick),
        callback(declaration->GetDoubleClickSeq(), &Page::DynaDoubleClick),
        callback(declaration->GetRDoubleClickSeq(), &Page::DynaDoubleRClick),
        callback(declaration->GetCancelClickSeq(), &Page::DynaCancelClick),
        callback(declaration->GetCancelRClickSeq(), &Page::DynaCancelRClick), inOrOut ? &Page::DynaInto : nullptr,
        inOrOut ? &Page::DynaOutof : nullptr, callback(declaration->GetCancelDragSeq(), &Page::DynaCancelDrag),
        keepCursor);
    button->SetDynaButton(declaration);

    // Four zeros mean no dragging. Limits of -50 and 50 in x with 0 in y make the button draggable
    // sideways, and a missing drag group only leaves the matrix null.
    if (minX != 0 || minY != 0 || maxX != 0 || maxY != 0) {
        TransformMatrix* matrix =
            dragGroup != nullptr && *dragGroup != '\0' ? page->GetTransformMatrix(dragGroup) : nullptr;
        button->SetDragData(new OnButton::DragData(matrix, minX, minY, maxX, maxY, OnButton::DragData::kNoScreenLimit));
    }
    if (rMinX != 0 || rMinY != 0 || rMaxX != 0 || rMaxY != 0) {
        TransformMatrix* matrix =
            rDragGroup != nullptr && *rDragGroup != '\0' ? page->GetTransformMatrix(rDragGroup) : nullptr;
        button->SetRDragData(
            new OnButton::DragData(matrix, rMinX, rMinY, rMaxX, rMaxY, OnButton::DragData::kNoScreenLimit));
    }
    // One of the two functions is enough; the other is then passed on as null.
    if (declaration->GetCheckDragDropFunc() != nullptr || declaration->GetDoDragDropFunc() != nullptr) {
        button->SetOLEDragAndDropData(new OnButton::OLEDragAndDropData(
            declaration->GetCheckDragDropFunc(), declaration->GetCheckDragDropFuncParm(),
            declaration->GetDoDragDropFunc(), declaration->GetDoDragDropFuncParm(), page));
    }

    // The name now reaches the new button; an earlier one of the name stays
    // on the page without its name.
    const CString key = name != nullptr ? name : "";
    const auto earlier = this->m_NamedButtons.find(key);
    // insert_or_assign reuses the map node of an existing name. If the earlier button kept its
    // iterator, its removal would erase the entry that now leads to the new button.
    if (earlier != this->m_NamedButtons.end()) earlier->second->ClearMapIteratorInPage();
    auto entry = this->m_NamedButtons.insert_or_assign(key, button).first;
    button->SetMapIteratorInPage(entry);

    if (matrixName != nullptr && *matrixName != '\0' && button->GetActObj() != nullptr) {
        button->GetActObj()->SetTransformMatrix(page->GetTransformMatrix(matrixName));
    }

    // Hold-repeat: a widget over the button sends the page's widget
    // collection the declaration while the mouse button is held.
    const bool leftRepeat = ButtonHasLeftRepeat(declaration);
    const bool rightRepeat = ButtonHasRightRepeat(declaration);
    if (leftRepeat || rightRepeat) {
        auto* widget = new CommonObjectButton(page->m_pEventManager, button);
        const LONG target = page->m_pCommonObjects != nullptr ? page->m_pCommonObjects->GetID() : 0;
        // A delay without a sequence to run requests no events. The declaration travels as a plain
        // address, which is why ForgetDeclaration must record it when the declaration goes.
        if (leftRepeat && declaration->GetDownSeq() != nullptr) {
            widget->RequestTriggerEvents(target, PageCommonObjectCollection::kHoldRepeat,
                                         reinterpret_cast<LONG_PTR>(declaration), declaration->GetDownInitialDelay(),
                                         declaration->GetDownDelay());
        }
        if (rightRepeat && declaration->GetRDownSeq() != nullptr) {
            widget->RequestRTriggerEvents(target, PageCommonObjectCollection::kRightHoldRepeat,
                                          reinterpret_cast<LONG_PTR>(declaration), declaration->GetRDownInitialDelay(),
                                          declaration->GetRDownDelay());
        }
    }
    return button;
}

template <class SavedState>
void PageButtons<SavedState>::DragRegion(const char* name, bool right, bool* has, int* minX, int* minY, int* maxX,
                                         int* maxY) const {
    // A result with *has false leaves the four limits untouched, so callers must test it before
    // reading them. The search uses this page's own script and does not climb from a menu page as
    // Activate does.
    DynaButton* declaration = m_pPage->m_pDynaPage != nullptr ? m_pPage->m_pDynaPage->SearchButton(name) : nullptr;
    *has = false;
    if (declaration == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Button %s not found!", name != nullptr ? name : "");
        return;
    }
    const CString group = right ? declaration->GetRDragGroupName(m_pPage) : declaration->GetDragGroupName(m_pPage);
    if (group.IsEmpty()) return;
    *has = true;
    *minX = right ? declaration->GetRDragMinX() : declaration->GetDragMinX();
    *minY = right ? declaration->GetRDragMinY() : declaration->GetDragMinY();
    *maxX = right ? declaration->GetRDragMaxX() : declaration->GetDragMaxX();
    *maxY = right ? declaration->GetRDragMaxY() : declaration->GetDragMaxY();
}

// An unknown name, or a page without a script, is ignored without a trace, unlike in Activate.
template <class SavedState>
void PageButtons<SavedState>::Dialog(const char* name, bool on) {
    DynaPage* script = m_pPage->m_pDynaPage;
    DynaDialog* dialog = script != nullptr ? script->SearchDialog(name) : nullptr;
    if (dialog == nullptr) return;
    if (on) {
        dialog->Activate(m_pPage);
    } else {
        dialog->Deactivate(m_pPage);
    }
}

template <class SavedState>
void PageButtons<SavedState>::Radio(const char* name, bool on) {
    DynaPage* script = m_pPage->m_pDynaPage;
    DynaRadio* radio = script != nullptr ? script->SearchRadio(name) : nullptr;
    if (radio == nullptr) return;
    if (on) {
        radio->Activate(m_pPage);
    } else {
        radio->Deactivate(m_pPage);
    }
}

// The method bodies are visible in this source only, so other sources link against this
// instantiation. A second SavedState type would need its own line here.
template class PageButtons<Page::OnButtonPlusSavedState>;
