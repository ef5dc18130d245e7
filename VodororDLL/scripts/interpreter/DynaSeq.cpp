// Command sequences: the list of commands, its archive and script text, and
// the interpreter with its continuations.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

#include <atomic>
#include <cstdint>

#include "Platform/mfc/Exceptions.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"
#include "VodororDLL/scripts/commands/DynaCallCommands.h"
#include "VodororDLL/scripts/commands/DynaCom.h"
#include "VodororDLL/scripts/interpreter/DynaContinuations.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/commands/DynaHelpCommands.h"
#include "VodororDLL/scripts/commands/DynaKillCommands.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/commands/DynaNavigationCommands.h"
#include "VodororDLL/scripts/commands/DynaObjectCom.h"
#include "VodororDLL/scripts/commands/DynaPageCommands.h"
#include "VodororDLL/scripts/commands/DynaSoundCommands.h"
#include "VodororDLL/scripts/commands/DynaWaitCommands.h"

// Runs the commands of a sequence in order and suspends the rest where a command has to wait.
// Execute starts DelayedExecute at the first command; at a wait the position, page and times go
// into a DynaContinuations record, and a timer, callback, message or single-step slot gets its
// token. When that fires, a static method takes the record out and goes on from the stored
// position. Stored positions point into the command list, so the records must be dropped before
// the commands are released. The rest of the code archives the list and writes it as script text.
IMPLEMENT_SERIAL_VERSION(DynaSeq);
IMPLEMENT_SERIAL(DynaSeq, DObject, 1)

namespace {

constexpr short kDynaSeqVersion = 2;
constexpr short kDynaSeqOldest = 1;
constexpr short kDynaSeqPerObject = 1;

// The continuations as the page's timers and callbacks call them: the token
// is their datum.
void TimerDone(DWORD token) { DynaSeq::staticDelayedExecute(token); }
// A cancelled timer only drops its record, so the commands after the wait do not run.
void TimerCancelled(DWORD token) { DynaSeq::staticDelayedExecuteCancelled(token); }
void CallbackDone(void* token) { DynaSeq::staticDelayedExecute(reinterpret_cast<LPARAM>(token)); }
void CallbackCancelled(void* token) { DynaSeq::staticDelayedExecuteCancelled(reinterpret_cast<LPARAM>(token)); }
void SingleStep(void* token) { DynaSeq::staticSingleStepExecute(reinterpret_cast<LPARAM>(token)); }

// The command classes of this share that archives name.  Referring to them
// links their code wherever sequences are read: from a static library the
// linker takes only what something refers to.
[[gnu::used]] const CRuntimeClass* const kCommandClasses[] = {
    RUNTIME_CLASS(DynaCall),           RUNTIME_CLASS(DynaWaitCall),
    RUNTIME_CLASS(DynaWait),           RUNTIME_CLASS(DynaStartSingleStep),
    RUNTIME_CLASS(DynaStopSingleStep), RUNTIME_CLASS(DynaSingleStep),
    RUNTIME_CLASS(DynaGosub),          RUNTIME_CLASS(DynaGoto),
    RUNTIME_CLASS(DynaReturn),         RUNTIME_CLASS(DynaStopSound),
    RUNTIME_CLASS(DynaStartSound),     RUNTIME_CLASS(DynaWaitSound),
    RUNTIME_CLASS(DynaCancel),         RUNTIME_CLASS(DynaCont),
    RUNTIME_CLASS(DynaCursorCom),      RUNTIME_CLASS(DynaRadioCom),
    RUNTIME_CLASS(DynaButtonCom),      RUNTIME_CLASS(DynaKillButtonCom),
    RUNTIME_CLASS(DynaDisableButtons), RUNTIME_CLASS(DynaEnableButtons),
    RUNTIME_CLASS(DynaDisableButton),  RUNTIME_CLASS(DynaEnableButton),
    RUNTIME_CLASS(DynaKillObjectCom),  RUNTIME_CLASS(DynaKillDialogCom),
    RUNTIME_CLASS(DynaKillRadioCom),   RUNTIME_CLASS(DynaKillEditCom),
    RUNTIME_CLASS(DynaKillBubbleCom),  RUNTIME_CLASS(DynaKillMenuCom),
    RUNTIME_CLASS(DynaKillCancel),     RUNTIME_CLASS(DynaBlit),
    RUNTIME_CLASS(DynaHelpCom),        RUNTIME_CLASS(DynaObjectCom),
    RUNTIME_CLASS(DynaDialogCom),      RUNTIME_CLASS(DynaBubbleCom),
    RUNTIME_CLASS(DynaMenuCom)};

// The token travels in the pointer's value; the pointer is never dereferenced here.
void* AsDatum(DWORD token) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(token)); }

}  // namespace

DynaSeq::DynaSeq() = default;

DynaSeq::~DynaSeq() { KillCommands(); }

void DynaSeq::AddCom(DynaCom* command) {
    if (command != nullptr) m_ComList.AddTail(command);
}

void DynaSeq::ResetComList() { KillCommands(); }

// Runs of this sequence under way on this thread are marked as over too, so DelayedExecute leaves
// its loop instead of reading on in the emptied list.
void DynaSeq::KillCommands() {
    // A waiting run would go on at a command that is gone.
    DynaContinuations::ForgetSequence(this);
    while (!m_ComList.IsEmpty()) DObject::Kill(static_cast<DynaCom*>(m_ComList.RemoveHead()));
}

void DynaSeq::Execute(Page* page, DynaCloneHandler* handler, SeqKind kind) {
    if (m_ComList.IsEmpty()) return;
    // The start time of 0 is a filler: with startNow set, DelayedExecute reads the clock itself.
    DelayedExecute(m_ComList.GetHeadPosition(), page, handler, kind, 0, true);
}

// ---- The interpreter ----------------------------------------------------------

void DynaSeq::DelayedExecute(POSITION next, Page* page, DynaCloneHandler* handler, SeqKind kind, DWORD start,
                             bool startNow) {
    if (m_ComList.IsEmpty() || page == nullptr) return;
    // The clock is read once for the whole run, so commands that take long do not push later waits
    // back.
    if (startNow) start = animTimeGetTime();
    // Registered before the first command runs, so that one which ends the page or releases this
    // sequence can stop the loop. Once the run is over, the page, the list and the position must
    // not be used.
    const DynaContinuations::Run run(page, this);
    while (next != nullptr && !run.IsOver()) {
        // GetNext moves the position on before the command runs, so the record built below already
        // names the command after it.
        auto* command = static_cast<DynaCom*>(m_ComList.GetNext(next));
        page->SetLastDynaCom(command);
        DynaContinuation rest{this, next, page, handler, kind, start};
        switch (command->GetComType()) {
            case DynaCom::kCall:
            case DynaCom::kWait: {
                const LONG value = command->ExecuteValue(page, handler);
                // Must precede any use of the page or the table: a record added now would belong
                // to a page or sequence already forgotten, and nothing would drop it.
                if (run.IsOver()) return;
                // A call with a negative value does not wait and the loop goes on, while a wait
                // with a negative value suspends the run.
                if (value < 0 && command->GetComType() == DynaCom::kCall) break;
                if (value < 0) {
                    // After every message the page's window has queued.
                    page->DynaSeqWaitUntilSystemIsReady(DynaContinuations::Add(rest));
                    return;
                }
                // The value counts from the run's start, not from now. With start 1000 and value
                // 500 the rest is due at 1500; if the clock already shows 1520, the time left is
                // -20 and the timer gets 0. The rest keeps 1500 as its start, so a following wait
                // of 500 is due at 2000 although this one was late.
                rest.start = start + static_cast<DWORD>(value);
                // The clock wraps: the time left is a signed difference.
                const int32_t left = static_cast<int32_t>(rest.start - animTimeGetTime());
                const DWORD token = DynaContinuations::Add(rest);
                Page::TimerCallback* timer =
                    page->SetTimerDirect(left > 0 ? static_cast<DWORD>(left) : 0, &TimerDone, token, &TimerCancelled);
                // The kind picks the page event that cancels the timer: a wait begun by the mouse
                // entering is dropped when it leaves. Drag and page sequences have no such event.
                switch (kind) {
                    case kMouseIn: page->SetTimerToKillOnOutof(timer, this); break;
                    case kMouseOut: page->SetTimerToKillOnInto(timer, this); break;
                    case kClick: page->SetTimerToKillOnClickCancel(timer, this); break;
                    case kRightClick: page->SetTimerToKillOnRClickCancel(timer, this); break;
                    default: break;
                }
                return;
            }
            case DynaCom::kWaitSound: {
                auto* wait = dynamic_cast<DynaWaitSound*>(command);
                if (wait == nullptr) break;
                // The rest takes its start time from the clock when the callback comes, so the
                // time spent waiting for the sound does not use up later waits.
                rest.startNow = true;
                page->SetDirectSoundCallback(&CallbackDone, &CallbackCancelled, wait->GetSoundName(page),
                                             wait->GetVolumeGroup(), AsDatum(DynaContinuations::Add(rest)));
                return;
            }
            case DynaCom::kStartSingleStep:
                // With no command left there is nothing to step through, so the slot is not set
                // and the run simply ends.
                if (next != nullptr) {
                    rest.singleStep = true;
                    page->SetSingleStepper(&SingleStep, &CallbackCancelled, AsDatum(DynaContinuations::Add(rest)));
                }
                return;
            case DynaCom::kWaitCall: {
                auto* call = dynamic_cast<DynaWaitCall*>(command);
                if (call == nullptr) break;
                rest.startNow = true;
                // The callback and its record are set up before the call runs, because the call is
                // handed the trigger. If the call ends the page, the record is already in the
                // table and is dropped with the others.
                std::atomic<int>* trigger = page->SetDirectEventCallback(&CallbackDone, &CallbackCancelled,
                                                                         AsDatum(DynaContinuations::Add(rest)));
                call->Execute(page, handler, trigger);
                return;
            }
            default: command->Execute(page, handler); break;
        }
    }
}

// Runs one command and puts the rest back into the page's slot under a new token. A stop command
// instead hands the rest to DelayedExecute, which runs on with a fresh start time.
void DynaSeq::SingleStepExecute(POSITION next, Page* page, DynaCloneHandler* handler, SeqKind kind) {
    if (next == nullptr || page == nullptr) return;
    const DynaContinuations::Run run(page, this);
    auto* command = static_cast<DynaCom*>(m_ComList.GetNext(next));
    page->SetLastDynaCom(command);
    if (command->GetComType() == DynaCom::kStopSingleStep) {
        DelayedExecute(next, page, handler, kind, 0, true);
        return;
    }
    // Its plain Execute: waits of every kind do not wait here.
    command->Execute(page, handler);
    // The command may have ended the page or released the sequence; then the page must not be
    // touched and no new record added.
    if (run.IsOver() || next == nullptr) return;
    DynaContinuation rest{this, next, page, handler, kind, animTimeGetTime()};
    rest.singleStep = true;
    page->SetSingleStepper(&SingleStep, &CallbackCancelled, AsDatum(DynaContinuations::Add(rest)));
}

void DynaSeq::staticDelayedExecute(LPARAM token) {
    DynaContinuation record;
    // Take removes the record and releases the table's lock before the run goes on. A second call
    // with the same token therefore finds nothing, and the run can add records of its own without
    // blocking on the lock.
    if (!DynaContinuations::Take(token, record)) return;
    record.sequence->DelayedExecute(record.next, record.page, record.handler, record.kind, record.start,
                                    record.startNow);
}

void DynaSeq::staticDelayedExecuteCancelled(LPARAM token) {
    DynaContinuation record;
    DynaContinuations::Take(token, record);
}

void DynaSeq::staticSingleStepExecute(LPARAM token) {
    DynaContinuation record;
    if (!DynaContinuations::Take(token, record)) return;
    record.sequence->SingleStepExecute(record.next, record.page, record.handler, record.kind);
}

void DynaSeq::staticPageEnds(Page* page) {
    // Also marks runs of this page under way on this thread, so they stop when control returns to
    // them.
    DynaContinuations::ForgetPage(page);
    DynaBubble::staticPageEnds(page);
}

// ---- Script text and archive ----------------------------------------------------

void DynaSeq::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionDynaSeq, kDynaSeqVersion, *this);
        return;
    }
    SerialInit::LoadVersion(ar, sm_versionDynaSeq, kDynaSeqPerObject, kDynaSeqOldest, kDynaSeqVersion);
    // Loading replaces the commands instead of appending to them, and drops waiting runs that
    // point into the old list.
    KillCommands();
    // The sequence owns its commands: each is a new object of this read.
    while (CObject* object = ar.ReadOwnedObject(RUNTIME_CLASS(DynaCom))) {
        m_ComList.AddTail(static_cast<DynaCom*>(object));
    }
}

DynaSeq* DynaSeq::ReadOwned(CArchive& ar) { return static_cast<DynaSeq*>(ar.ReadOwnedObject(RUNTIME_CLASS(DynaSeq))); }

// Two commands A and B give "(", a new line with A, a comma, a new line with B, and the closing
// bracket on its own line. An empty sequence gives just the two brackets on separate lines.
CString DynaSeq::DumpCommands() const {
    CString text = "(";
    bool first = true;
    for (POSITION position = m_ComList.GetHeadPosition(); position != nullptr;) {
        const auto* command = static_cast<const DynaCom*>(m_ComList.GetNext(position));
        text += first ? "\r\n\t\t" : ",\r\n\t\t";
        text += command->DumpSource();
        first = false;
    }
    return text + "\r\n\t)";
}

CString DynaSeq::DumpSource() const { return DumpCommands(); }
