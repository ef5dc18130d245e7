#pragma once
// A page-class library: the engine's handle on a shared library outside the
// engine that adds page classes.  The project makes one per library file
// when it loads or compiles, asks its libraries for the constructor of a
// page class and for icons by name, and kills them when it goes.  The
// library's classes are the chain of class records (PageClassRegistry.h)
// that its export "_GetFirstPageClass@0" answers; they are valid while the
// library is loaded.
//
// A library name is a plain file name.  It is looked for in the folder of
// the project file being read or compiled, then in the data folder of the
// settings ("Locations"/"Data" of the product "VOVuzarev"), each only when
// it is absolute; never in the current folder or the system's library
// folders.  Not archived: the project archives the library file names and
// makes the objects again.
#include <string>

#include "Platform/ui/Window.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/PageClassRegistry.h"

class DynaLib : public DObject {
public:
    // Loads the library of that file name, looked for in `projectFolder`
    // (the folder of the project file; null or empty: none) and then in the
    // settings' data folder.  A library that is refused, missing or does not
    // load is reported ("Unable to load Library %s %lx" on the debug channel
    // "VodororDLL_Dynalib" and in a message box) and has no classes; a
    // loaded one is reported as "Got Library %s, Pointer p = %lX,
    // PageListNode * = %lX" with its full name.  While SetDoNotLoad(true)
    // holds, nothing is loaded or reported.
    explicit DynaLib(const char* fileName, const char* projectFolder = nullptr);
    // Unloads the library with block allocation off in the selected memory
    // pool, so that its clean-up never carves from a project's pool; the
    // setting is restored afterwards.
    ~DynaLib() override;
    DynaLib(const DynaLib&) = delete;
    DynaLib& operator=(const DynaLib&) = delete;

    // The constructor of the first class record of exactly that name
    // (case-sensitive) along the library's chain, or null.
    PageConstructor SearchConstructor(const char* className);
    // The library's icon of that resource name, or null when the library is
    // not loaded or has none.
    HICON LoadIconA(const char* name);

    static void SetDoNotLoad(bool on) { sm_bDoNotLoad = on; }
    static bool GetDoNotLoad() { return sm_bDoNotLoad; }

private:
    // The full name of the file a library name stands for (the system's
    // text, '/' separators), or empty when the name is not a plain file name
    // or neither folder holds such a file.
    static std::string FindLibraryFile(const char* fileName, const char* projectFolder);

    HMODULE m_hLibrary = nullptr;
    PageListNode* m_pFirstPageClass = nullptr;

    static bool sm_bDoNotLoad;
};
