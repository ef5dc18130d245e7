#pragma once
// One running page of a project.  The runtime grows the class; the members
// here are those the filtered pictures' job thread calls, those of the
// page-class registry (VodororDLL/runtime/PageClassRegistry.h), those the
// script strings and values evaluate through and those the project's run
// loop and lookups call.
#include "Platform/win32/WinGeometry.h"
#include "Platform/win32/WinTypes.h"

class ActiveObject;
class AniWindow;
class CallBackSerializer;
class DynaPage;
class LiveScreen;
class Project;
class TransformMatrix;
struct PageListNode;

class Page {
public:
    // Thrown from a page turn: the kind (0 when the page window was
    // destroyed) and a return code.
    struct Exception {
        int kind;
        int code;
    };

    virtual ~Page() = default;

    // Creates and starts a page of the named compiled page script: a page of
    // a library class when the script names one (Project::GetPageConstructor),
    // in a window of its own when the window-page table lists it.  The page
    // clears *slot when it ends.  Null when the page cannot be made.
    static Page* CreatePage(AniWindow* window, Project* project, Page* mother, int x, int y, short z,
                            TransformMatrix* placement, TransformMatrix* drag, const char* name, const char* param,
                            Page** slot, Page* opener);

    // One turn of the page's loop; the page's result.  May throw Exception.
    int Run();
    // Ends and deletes the page.
    virtual void Kill();
    // The slot that holds the page, cleared when it ends.
    void SetPageSlot(Page** slot) { m_ppSlot = slot; }

    Project* GetProject() const { return m_pProject; }
    DynaPage* GetDynaPage() const { return m_pDynaPage; }
    LiveScreen* GetScreen() const { return m_pScreen; }
    // The mother page; null for a top page.
    Page* GetMother() const { return m_pMother; }
    // With a null name, the child page after `after` (the first for null);
    // null at the end.
    Page* FindChildPage(const char* name, Page* after);
    // True when the page shows in a window of its own; fills the frame
    // margins of that window (each pointer may be null).
    bool IsWinWinPage(int* left, int* bottom, int* right, int* top);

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

    // Motion paths: the member they call besides SetMaxWait (paths family).
    // The page's mouse position in page coordinates, as sampled this turn.
    void GetMousePos(POINT* point) const;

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

    // Callback serializers: the members they call (conditions family).
    // Raises the page's flag that some serializer is triggered (any thread).
    void CallBackSerializerTriggered();
    // Removes the serializer from the page's list and deletes it.
    void ClearCallback(CallBackSerializer* serializer);
    // Sets the function and datum called when a node sequence reaches a
    // callback node of that name; null and null clear them.
    void SetNodeCallback(const char* name, void (*callback)(void* data, short number), void* data);

    // Used by the node sequences: lowers the top page's wait of this turn
    // to `ms`, and calls the node callback of that name.
    void SetMaxWait(DWORD ms);
    void NodeCallback(const char* name, short value);

    // Active objects: forgets the object's entry in the page's map of
    // named objects (screens family).
    void RemoveActiveObjectFromMap(ActiveObject* object);

protected:
    Project* m_pProject = nullptr;
    DynaPage* m_pDynaPage = nullptr;
    LiveScreen* m_pScreen = nullptr;
    Page* m_pMother = nullptr;
    Page** m_ppSlot = nullptr;
};
