#pragma once
// A screen the project compiler builds (authoring build only): the base
// objects of one combination of a page's choices and the screen archive
// they are compiled into.  The compiler grows the class; the members here
// are those the compiled page scripts call as they list their screens.
#include "Platform/mfc/String.h"

class BaseObject;
class DynaPage;

class CompileScreen {
public:
    // An empty screen.
    CompileScreen();
    virtual ~CompileScreen();
    CompileScreen(const CompileScreen&) = delete;
    CompileScreen& operator=(const CompileScreen&) = delete;

    void SetName(CString name);
    // The screen archive it is compiled into.
    void SetFileName(CString name);
    void SetDynaPage(DynaPage* page);
    // Appends a base object of the screen; answers 1.
    int AddBaseObject(BaseObject* object);
};
