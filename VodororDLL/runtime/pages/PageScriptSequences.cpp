// The page's script sequences: the page script's init, post-init, re-init,
// focus and no-focus sequences (super pages first), its click, right-click
// and key sequences, its key set, the callbacks of scripted buttons and the
// buttons themselves, the single step and the continuation of a waiting
// sequence.
#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/keyboard/Keyboard.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/runtime/pages/ScriptChain.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace {

// The message that hands a waiting sequence's continuation to a later pass
// of the page window's message pump (OnEnable takes it).
constexpr UINT kContinueMessage = 0x404;

using SequenceOf = DynaSeq* (DynaPage::*)() const;

// Runs the sequence of the script's super pages (theirs first), then its
// own, on the page with kind 4.
void RunChain(Page* page, DynaPage* script, SequenceOf sequenceOf) {
    const std::vector<DynaPage*> chain = page_scripts::ScriptChain(script);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (DynaSeq* sequence = ((*it)->*sequenceOf)()) sequence->Execute(page, nullptr, DynaSeq::kPage);
    }
}

// The script's own sequence, else the first of its super pages'.
DynaSeq* FirstInChain(DynaPage* script, SequenceOf sequenceOf) {
    for (DynaPage* page : page_scripts::ScriptChain(script)) {
        if (DynaSeq* sequence = (page->*sequenceOf)()) return sequence;
    }
    return nullptr;
}

void RunOf(Page* page, DynaButton* declaration, DynaSeq* sequence, DynaSeq::SeqKind kind) {
    if (sequence != nullptr) sequence->Execute(page, declaration->GetCloneHandler(), kind);
}

bool HasLeftRepeat(DynaButton* declaration) {
    return declaration->GetDownInitialDelay() != 0 || declaration->GetDownDelay() != 0;
}

bool HasRightRepeat(DynaButton* declaration) {
    return declaration->GetRDownInitialDelay() != 0 || declaration->GetRDownDelay() != 0;
}

const char* OrNull(const char* name) { return name != nullptr && *name != '\0' ? name : nullptr; }

}  // namespace

// ---- Sequences of the page script --------------------------------------------------

void Page::RunInitSequence(DynaPage* script) { RunChain(this, script, &DynaPage::GetInitSequence); }
void Page::RunPostInitSequence(DynaPage* script) { RunChain(this, script, &DynaPage::GetPostInitSequence); }
void Page::RunReinitSequence(DynaPage* script) { RunChain(this, script, &DynaPage::GetReinitSequence); }
void Page::RunFocusSequence(DynaPage* script) { RunChain(this, script, &DynaPage::GetFocusSequence); }

void Page::RunNoFocusSequence(DynaPage* script) {
    GetTopPage()->m_input.m_pActivePage = nullptr;
    RunChain(this, script, &DynaPage::GetNoFocusSequence);
}

void Page::RunFocusSequence() { RunFocusSequence(m_pDynaPage); }
void Page::RunNoFocusSequence() { RunNoFocusSequence(m_pDynaPage); }

DynaSeq* Page::GetClickSequence(DynaPage* script) { return FirstInChain(script, &DynaPage::GetClickSequence); }
DynaSeq* Page::GetRClickSequence(DynaPage* script) { return FirstInChain(script, &DynaPage::GetRClickSequence); }
DynaSeq* Page::GetKeySequence(DynaPage* script) { return FirstInChain(script, &DynaPage::GetKeySequence); }

bool Page::HasKeySequence(DynaPage* script) {
    for (DynaPage* page : page_scripts::ScriptChain(script)) {
        if (!page->QueryDynamicKeySequences()->IsEmpty() || page->GetKeySequence() != nullptr) return true;
    }
    return false;
}

void Page::InitKeySet(DynaPage* script) {
    // The root's set first, the script's own last.
    const std::vector<DynaPage*> chain = page_scripts::ScriptChain(script);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if ((*it)->GetKeySet() != 0xFF) Keyboard::SetKeySet((*it)->GetKeySet());
    }
}

// ---- Single step and continuations ---------------------------------------------------

void Page::PerformSingleStep() { m_script.PerformSingleStep(); }

void Page::OnEnable(WPARAM, LPARAM lParam) { DynaSeq::staticDelayedExecute(static_cast<unsigned long>(lParam)); }

void Page::DynaSeqWaitUntilSystemIsReady(LPARAM token) {
    if (!PostMessageA(m_hWnd, kContinueMessage, 0, token)) DynaSeq::staticDelayedExecuteCancelled(token);
}

// ---- Callbacks of scripted buttons ----------------------------------------------------

void Page::DynaDown(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    // With a hold-repeat the widget runs the Down sequence.
    if (!HasLeftRepeat(declaration)) RunOf(this, declaration, declaration->GetDownSeq(), DynaSeq::kPage);
}

void Page::DynaRDown(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    if (!HasRightRepeat(declaration)) RunOf(this, declaration, declaration->GetRDownSeq(), DynaSeq::kPage);
}

void Page::DynaClick(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    RunOf(this, declaration, declaration->GetClickSeq(), DynaSeq::kClick);
}

void Page::DynaRClick(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    RunOf(this, declaration, declaration->GetRClickSeq(), DynaSeq::kRightClick);
}

void Page::DynaDoubleClick(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    RunOf(this, declaration, declaration->GetDoubleClickSeq(), DynaSeq::kClick);
}

void Page::DynaDoubleRClick(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    RunOf(this, declaration, declaration->GetRDoubleClickSeq(), DynaSeq::kRightClick);
}

void Page::DynaCancelClick(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    RunOf(this, declaration, declaration->GetCancelClickSeq(), DynaSeq::kClick);
}

void Page::DynaCancelRClick(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    RunOf(this, declaration, declaration->GetCancelRClickSeq(), DynaSeq::kRightClick);
}

void Page::DynaCancelDrag(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    RunOf(this, declaration, declaration->GetCancelDragSeq(), DynaSeq::kPage);
}

void Page::DynaInto(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    // A pending Out sequence that dies when the mouse comes back goes first.
    if (DynaSeq* out = declaration->GetOutSeq()) {
        const auto found = m_timers.m_KillOnInto.find(out);
        if (found != m_timers.m_KillOnInto.end()) CancelTimer(found->second);
    }
    RunOf(this, declaration, declaration->GetInSeq(), DynaSeq::kMouseIn);
}

void Page::DynaOutof(void* data) {
    auto* declaration = static_cast<DynaButton*>(data);
    if (DynaSeq* in = declaration->GetInSeq()) {
        const auto found = m_timers.m_KillOnOutof.find(in);
        if (found != m_timers.m_KillOnOutof.end()) CancelTimer(found->second);
    }
    RunOf(this, declaration, declaration->GetOutSeq(), DynaSeq::kMouseOut);
}

void Page::DynaIntoEdit(void* data) {
    auto* edit = static_cast<DynaEdit*>(data);
    if (DynaSeq* out = edit->GetOutSeq()) {
        const auto found = m_timers.m_KillOnInto.find(out);
        if (found != m_timers.m_KillOnInto.end()) CancelTimer(found->second);
    }
    if (DynaSeq* in = edit->GetInSeq()) in->Execute(this, nullptr, DynaSeq::kMouseIn);
}

void Page::DynaOutofEdit(void* data) {
    auto* edit = static_cast<DynaEdit*>(data);
    if (DynaSeq* in = edit->GetInSeq()) {
        const auto found = m_timers.m_KillOnOutof.find(in);
        if (found != m_timers.m_KillOnOutof.end()) CancelTimer(found->second);
    }
    if (DynaSeq* out = edit->GetOutSeq()) out->Execute(this, nullptr, DynaSeq::kMouseOut);
}

// ---- Scripted buttons ----------------------------------------------------------------

OnButton* Page::AddButton(DynaButton* declaration, const char* name, int x, int y, short zOrder,
                          const char* disabledName, const char* inactiveName, const char* activeName,
                          const char* rActiveName, const char* rlActiveName, const char* focusName,
                          const char* maskName, bool keepCursor, const char* matrixName, const char* dragGroup,
                          const char* rDragGroup, short minX, short minY, short maxX, short maxY, short rMinX,
                          short rMinY, short rMaxX, short rMaxY) {
    // Callbacks only for the sequences the declaration has.
    auto callback = [](DynaSeq* sequence, ButtonCallback function) { return sequence != nullptr ? function : nullptr; };
    const bool inOrOut = declaration->GetInSeq() != nullptr || declaration->GetOutSeq() != nullptr;
    // A new declaration may stand where a deleted one stood.
    m_buttons.m_GoneDeclarations.erase(declaration);
    OnButton* button = SetOnButton(
        x, y, zOrder, nullptr, OrNull(disabledName), nullptr, OrNull(inactiveName), nullptr, OrNull(activeName),
        nullptr, OrNull(rActiveName), nullptr, OrNull(rlActiveName), nullptr, OrNull(focusName), nullptr,
        OrNull(maskName), nullptr, declaration, callback(declaration->GetDownSeq(), &Page::DynaDown),
        callback(declaration->GetRDownSeq(), &Page::DynaRDown), callback(declaration->GetClickSeq(), &Page::DynaClick),
        callback(declaration->GetRClickSeq(), &Page::DynaRClick),
        callback(declaration->GetDoubleClickSeq(), &Page::DynaDoubleClick),
        callback(declaration->GetRDoubleClickSeq(), &Page::DynaDoubleRClick),
        callback(declaration->GetCancelClickSeq(), &Page::DynaCancelClick),
        callback(declaration->GetCancelRClickSeq(), &Page::DynaCancelRClick), inOrOut ? &Page::DynaInto : nullptr,
        inOrOut ? &Page::DynaOutof : nullptr, callback(declaration->GetCancelDragSeq(), &Page::DynaCancelDrag),
        keepCursor);
    button->SetDynaButton(declaration);

    if (minX != 0 || minY != 0 || maxX != 0 || maxY != 0) {
        TransformMatrix* matrix = dragGroup != nullptr && *dragGroup != '\0' ? GetTransformMatrix(dragGroup) : nullptr;
        button->SetDragData(new OnButton::DragData(matrix, minX, minY, maxX, maxY, OnButton::DragData::kNoScreenLimit));
    }
    if (rMinX != 0 || rMinY != 0 || rMaxX != 0 || rMaxY != 0) {
        TransformMatrix* matrix =
            rDragGroup != nullptr && *rDragGroup != '\0' ? GetTransformMatrix(rDragGroup) : nullptr;
        button->SetRDragData(
            new OnButton::DragData(matrix, rMinX, rMinY, rMaxX, rMaxY, OnButton::DragData::kNoScreenLimit));
    }
    if (declaration->GetCheckDragDropFunc() != nullptr || declaration->GetDoDragDropFunc() != nullptr) {
        button->SetOLEDragAndDropData(new OnButton::OLEDragAndDropData(
            declaration->GetCheckDragDropFunc(), declaration->GetCheckDragDropFuncParm(),
            declaration->GetDoDragDropFunc(), declaration->GetDoDragDropFuncParm(), this));
    }

    // The name now reaches the new button; an earlier one of the name stays
    // on the page without its name.
    const CString key = name != nullptr ? name : "";
    const auto earlier = m_buttons.m_NamedButtons.find(key);
    if (earlier != m_buttons.m_NamedButtons.end()) earlier->second->ClearMapIteratorInPage();
    auto entry = m_buttons.m_NamedButtons.insert_or_assign(key, button).first;
    button->SetMapIteratorInPage(entry);

    if (matrixName != nullptr && *matrixName != '\0' && button->GetActObj() != nullptr) {
        button->GetActObj()->SetTransformMatrix(GetTransformMatrix(matrixName));
    }

    // Hold-repeat: a widget over the button sends the page's widget
    // collection the declaration while the mouse button is held.
    const bool leftRepeat = HasLeftRepeat(declaration);
    const bool rightRepeat = HasRightRepeat(declaration);
    if (leftRepeat || rightRepeat) {
        auto* widget = new CommonObjectButton(m_pEventManager, button);
        const LONG target = m_pCommonObjects != nullptr ? m_pCommonObjects->GetID() : 0;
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

void Page::GetDragRegionOfButton(const char* name, bool* has, int* minX, int* minY, int* maxX, int* maxY) {
    DynaButton* declaration = m_pDynaPage != nullptr ? m_pDynaPage->SearchButton(name) : nullptr;
    *has = false;
    if (declaration == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Button %s not found!", name != nullptr ? name : "");
        return;
    }
    if (declaration->GetDragGroupName(this).IsEmpty()) return;
    *has = true;
    *minX = declaration->GetDragMinX();
    *minY = declaration->GetDragMinY();
    *maxX = declaration->GetDragMaxX();
    *maxY = declaration->GetDragMaxY();
}

void Page::GetRDragRegionOfButton(const char* name, bool* has, int* minX, int* minY, int* maxX, int* maxY) {
    DynaButton* declaration = m_pDynaPage != nullptr ? m_pDynaPage->SearchButton(name) : nullptr;
    *has = false;
    if (declaration == nullptr) {
        QVDebugMonitor("VodororDLL_Page", "Button %s not found!", name != nullptr ? name : "");
        return;
    }
    if (declaration->GetRDragGroupName(this).IsEmpty()) return;
    *has = true;
    *minX = declaration->GetRDragMinX();
    *minY = declaration->GetRDragMinY();
    *maxX = declaration->GetRDragMaxX();
    *maxY = declaration->GetRDragMaxY();
}
