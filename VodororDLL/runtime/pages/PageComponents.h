#pragma once
// A page's component service (Page::m_components): it makes the page
// component the page script names, offers the page's named functions to
// the runnables and then to the page class, passes the turn's hooks, keys
// and component timers to the runnables, keeps the component objects made
// for the page, finds child pages by script name, and compiles script text
// into the page at run time (authoring build only,
// PageComponentsAuthoring.cpp).  The service holds one reference to each
// runnable and to the component's page interface and lets them go when the
// page ends.  Page thread only.
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/PageComponentState.h"

class Page;
struct IAnimRunnable;

class PageComponents : public PageComponentState {
public:
    explicit PageComponents(Page* page) : m_pPage(page) {}
    PageComponents(const PageComponents&) = delete;
    PageComponents& operator=(const PageComponents&) = delete;

    // Makes the component of the page script's class id (text form), if it
    // names one: a component that links itself gets a new component object
    // of the page; its page interface and its runnable (entered under the
    // component's name) are kept.  Any failure leaves that part out.
    void Make();
    // Tell the component's page interface that the page is initialised,
    // and that it has started (the end of its creation).
    void PageInitialized();
    void PageStarted();
    // As the page ends: the component objects still listed are told, the
    // runnables and the page interface are released.
    void Release();

    // Offers the call to each runnable until one handles it (*status 0);
    // *status stays -1 when none does.
    void Call(const char* function, const char* parameter, void* result, int size, int* status);
    // 0 when a runnable handled the call, -1 when none did (also without
    // runnables).  A number result is preset to -1; a text result points at
    // a process-wide 1024-character buffer, which the next call overwrites,
    // and is left alone without runnables.
    int CallForNumber(const char* function, const char* parameter, LONG* result);
    int CallForText(const char* function, const char* parameter, char** result);
    int CallWithoutResult(const char* function, const char* parameter);
    // The runnables' number result, else the page class's value function of
    // that name (own class first, then its bases); 0 with a trace line when
    // neither knows it.
    int CallValue(const char* function, const char* parameter);
    // Enters the runnable with a reference of its own, releasing one it
    // replaces; removing one releases it.
    void AddRunnable(const char* name, IAnimRunnable* runnable);
    void RemoveRunnable(const char* name);
    void AddObject(COAnimPage* object);
    void RemoveObject(COAnimPage* object);
    // The turn's hooks: child pages first, then this page's runnables.
    void RunLoopBefore(DWORD time);
    void RunLoopAfter(DWORD time);
    void EventKey(UINT key);
    // A component timer fired: "TimerCallback" with the datum goes to the
    // runnables.
    void TimerCallback(DWORD data);

    // With a null name, the child page after `after` (the first for null);
    // null at the end or when `after` is no child.
    Page* FindChildPage(const char* name, Page* after) const;

    // Compile script text into the page (authoring build only): page-script
    // text into a new empty page script of the project or into the page's
    // own, a string table, or sequences, each into a new base object of the
    // project.  A parse error writes a trace line; what was parsed stays.
    void ParseScript(const char* text, bool newPage);
    void ParseStrings(const char* text);
    void ParseSequences(const char* text);

private:
    Page* m_pPage;
};
