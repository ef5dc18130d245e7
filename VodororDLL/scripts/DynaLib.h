#pragma once
// A loaded page-class library: the engine's handle on a shared library that
// adds page classes.  The page scripts grow the class; the members here are
// those the project calls.  Not archived: the project archives the library
// file names and makes the objects again.
#include "Platform/ui/Window.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/PageClassRegistry.h"

class DynaLib : public DObject {
public:
    // Loads the library of that file name.
    explicit DynaLib(const char* fileName);
    ~DynaLib() override;
    DynaLib(const DynaLib&) = delete;
    DynaLib& operator=(const DynaLib&) = delete;

    // The constructor of the page class of exactly that name, or null.
    PageConstructor SearchConstructor(const char* className);
    // The library's icon of that resource name, or null.
    HICON LoadIconA(const char* name);
};
