#pragma once
// The screens and buttons of child pages: a child page's screen inside its
// mother's screen or in a window of its own, and the button that stands for
// the child on its mother.  The runtime grows the classes; the members here
// are those the pages call.
#include "VodororDLL/runtime/LiveScreen.h"
#include "VodororDLL/runtime/buttons/OnButton.h"

class Page;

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
};

// The button of a child page in its mother's window.
class ChildPageOnButton : public OnButton {
public:
    ChildPageOnButton(LiveScreenChild* screen, Page* mother, Page* child);
};

// The button of a child page with a window of its own.
class WinChildPageOnButton : public OnButton {
public:
    WinChildPageOnButton(WinLiveScreen* screen, Page* mother, Page* child);
    // Takes the window's place and size as the area it shows.
    void UpdateLastDisplayRect();
};
