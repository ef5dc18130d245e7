#pragma once
// A script sequence made from code: in place of commands it runs a plain
// function with the page, the kind of the event that started it and a datum
// of its own, so that buttons made by code fill the same sequence slots as
// scripted ones.  The datum may carry a pointer.
#include <cstdint>

#include "VodororDLL/scripts/interpreter/DynaSeq.h"

class CallbackSeq : public DynaSeq {
public:
    using Function = void (*)(Page* page, DynaSeq::SeqKind kind, intptr_t datum);

    CallbackSeq(Function function, intptr_t datum);

    // Calls the function with (page, kind, datum); without a function it
    // does nothing.  The clone handler is not used.
    void Execute(Page* page, DynaCloneHandler* handler, DynaSeq::SeqKind kind) override;

private:
    Function m_pFunction;
    intptr_t m_lData;
};
