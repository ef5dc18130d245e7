#pragma once
// The screens and buttons of child pages: a child page's screen inside its
// mother's screen or in a window of its own, and the button that stands for
// the child on its mother.  The runtime grows the classes; the members here
// are those the pages call.
#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/runtime/LiveScreen.h"
#include "VodororDLL/runtime/buttons/OnButton.h"

class Page;
class PDibPicture;

// The screen of a page with a window of its own.
class WinLiveScreen : public LiveScreen {
public:
    WinLiveScreen(Project* project, long width, long height, Page* page, bool own, LiveScreen* current, int x, int y,
                  short z);
};

// The screen of a child page drawn inside its mother's screen.
class LiveScreenChild : public LiveScreen {
public:
    LiveScreenChild(Project* project, long width, long height, Page* page, bool own, LiveScreen* mother, int x, int y,
                    short z);
    bool IsLiveScreenChild() override { return true; }
    // Activates the screen without a sound set.
    void ActivateChild(CObList* objects, const char* screenFile);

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
};

// The button of a child page with a window of its own.
class WinChildPageOnButton : public OnButton {
public:
    WinChildPageOnButton(WinLiveScreen* screen, Page* mother, Page* child);
    // Takes the window's place and size as the area it shows.
    void UpdateLastDisplayRect();
};
