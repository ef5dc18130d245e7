// A cloned button declaration deleted while buttons it made still run: the
// buttons, their page's click keys and the hold-repeat of the page no longer
// reach it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/PageCommonObjectCollection.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "tests/VodororDLL/runtime/pages/InputTestPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// Notes its name when it runs.
class NamedSeq : public DynaSeq {
public:
    // Keeps a reference to the caller's list, which must therefore outlive every run of the
    // sequence.
    NamedSeq(std::string name, std::vector<std::string>& runs) : name_(std::move(name)), runs_(runs) {}
    void Execute(Page*, DynaCloneHandler*, SeqKind) override { runs_.push_back(name_); }

private:
    std::string name_;
    std::vector<std::string>& runs_;
};

// Owns the project that its base reaches through a plain pointer. The destructor takes the buttons
// down while the project still exists, then clears the pointer, because project_ is destroyed
// before the base class destructor runs.
class ClonePage : public testing_input::InputPage {
public:
    ClonePage() { m_pProject = project_.get(); }
    ~ClonePage() override {
        DestroyWithSubClass();
        m_pProject = nullptr;
    }

private:
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
};

using Runs = std::vector<std::string>;

TEST(ClonedButtonLifetime, ButtonsAndTheirPageForgetADeletedClone) {
    ClonePage page;
    Runs runs;
    DynaButton_Scripted source("A");
    source.SetClickSeq(new NamedSeq("click", runs));
    source.SetDownSeq(new NamedSeq("down", runs));
    source.SetClickKey("k");
    // The clone is given no sequences or key of its own; what its buttons run below comes from the
    // source.
    auto clone = std::make_unique<DynaButton_Cloned>("B", &source, "A", "B");
    // Two activations: the earlier button runs on as well.
    OnButton* first = clone->Activate(&page);
    OnButton* second = clone->Activate(&page);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ASSERT_NE(first, second);
    first->Click();
    second->Down();
    bool handled = false;
    page.ExecuteButtonKeyClick('k', 0, handled);
    EXPECT_TRUE(handled);
    // One entry for each action: the first button's click, the second's down, and the key. The key
    // runs the click sequence once although two buttons were made.
    EXPECT_EQ(runs, (Runs{"click", "down", "click"}));
    runs.clear();

    // The old address is kept only to be sent as an event parameter; nothing here reads through
    // it.
    const DynaButton* gone = clone.get();
    clone.reset();
    // Both buttons outlive their declaration. They must have dropped their pointer to it, and
    // clicking or pressing them must then run nothing.
    for (OnButton* button : {first, second}) {
        EXPECT_EQ(button->GetDynaButton(), nullptr);
        button->Click();
        button->Down();
    }
    handled = false;
    page.ExecuteButtonKeyClick('k', 0, handled);
    EXPECT_FALSE(handled) << "the click key went with the clone";
    PageCommonObjectCollection* collection = page.GetPageCollection();
    ASSERT_NE(collection, nullptr);
    CommonObjectEventManager::staticSendEvent(0, collection->GetID(), PageCommonObjectCollection::kHoldRepeat,
                                              const_cast<DynaButton*>(gone), 0, 0);
    // Covers the clicks and downs of the loop, the key and the late hold-repeat event together, as
    // runs was cleared before the clone went.
    EXPECT_TRUE(runs.empty());

    // The source's own button is untouched.
    OnButton* own = source.Activate(&page);
    ASSERT_NE(own, nullptr);
    own->Click();
    // The same event with a living declaration does run its down sequence, which shows that the
    // silence above came from the deleted clone and not from an event that reaches nobody.
    CommonObjectEventManager::staticSendEvent(0, collection->GetID(), PageCommonObjectCollection::kHoldRepeat, &source,
                                              0, 0);
    EXPECT_EQ(runs, (Runs{"click", "down"}));
}

}  // namespace
