#pragma once
// A bubble declaration of a page script: where a project's bubble shows on
// the page.  The page scripts build the class.
class Page;

class DynaBubble {
public:
    // Kill commands: the member they call (button commands family).  Hides
    // the bubble on the page.
    void Deactivate(Page* page);
};
