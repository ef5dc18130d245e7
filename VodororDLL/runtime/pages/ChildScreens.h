#pragma once
// The screens and buttons of child pages: a child page's screen inside its
// mother's screen or in a window of its own, and the button that stands for
// the child on its mother.  The runtime grows the classes; the members here
// are those the pages call.
// GetObject is also the name of a GDI macro (GetObjectA): the GDI header
// comes first, so that every file that sees these classes sees one name.
#include "Platform/gdi/Gdi.h"
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"

class Page;
class PDibPicture;

// The screen of a child page with a window of its own: a true-colour screen
// that draws into the page's window with the ordinary cycle, and an object
// on the mother's screen that stands for the window there (the child-page
// button shows it and hits it).  The screen owns the object: deleting the
// screen deletes the object; when the mother's screen deletes the object
// (killed, or the mother's screen goes first) the screen forgets it and
// stays its page's.
class WinLiveScreen : public LiveScreen16M {
public:
    // The object goes on `mother` (null: on no screen) at z-order `z`; the
    // position and `pictureFlag` are not used.
    WinLiveScreen(Project* project, long width, long height, Page* page, bool pictureFlag, LiveScreen* mother, int x,
                  int y, short z);
    ~WinLiveScreen() override;

    // The object on the mother's screen; null once that screen deleted it.
    ActiveObject* GetObject() const;
    // The name of the page's script ("" without a page, script or name).
    const CString& GetPageName() const { return m_PageName; }

private:
    class WindowObject;

    WindowObject* m_pObject = nullptr;
    CString m_PageName;
};

// The screen of a child page drawn inside its mother's screen.  It draws
// into a true-colour picture of its own, which an object on the mother's
// screen shows; the mother's cycle runs the child's cycle when it prepares
// that object, so only what changed inside the child reaches the mother's
// dirty list.  The screen owns the object and the picture; deleting the
// object (as the mother's screen does with its objects) deletes the screen.
class LiveScreenChild : public LiveScreen16M {
public:
    // `withMask`: the picture has a mask, so the child may be transparent.
    LiveScreenChild(Project* project, long width, long height, Page* page, bool withMask, LiveScreen* mother, int x,
                    int y, short z);
    ~LiveScreenChild() override;

    int IsZombie() override;
    bool IsLiveScreenChild() override { return true; }
    // Takes the base objects, loads them and lets the mother's sound set
    // include them.
    void ActivateChild(CObList* objects, const char* screenFile);
    void LoadBaseObjects(BaseObject* object, CObList* objects, Project* project, SoundServer* sounds) override;
    void UnloadBaseObjects(BaseObject* object, CObList* objects, SoundServer* sounds) override;
    // The picture's pixels go while deactivated and come back cleared.
    void Deactivate(SoundServer* sounds) override;
    void Reactivate(SoundServer* sounds, LiveScreen* previous) override;
    void Resize(int width, int height) override;

    // The child's object on the mother screen and the picture it shows (the
    // child's back buffer).
    ActiveObject* GetObject() const;
    PDibPicture* GetPicture() const;
    LiveScreen* GetMother() const { return m_pMother; }

    // The step of the child's cycle when neither its picture nor its object
    // changed: the child's area on the mother screen, (origin, width x
    // height) clipped to `clip`, goes to `area` (the empty rectangle when
    // nothing shows); each rectangle of `local`, dirtied inside the child,
    // is moved by `origin` and clipped to that area and joins `mother`.  An
    // opaque child (`noAlpha`) gives every one its `zOrder`; a transparent
    // child keeps the lowest z-order of rectangles that carry it, so that
    // everything below is redrawn there, and gives its z-order to the rest.
    // `local` is emptied; its rectangles are merged or freed.
    static void PassDirtyRects(CRectWithZOrderList& local, CRectWithZOrderList& mother, CRect2& area, CPoint32 origin,
                               int32_t width, int32_t height, short zOrder, bool noAlpha, const CRect2& clip);

private:
    class ChildObject;
    class ChildPicture;

    // The child's cycle, run when the mother prepares the child's object.
    void CycleInto(CRectWithZOrderList& dirty, CRect2& area, CPoint32 position, short zOrder, const CRect2& clip);
    void ClearPicture();

    ChildObject* m_pObject = nullptr;
    ChildPicture* m_pPicture = nullptr;
    LiveScreen* m_pMother = nullptr;
    SoundServer* m_pSoundServer = nullptr;
    int32_t m_nPictureChangeCount = 0;
};

// The button of a child page in its mother's window.
class ChildPageOnButton : public OnButton {
public:
    ChildPageOnButton(LiveScreenChild* screen, Page* mother, Page* child);

    // The bounding box of the picture's opaque pixels (mask byte 0), in
    // picture coordinates (left, top, right, bottom, rows upwards).  No
    // opaque pixel: left = width, right = 0, bottom = height, top =
    // height - 1, an empty rectangle.  A picture without a mask is opaque
    // everywhere.
    static CRect2 VisibleRectOf(const PDibPicture& picture);

    // Page input: the member it calls (page input family).  A click on the
    // child does not take the text focus away.
    bool GetIgnoreClickForTextFocus() const;
};

// The button of a child page with a window of its own.
class WinChildPageOnButton : public OnButton {
public:
    WinChildPageOnButton(WinLiveScreen* screen, Page* mother, Page* child);
    // Takes the window's place and size as the area it shows.
    void UpdateLastDisplayRect();

    // Page input: the member it calls (page input family), as above.
    bool GetIgnoreClickForTextFocus() const;
};
