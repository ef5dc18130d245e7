#pragma once
// The name rewriting of a cloned script declaration.  Commands and script
// strings pass the handler along when they render names, so that a cloned
// button's sequences address the clone's objects.  The script declarations
// grow the interface; the base rewrites nothing.
#include "Platform/mfc/String.h"

class DynaButton;

class DynaCloneHandler {
public:
    virtual ~DynaCloneHandler() = default;

    // The button declaration behind the handler.
    virtual DynaButton* GetDynaButton() = 0;
    // The text with the clone's names rewritten; the base returns it as it is.
    virtual CString StringReplace(CString text) { return text; }
};
