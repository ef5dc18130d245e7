#pragma once
// A command sequence of a page script and the script interpreter that runs
// it.  The interpreter runs the commands one after the other on the page
// thread and suspends the rest of the sequence where a command waits: for a
// time (a page timer), until the page has handled the messages queued before
// (message 0x404 to the page's window), until a sound ends or a page
// function signals (a page callback), or until the next single step (the
// page's single-step slot).  What a suspended run needs to go on is a
// continuation record in the page thread's table (DynaContinuations.h);
// the timer, callback, slot or message carries only the record's token, so
// a token that is forged or whose record has gone does nothing.
//
// Times count from the start of the run, not from the end of the step
// before: [Wait(500), A, Wait(500), B] runs B 1000 ms after the start also
// when the first timer fired late; a step whose time has passed runs at the
// page's next timer check.  A wait for a sound or for a call restarts the
// count when the run goes on.
//
// Archive form: the version word (current 2, accepted 1..2, read before
// every sequence while the version read is 1), then the commands as objects
// in list order and a null object.  The sequence owns its commands.
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "Sources/DObject.h"

class DynaCloneHandler;
class DynaCom;
class Page;

class DynaSeq : public DObject {
    DECLARE_SERIAL(DynaSeq)
public:
    // The event that started a sequence; it decides which page event cancels
    // the sequence's pending wait.
    enum SeqKind : int {
        kMouseIn = 0,     // the mouse entered a button, a field took the focus
        kMouseOut = 1,    // the mouse left a button, a field lost the focus
        kClick = 2,       // a click, double click or cancelled click
        kDrag = 3,        // the start of a drag
        kPage = 4,        // page sequences, a press, a cancelled drag
        kRightClick = 5,  // a right click, right double click or cancelled one
    };

    DynaSeq();
    // Releases the commands; runs of the sequence still waiting end (their
    // records go, and their tokens do nothing from then on).
    ~DynaSeq() override;
    DynaSeq(const DynaSeq&) = delete;
    DynaSeq& operator=(const DynaSeq&) = delete;

    // Appends a command, which the sequence then owns.  Null is ignored.
    void AddCom(DynaCom* command);
    // Releases every command; waiting runs of the sequence end.
    void ResetComList();
    int GetComCount() const { return static_cast<int>(m_ComList.GetCount()); }

    // Runs the sequence from its first command on the page, starting now; an
    // empty sequence does nothing.
    virtual void Execute(Page* page, DynaCloneHandler* handler, SeqKind kind);
    // The commands as page-script text: "(", each command on a line of its
    // own indented by two tabs (separated by commas), then "\r\n\t)".
    virtual CString DumpSource() const;
    void Store(CArchive& ar);

    void Serialize(CArchive& ar) override;

    // The continuations, by token.  Each goes on with (or drops) the run its
    // record holds and frees the record; an unknown or stale token does
    // nothing.  staticDelayedExecute is also the handler of message 0x404
    // (its lParam), so tokens outside 1..0xFFFFFFFF are unknown.
    static void staticDelayedExecute(LPARAM token);
    static void staticDelayedExecuteCancelled(LPARAM token);
    static void staticSingleStepExecute(LPARAM token);

    // Pages: the member they call as they end (pages family).  Every record of
    // the page goes, also those a posted message, a timer or a callback
    // still names; a run of the page that is under way stops after the
    // command that ended the page.
    static void staticPageEnds(Page* page);
    // Reads a sequence (or null) that the reader then owns.
    static DynaSeq* ReadOwned(CArchive& ar);

    static short sm_versionDynaSeq;

protected:
    // The list text of DumpSource, from "(" on.
    CString DumpCommands() const;
    // Releases the commands (the destructor and ResetComList).
    void KillCommands();

    CObList m_ComList{10};  // DynaCom objects, owned, never null

private:
    // Runs from the command at `next` (null: nothing left), its times
    // counting from `start`, or from now with `startNow` (the clock wraps, so
    // no time value can stand for "now").
    void DelayedExecute(POSITION next, Page* page, DynaCloneHandler* handler, SeqKind kind, DWORD start, bool startNow);
    // One single step from the command at `next`.
    void SingleStepExecute(POSITION next, Page* page, DynaCloneHandler* handler, SeqKind kind);
};
