#pragma once
// One running page of a project.  The runtime grows the class; the members
// here are those the filtered pictures' job thread calls, those of the
// page-class registry (VodororDLL/runtime/PageClassRegistry.h) and those the
// script strings and values evaluate through.
#include "Platform/win32/WinTypes.h"

class AniWindow;
class DynaPage;
class Project;
class TransformMatrix;
struct PageListNode;

class Page {
public:
    virtual ~Page() = default;

    // The class record of the page's class.  A plain page answers pagePage;
    // a page class of a page-class library overrides it with its own record.
    virtual PageListNode* GetPageListNode();

    // The engine's own class record "Page", the only record of the engine's
    // chain.  Its constructor is the CreatePage below.
    static PageListNode pagePage;

    // The object on which the page class's member functions are called; a
    // page answers itself.
    virtual Page* PtrUmbastler2() { return this; }

    // The page's variable of that name, evaluated for the page; 0 when the
    // page has none.
    LONG GetValue(const char* name);

    // Offers a script call to the page's component.  0 when the component
    // answered, non-zero when it did not (also when the page has none).  The
    // number form sets *result to -1 first and then to the component's
    // number; the text form points *result at a process-wide 1024-character
    // buffer holding the component's text, which the next call overwrites.
    int COMFunktionsAufruf(const char* function, const char* parameter, LONG* result);
    int COMFunktionsAufruf(const char* function, const char* parameter, char** result);

    // Allocates and constructs a plain page with the constructor's arguments
    // (mother page, position and z-order, the compiled page script, the
    // parameter, the slot that holds the page, the page that opened it, the
    // placing and the dragging matrix).  It is the constructor function of the
    // record "Page".
    static Page* CreatePage(AniWindow* window, Project* project, Page* mother, int x, int y, short z,
                            DynaPage* dynaPage, const char* param, Page** slot, Page* opener,
                            TransformMatrix* placement, TransformMatrix* drag);

    // Enter and leave the page lock, which a page holds for the work of its
    // turn.  Recursive, like the critical section it stands for.
    static void Lock();
    static void Unlock();
    // Count the background threads working on pictures of running pages:
    // add 1 and answer the new count; subtract 1 when the count is above 0
    // and answer the count.
    static int IncrementActiveThreads();
    static int DecrementActiveThreads();
};
