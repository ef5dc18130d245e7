#pragma once
// An edit-field or scroll-list declaration of a page script.  The page
// scripts build the class; the members here are those the pages call (page
// objects family).
#include "Platform/mfc/String.h"

class DynaSeq;
class Page;
class TextEdit;

class DynaEdit {
public:
    // Creates the field on the page; null when it cannot.
    TextEdit* Activate(Page* page);
    // The name of the page text the field shows.
    CString GetTextName(Page* page);

    // Page input: the members it calls (page input family).  Whether the
    // field is a formatted one; its Enter, mouse-in and mouse-out sequences
    // (null for none).
    bool IsFormatted();
    DynaSeq* GetEnterSeq();
    DynaSeq* GetInSeq();
    DynaSeq* GetOutSeq();
};
