// A component that keeps the faces of its component object after the page
// has ended: every face answers E_UNEXPECTED, nothing reaches the dead page
// or its event manager, and the last release ends no page.
#include <gtest/gtest.h>

#include <memory>

#include "VodororDLL/runtime/components/COAnimPage.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "tests/VodororDLL/runtime/components/TestPageComponent.h"
#include "tests/VodororDLL/support/BarePage.h"

namespace {

using testing_components::TestPageComponent;

TEST(COAnimPageLifetime, FacesKeptPastThePageAnswerUnexpected) {
    auto page = std::make_unique<testing_pages::BarePage>();
    auto* component = new TestPageComponent;
    component->AddRef();
    component->Link(new COAnimPage(nullptr, page.get(), false), nullptr);
    component->Show("component", "LifetimeEvents");
    // A host's bound object, still held when the page ends.
    auto* bound = new COAnimPage(nullptr, page.get(), true);
    bound->AddRef();
    IAnimPageObjects* boundObjects = nullptr;
    ASSERT_EQ(bound->QueryInterface(IID_IAnimPageObjects, reinterpret_cast<void**>(&boundObjects)), S_OK);

    page.reset();

    EXPECT_EQ(component->page->SetTimer(10, "t", "data"), E_UNEXPECTED);
    EXPECT_EQ(component->page->AddRunnable("again", static_cast<IAnimRunnable*>(component)), E_UNEXPECTED);
    Page* seen = reinterpret_cast<Page*>(&component);
    EXPECT_EQ(component->page->GetPagePtr(&seen), E_UNEXPECTED);
    EXPECT_EQ(seen, nullptr);
    EXPECT_EQ(component->objects->ObjectOn("ball"), E_UNEXPECTED);
    EXPECT_EQ(component->objects->TextSet("label", "text"), E_UNEXPECTED);
    int x = 7, y = 7;
    EXPECT_EQ(component->objects->MouseGetPosition(&x, &y), E_UNEXPECTED);
    EXPECT_EQ(x + y, 14) << "outputs untouched";
    EXPECT_EQ(component->compiler->ParseStringTable("x"), E_UNEXPECTED);
    EXPECT_EQ(component->fonts->Reset(), E_UNEXPECTED);
    LONG result = 0;
    EXPECT_EQ(component->dispatcher->SendEventValue(1, 0x5001, 0, &result), E_UNEXPECTED);
    EXPECT_EQ(component->dispatcher->Request("LifetimeEvents", &result), E_UNEXPECTED);
    EXPECT_EQ(boundObjects->ButtonOff("knob"), E_UNEXPECTED);

    // Closing the component releases the faces: the object goes quietly,
    // and the bound one ends no page.
    component->Close("component", "LifetimeEvents");
    EXPECT_EQ(component->Release(), 0u);
    boundObjects->Release();
    EXPECT_EQ(bound->Release(), 0u);
}

TEST(COAnimPageLifetime, AnObjectReleasedBeforeItsPageLeavesThePageAlone) {
    testing_pages::BarePage page;
    auto* object = new COAnimPage(nullptr, &page, false);
    object->AddRef();
    EXPECT_EQ(object->Release(), 0u);
    // The page ends later without telling the freed object anything.
}

}  // namespace
