#pragma once
// The continuations of suspended script runs.  A run that waits leaves a
// record here and hands out only the record's token, a number that is never
// given twice while the process runs (after 2^32 - 1 tokens the count wraps
// and skips tokens still in use).  Whoever goes on with the run takes the
// record out by its token; an unknown token (forged, or of a record that has
// gone) finds nothing.  Records go when they are taken, when their page ends
// and when their sequence is released.
//
// The records are used on the page thread; the table is locked, so a token
// may also be dropped from another thread.
#include <cstddef>

#include "Platform/mfc/Collections.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"

class DynaCloneHandler;
class Page;

struct DynaContinuation {
    DynaSeq* sequence = nullptr;
    POSITION next = nullptr;  // the next command; null: nothing left
    Page* page = nullptr;
    DynaCloneHandler* handler = nullptr;
    DynaSeq::SeqKind kind = DynaSeq::kPage;
    DWORD start = 0;          // engine clock: the times of the rest count from it
    bool startNow = false;    // they count from when the run goes on instead
    bool singleStep = false;  // the page's pending single step
};

class DynaContinuations {
public:
    // Enters the record and answers its token.  A single-step record replaces
    // the page's earlier one, whose record goes (the page's single-step slot
    // keeps one continuation).
    static DWORD Add(const DynaContinuation& record);
    // Takes the record of the token out of the table; false when there is
    // none (tokens outside 1..0xFFFFFFFF included).
    static bool Take(LPARAM token, DynaContinuation& record);
    // Drops the records of the page, or of the sequence.
    static void ForgetPage(const Page* page);
    static void ForgetSequence(const DynaSeq* sequence);
    // The records in the table.
    static std::size_t Count();

    // A run under way on this thread: it learns when its page ends or its
    // sequence's commands are released, so that it stops there.
    class Run {
    public:
        Run(const Page* page, const DynaSeq* sequence);
        ~Run();
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;

        bool IsOver() const { return m_bOver; }

    private:
        friend class DynaContinuations;
        const Page* m_pPage;
        const DynaSeq* m_pSequence;
        bool m_bOver = false;
        Run* m_pOuter;
    };
};
