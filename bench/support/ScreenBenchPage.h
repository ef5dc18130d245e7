#pragma once
// A page of a project with a true-colour screen of its own (its bitmap
// allocated) and an empty script the benchmark may fill, for benchmarks that
// draw widgets on a page.
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace bench_support {

class ScreenBenchPage : public Page {
public:
    explicit ScreenBenchPage(Project* project, long width = 640, long height = 480)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
          m_Screen(project, width, height, this),
          m_Script("bench") {
        m_pScreen = &m_Screen;
        m_pDynaPage = &m_Script;
    }
    ~ScreenBenchPage() override {
        m_pScreen = nullptr;
        m_pDynaPage = nullptr;
    }
    LiveScreen* Screen() { return &m_Screen; }
    DynaPage& Script() { return m_Script; }

private:
    class Screen16M : public LiveScreen16M {
    public:
        Screen16M(Project* project, long width, long height, Page* page)
            : LiveScreen16M(project, width, height, page) {
            AllocateBitmap();
        }
    };
    Screen16M m_Screen;
    DynaPage m_Script;
};

}  // namespace bench_support
