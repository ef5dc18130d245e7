#pragma once
// A screen the project compiler builds (authoring build only): the base
// objects of one combination of a page's choices and the screen archive
// they are compiled into.  The compiler grows the class; the members here
// are those the compiled page scripts call as they list their screens.
#include <list>

#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"

class BaseObject;
class CProgressDlg;
class CWnd;
class DynaPage;
class Project;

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

    // ---- What the project's compile steps call (not built yet; stand-ins:
    // tests/VodororDLL/doubles/CompileScreenDouble.cpp) ----------------------
    // Destroys and frees the screen (its base objects and page stay).
    void Kill();
    // Writes the screen archive (path, a backslash when missing, the file
    // name) and hands its data length to the project.
    void Compile(CProgressDlg* dialog, const char* path, Project* project);
    // Reads the data length of the archive an earlier compile wrote and
    // hands it to the project.
    void QuickCompile(CProgressDlg* dialog, const char* path, Project* project);
};

// ---- The selection dialog of the compile steps (not built yet; stand-in:
// tests/VodororDLL/doubles/CompileScreenDouble.cpp) --------------------------
// Mode 0 lists the screens, mode 1 the base objects; "GO!" moves each listed
// entry to the chosen list when selected, else to the other list, and ends
// with IDOK; "Cancel" ends with IDCANCEL.  The lists stay the caller's.
class CScreenSelect {
public:
    using ScreenList = CList<CompileScreen*, CompileScreen*>;
    using BaseObjectList = CList<BaseObject*, BaseObject*>;
    CScreenSelect(ScreenList* screens, ScreenList* chosenScreens, ScreenList* otherScreens,
                  std::list<BaseObject*>* baseObjects, BaseObjectList* chosenBaseObjects,
                  BaseObjectList* otherBaseObjects, int mode, CWnd* parent = nullptr);
    ~CScreenSelect();
    CScreenSelect(const CScreenSelect&) = delete;
    CScreenSelect& operator=(const CScreenSelect&) = delete;
    long DoModal();
};
