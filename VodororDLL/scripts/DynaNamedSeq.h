#pragma once
// A command sequence of a page script that carries a name: a named key
// sequence or node-callback sequence.  The page scripts build the class; the
// members here are those the pages call (page input family).
#include "VodororDLL/scripts/DynaSeq.h"

class DynaNamedSeq : public DynaSeq {
public:
    explicit DynaNamedSeq(const char* name = nullptr);
    ~DynaNamedSeq() override;

    // The sequence's name ("" for none).  A key sequence's name carries its
    // key: one character, or a key-set code followed by the byte 0x01.
    const char* GetName() const;
};
