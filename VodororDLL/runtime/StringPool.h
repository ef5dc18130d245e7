#pragma once
// The names of a CAS project archive, each written once and referred to by
// index afterwards.  The runtime grows the class; the members here are those
// the pictures call.
#include "Platform/mfc/Archive.h"

class StringPool {
public:
    // Writes the text (null allowed) as a reference into the pool.
    void Store(CArchive& ar, const char* text);
    // Reads one reference written by Store; null for a null text.  The pool
    // owns the text.
    const char* Load(CArchive& ar);
};
