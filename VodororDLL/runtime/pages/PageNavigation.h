#pragma once
// A page's navigation service (Page::m_navigation): go-to, go-sub, return
// and abort are queued during a turn and carried out after its work (the
// turn's last step); child pages are made at once.  Leaving a page hides
// its window and revokes its drops; deactivation and reactivation take a
// page's screen and sounds out of use and back.  `Request` is the page's
// request record (Page::NavigateRequest), which Page declares itself;
// PageNavigation.cpp makes the service for it.  The service's page owns its
// return page; the opener is not owned.  Page thread only.
#include "VodororDLL/runtime/pages/PageNavigationState.h"

class LiveScreen;
class Page;
class Project;
class SoundServer;
class TransformMatrix;

template <class Request>
class PageNavigation : public PageNavigationState<Request> {
public:
    explicit PageNavigation(Page* page) : m_pPage(page) {}
    PageNavigation(const PageNavigation&) = delete;
    PageNavigation& operator=(const PageNavigation&) = delete;

    // Queue a move after the page is left.  A go-to or go-sub the page's
    // filter refuses leaves the page as it is; a return from a page that is
    // no go-sub's target hides the page's button first.
    void Goto(const char* page, const char* param);
    void Gosub(const char* page, const char* param);
    void Return(int code);
    void Abort(int code);
    // Carries out the queued moves, child pages' first; the page's result
    // (a return or abort code, else 0).  The page may be gone afterwards.
    int Carry();
    // Takes back a move that could not be made: the page shows again, takes
    // drops and messages, and its button shows.
    void UndoLeave(bool dispatcherDetached);
    // Makes a child page in the page's list by z-order (highest first, a new
    // page before the pages of its own z-order); null when it cannot be made.
    Page* OpenChild(const char* page, const char* param, int x, int y, short z, TransformMatrix* matrix,
                    Project* project);
    // A window page hides and parks its window; a top or window page stops
    // taking drops.
    void Leave();
    // Child pages first; with `sounds` the page's button hides (shows).
    void Deactivate(SoundServer* sounds);
    void Reactivate(SoundServer* sounds, LiveScreen* previous);

private:
    Page* m_pPage;
};
