/*
 * Keeps a plain function with its datum and calls it when the sequence is executed.
 */
#include "VodororDLL/runtime/conditions/CallbackSeq.h"

CallbackSeq::CallbackSeq(Function function, intptr_t datum) : m_pFunction(function), m_lData(datum) {}

void CallbackSeq::Execute(Page* page, DynaCloneHandler*, DynaSeq::SeqKind kind) {
    if (m_pFunction != nullptr) m_pFunction(page, kind, m_lData);
}
