#pragma once
// A stand-in for the running pages, for the engine's tests: Page::CreatePage
// by name makes a ScriptedPage when the test gave a turn function for the
// name (null otherwise), Page::Run calls that function, and every page made
// and killed is recorded.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "VodororDLL/runtime/Page.h"

namespace doubles {

class ScriptedPage;

// One turn of a page: the page and the turn's number from 1; answers the
// turn's result.  It may end the page (ScriptedPage::End) or throw
// Page::Exception.
using PageTurn = std::function<int(ScriptedPage& page, int turn)>;

struct PageCreation {
    std::string name;
    std::string param;
    Project* project;
    Page** slot;
};

struct PageRunServices {
    std::map<std::string, PageTurn> pages;  // the pages CreatePage can make, by name
    std::vector<PageCreation> created;
    std::vector<std::string> killed;        // names of the pages killed
};

PageRunServices& PageRuns();

// Sets the state for its lifetime, then empties it again.
class ScopedPageRuns {
public:
    explicit ScopedPageRuns(PageRunServices services) { PageRuns() = std::move(services); }
    ~ScopedPageRuns() { PageRuns() = PageRunServices{}; }
    ScopedPageRuns(const ScopedPageRuns&) = delete;
    ScopedPageRuns& operator=(const ScopedPageRuns&) = delete;
};

// A page whose turns the test scripts, and whose place among pages (project,
// compiled script, screen, mother, children, own window) the test sets.
class ScriptedPage : public Page {
public:
    explicit ScriptedPage(std::string name = {}, PageTurn turn = {}) : name_(std::move(name)), turn_(std::move(turn)) {}

    const std::string& Name() const { return name_; }
    // Clears the page's slot; Page::Run deletes the page after the turn.
    void End();
    bool Ended() const { return ended_; }
    int NextTurn() { return ++turns_; }
    const PageTurn& Turn() const { return turn_; }

    void SetProject(Project* project) { m_pProject = project; }
    void SetDynaPage(DynaPage* dynaPage) { m_pDynaPage = dynaPage; }
    void SetScreen(LiveScreen* screen) { m_pScreen = screen; }
    void SetMother(Page* mother) { m_pMother = mother; }
    // Children are answered by FindChildPage in the order added.
    void AddChild(Page* child) { children_.push_back(child); }
    const std::vector<Page*>& Children() const { return children_; }
    // Makes the page one shown in a window of its own, with these margins.
    void SetOwnWindow(int left, int bottom, int right, int top) {
        ownWindow_ = true;
        margins_ = {left, bottom, right, top};
    }
    bool OwnWindow() const { return ownWindow_; }
    const std::vector<int>& Margins() const { return margins_; }

private:
    std::string name_;
    PageTurn turn_;
    int turns_ = 0;
    bool ended_ = false;
    std::vector<Page*> children_;
    bool ownWindow_ = false;
    std::vector<int> margins_;
};

}  // namespace doubles
