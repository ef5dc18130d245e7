// The page's script sequences: the page script's init, post-init, re-init,
// focus and no-focus sequences (super pages first), its click, right-click
// and key sequences, its key set, the callbacks of scripted buttons, the
// single step and the continuation of a waiting sequence.
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/keyboard/Keyboard.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/pages/ScriptChain.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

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
