#pragma once
// A page's navigation (Page::m_navigation): the page that opened it, the
// moves queued during the turn, and the page to return to after a go-sub.
// `Request` is the page's request type (Page::NavigateRequest), which the
// page declares itself.  The page owns its return page (it kills it as it
// ends); the opener is not owned.  Page thread only.
#include <list>

class Page;

template <class Request>
struct PageNavigationState {
    Page* m_pOpener = nullptr;
    std::list<Request> m_NavigateRequests;
    Page* m_pReturnPage = nullptr;
};
