#pragma once
// An object declaration of a page script.  The page scripts build the
// class; the members here are those the pages call (page objects family).
#include "Platform/mfc/String.h"

class ActiveObject;
class Page;

class DynaObject {
public:
    // Creates the declared object on the page and enters it by name.
    ActiveObject* Activate(Page* page);
    // The name of the picture the object plays as it dies ("" for none).
    CString GetToDieSeqName(Page* page);
};
