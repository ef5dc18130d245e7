#pragma once
// The screens and buttons of child pages: a child page's screen inside its
// mother's screen or in a window of its own, and the button that stands for
// the child on its mother and passes the mother's mouse input on to it.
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

    // The back buffer may change here: the window's button, which shows it,
    // takes the new one at once.
    int Activate(CObList* objects, const char* name, SoundServer* sounds) override;
    void Reactivate(SoundServer* sounds, LiveScreen* previous) override;
    void GetBuffersFrom(LiveScreen* other) override;
    void ReleaseBuffers() override;
    void Resize(int width, int height) override;

private:
    class WindowObject;

    void BufferChanged();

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
    // The child page has ended; the screen lives on with its object until
    // the mother's screen deletes that, and its objects no longer reach the
    // page.
    void ForgetPage() { m_pPage = nullptr; }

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

// What both child-page buttons do.  The button stands for the child page on
// its mother: it passes the mother's mouse presses, releases and mouse moves
// on to the child page, lets a press bring the child to the front and make it
// the active page, and drags the child unless the child's own pressed button
// is the one being dragged.  Drags and drops go to the child's button under
// the mouse.
class ChildPageButtonBase : public OnButton {
public:
    ~ChildPageButtonBase() override;

    // The visible rectangle moved to the object's current position.
    CRect2 GetLastDisplayRect() override;
    void Down() override;
    void Click() override;
    // With `release` the child page gets the release first.
    void SetInactive(bool inside, bool release) override;
    void SetRInactive(bool inside, bool release) override;
    void SetActive() override;
    void SetRActive() override;
    // The child's pressed button's answer while it has one.
    bool IsDragging() override;
    bool IsRDragging() override;
    bool CheckOut(int x, int y) override;
    bool CheckIn(int x, int y) override;
    int ExecDoDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    int ExecCheckDragDropFunc(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    // The child page learns its new position.
    void PoschangeCallback(int x, int y) override;
    bool IsChildPage() override { return true; }
    // A click on the child does not take the text focus away.
    virtual void IgnoreClickForTextFocus(bool ignore) { m_bIgnoreClickForTextFocus = ignore; }
    // A press does not bring the child to the front.
    virtual void IgnoreClickForPutToFront(bool ignore) { m_bIgnoreClickForPutToFront = ignore; }
    void ForgetChildPage() override { m_pChildPage = nullptr; }

    // Page input: the member it calls (page input family).
    bool GetIgnoreClickForTextFocus() const { return m_bIgnoreClickForTextFocus; }
    bool GetIgnoreClickForPutToFront() const { return m_bIgnoreClickForPutToFront; }
    // The child page; null once it has ended.
    Page* GetChildPage() const { return m_pChildPage; }
    // The part of the child that shows, relative to its position (left, top,
    // right, bottom, inclusive).
    const CRect2& GetVisibleRect() const { return m_VisibleRect; }

protected:
    // A button on `mother` at the object's position and z-order, shown by
    // the object with `shown` as its inactive picture, without callbacks;
    // the whole picture of width x height shows.
    ChildPageButtonBase(Page* mother, Page* child, ActiveObject* object, Picture* shown, int width, int height);

    // Whether a press on the button goes on to the child page.
    virtual bool PassesPresses() { return true; }
    // The visible rectangle taken again from the child's picture.
    virtual void UpdateLastDisplayRect() = 0;
    // The child is told of a press on it and brought to the front; the
    // answer is whether the child's pressed left button is a child-page
    // button itself, which then takes care of the focus.
    bool ChildPressed();
    // The root of the owner page's parent chain; null once detached.
    Page* RootPage() const;

    Page* m_pChildPage = nullptr;
    CRect2 m_VisibleRect;
    bool m_bIgnoreClickForTextFocus = false;
    bool m_bIgnoreClickForPutToFront = false;

private:
    // The owner page's mouse position as a mouse message's parameter for
    // the child page: its point in the child's window.
    LPARAM ChildMouse() const;
    // A press with the left (right) mouse button, passed on to the child
    // page first.
    void PressWith(bool right);
};

// The button of a child page in its mother's window: the child's object on
// the mother's screen, showing the child's picture.
class ChildPageOnButton : public ChildPageButtonBase {
public:
    ChildPageOnButton(LiveScreenChild* screen, Page* mother, Page* child);

    bool IsWinChildPage() override { return false; }
    void ForgetChildPage() override;

    // The bounding box of the picture's opaque pixels (mask byte 0), in
    // picture coordinates (left, top, right, bottom, rows upwards).  No
    // opaque pixel: left = width, right = 0, bottom = height, top =
    // height - 1, an empty rectangle.  A picture without a mask is opaque
    // everywhere.
    static CRect2 VisibleRectOf(const PDibPicture& picture);

protected:
    void UpdateLastDisplayRect() override;

private:
    LiveScreenChild* m_pChildScreen;
};

// The button of a child page with a window of its own: the window screen's
// object on the mother's screen, showing the screen's back buffer.  The
// window's area on the screen is the button's too.
class WinChildPageOnButton : public ChildPageButtonBase {
public:
    WinChildPageOnButton(WinLiveScreen* screen, Page* mother, Page* child);

    // A hit inside the child's window (edges included), else where the
    // object shows; the window's area counts even when disabled.
    int IsAt(int x, int y) override;
    int IsAtAndEnabled(int x, int y) override { return IsAt(x, y); }
    void Down() override;
    bool IsWinChildPage() override { return true; }
    // Takes the window screen's back buffer (again) as the picture shown and
    // its size as the visible rectangle: the page calls it when the window
    // changes size, the screen whenever its back buffer changes.
    void UpdateLastDisplayRect() override;

protected:
    // Only a press that reaches the window through the root page's window
    // (the child's mother is a page inside that window) goes on; the window
    // gets its own presses.
    bool PassesPresses() override;

private:
    WinLiveScreen* m_pChildScreen;
};
