#pragma once
// A page of the project with a 640 x 480 true-colour screen and a page script
// of its own, which the tests fill; without window, mother or turn.
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace testing_pages {

class ScriptScreenPage : public Page {
public:
    ScriptScreenPage(Project* project, const char* scriptName)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
          m_Screen(project, 640, 480, this),
          m_Script(scriptName) {
        m_pScreen = &m_Screen;
        m_pDynaPage = &m_Script;
    }
    ~ScriptScreenPage() override {
        m_pScreen = nullptr;
        m_pDynaPage = nullptr;
    }
    DynaPage& Script() { return m_Script; }

private:
    class Screen : public LiveScreen16M {
    public:
        Screen(Project* project, long width, long height, Page* page) : LiveScreen16M(project, width, height, page) {
            AllocateBitmap();
        }
    };
    Screen m_Screen;
    DynaPage m_Script;
};

}  // namespace testing_pages
