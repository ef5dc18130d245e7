#pragma once
// A page made directly, without window, script or mother, for tests of the
// services that call into a page.  A screen the test gives it stays the
// test's.
#include "VodororDLL/runtime/pages/Page.h"

namespace testing_pages {

class BarePage : public Page {
public:
    explicit BarePage(Project* project = nullptr)
        : Page(nullptr, project, nullptr, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) {}
    ~BarePage() override { m_pScreen = nullptr; }
};

}  // namespace testing_pages
