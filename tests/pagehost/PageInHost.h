#pragma once
// The fixture the settings pages' tests in the test host share: the
// process's one Host (SharedHost), checked ready before each test, and what
// the tests read off a shown page that the page-object interface hands out
// no other way (a text object's text, a button's state, whether an object
// is shown).  Test thread only.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "tests/pagehost/PageHost.h"
#include "tests/pagehost/RecordingFilter.h"

namespace pagehost {

class PageInHost : public testing::Test {
protected:
    void SetUp() override {
        host_ = &SharedHost();
        ASSERT_TRUE(host_->Ready()) << host_->Problem();
    }

    // A text object's text.
    static std::string Text(ShownPage& page, const char* name) {
        return static_cast<const char*>(page.EnginePage()->GetText(name));
    }
    // A button's state, -1 when the button is not there.
    static int ButtonState(ShownPage& page, const char* name) {
        OnButton* button = page.EnginePage()->GetOnButton(name);
        return button != nullptr ? button->GetState() : -1;
    }
    static bool ObjectShown(ShownPage& page, const char* name) { return page.EnginePage()->GetAO(name) != nullptr; }

    // The page of the filter's class, shown with the filter connected; null
    // (and the test failed) when the filter or the page could not be made.
    std::unique_ptr<ShownPage> OpenShown(SpiedFilter& filter, const char* name) {
        if (!filter.Ready()) {
            ADD_FAILURE() << "no " << name << " filter";
            return nullptr;
        }
        auto page = host_->Open(name);
        if (!page) {
            ADD_FAILURE() << host_->Problem();
            return nullptr;
        }
        page->Connect(filter.get());
        page->Show();
        return page;
    }

    Host* host_ = nullptr;
};

}  // namespace pagehost
