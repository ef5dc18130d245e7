#pragma once
// A command sequence of a page script, run by the script interpreter.  The
// page scripts grow the class; the members here are those the runtime's
// sequences made from code derive from (conditions family).
#include "Platform/mfc/Archive.h"
#include "Sources/DObject.h"

class DynaCloneHandler;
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
    ~DynaSeq() override;
    DynaSeq(const DynaSeq&) = delete;
    DynaSeq& operator=(const DynaSeq&) = delete;

    // Runs the sequence from its first command on the page; an empty
    // sequence does nothing.
    virtual void Execute(Page* page, DynaCloneHandler* handler, SeqKind kind);

    void Serialize(CArchive& ar) override;
    static short sm_versionDynaSeq;
};
