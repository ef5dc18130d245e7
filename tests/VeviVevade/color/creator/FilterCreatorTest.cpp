// The filter directory over a registry of the test's own: its list and
// order, creation by name and position, settings pages linked to a host,
// chains, and a machine without the category manager.
#include "VeviVevade/color/creator/FilterCreator.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/testing/RecordingMessageBoxes.h"
#include "VeviVevade/color/chain/FilterChain.h"
#include "VeviVevade/color/framework/FilterObjectMap.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "tests/VeviVevade/color/creator/CreatorTestObjects.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using creatortest::Dialog;
using creatortest::RankedFilter;
using creatortest::TestClass;
using creatortest::TestRegistry;
using filtertest::NameOf;

// One reference on a new creator.
struct CreatorPtr {
    // The check is an EXPECT because a fatal gtest assertion cannot be used in a constructor. The
    // pointer's null initialiser has already run by now, which gives the destructor something
    // defined to test if creation fails.
    CreatorPtr() {
        EXPECT_EQ(CreateFilterObject<CVeviVevadeCreator>(IID_IAnimFilterCreator, reinterpret_cast<void**>(&creator)),
                  S_OK);
    }
    // Gives back the one reference taken in the constructor. Do not copy a CreatorPtr: each copy
    // would release that same reference.
    ~CreatorPtr() {
        if (creator != nullptr) creator->Release();
    }
    IAnimFilterCreator* operator->() const { return creator; }
    IAnimFilterCreator* creator = nullptr;
};

// The list as "ProgID type" texts.
std::vector<std::string> Listed(IAnimFilterCreator* creator) {
    // Walks the positions 0 to count - 1 through the public interface, so it shows the order a
    // client sees. Name and type are reset for each position, so a failed read gives an empty name
    // with -1 and not the previous entry's values.
    std::vector<std::string> listed;
    int count = 0;
    creator->GetCount(&count);
    for (int i = 0; i < count; ++i) {
        char name[64] = {};
        int type = -1;
        EXPECT_EQ(creator->GetNameAndType(i, name, sizeof name, &type), S_OK);
        listed.push_back(std::string(name) + " " + std::to_string(type));
    }
    return listed;
}

// The registry member is built before each test body and outlives its locals, so a creator made in
// a test finds the classes until it is gone. Tests register their classes first and make the
// creator afterwards.
class FilterCreator : public ::testing::Test {
protected:
    // Runs after the body's locals are destroyed, so a filter still alive at this point means that
    // a reference was leaked by the test or by the code it ran.
    void TearDown() override { EXPECT_EQ(RankedFilter::alive, 0); }
    TestRegistry registry_;
};

TEST_F(FilterCreator, ListsTheCategoryByTypeLargestFirstAndEqualTypesInCategoryOrder) {
    // Three classes of type 7 in registration order 1, 2, 3; the category
    // lists them in an order of its own, which the creator keeps.
    registry_.Register(TestRegistry::ClassId(1), {"Test.Seven.A", 7});
    // The braces give ProgID, type, priority, kind of settings page, whether making the object
    // fails, and whether the class is in the category. Trailing fields may be left out.
    registry_.Register(TestRegistry::ClassId(2), {"Test.Nine", 9});
    registry_.Register(TestRegistry::ClassId(3), {"Test.Seven.B", 7});
    registry_.Register(TestRegistry::ClassId(4), {"Test.Zero", 0});
    registry_.Register(TestRegistry::ClassId(5), {"Test.Seven.C", 7});
    registry_.Register(TestRegistry::ClassId(6), {"Test.Big", 9000});
    // Left out: a class whose object cannot be made, one without ProgID, one
    // outside the category.
    registry_.Register(TestRegistry::ClassId(7), {"Test.Failing", 5, 5000, Dialog::kNone, true});
    registry_.Register(TestRegistry::ClassId(8), {"", 5});
    registry_.Register(TestRegistry::ClassId(9), {"Test.Unlisted", 5, 5000, Dialog::kNone, false, false});

    // The expected order of the equal types is worked out from the category and not written down.
    // If the category gave the classes as 5, 1, 3, this would become Seven.C, Seven.A, Seven.B.
    std::vector<std::string> sevens;
    // Indexed by class number; the empty strings fill the places of numbers that are not of type
    // 7.
    const std::vector<std::string> names = {"", "Test.Seven.A", "", "Test.Seven.B", "", "Test.Seven.C"};
    for (const CLSID& clsid : TestRegistry::CategoryOrder())
        for (int n : {1, 3, 5})
            if (clsid == TestRegistry::ClassId(n)) sevens.push_back(names[static_cast<std::size_t>(n)] + " 7");
    // Fatal on purpose, because the next check indexes sevens[0] to sevens[2].
    ASSERT_EQ(sevens.size(), 3u);

    CreatorPtr creator;
    EXPECT_EQ(Listed(creator.creator), (std::vector<std::string>{"Test.Big 9000", "Test.Nine 9", sevens[0], sevens[1],
                                                                 sevens[2], "Test.Zero 0"}));
    // Checked while the creator still exists, so it must not hold on to the instances it read the
    // values from.
    EXPECT_EQ(RankedFilter::alive, 0) << "the instances made for reading priority and type are gone";
}

TEST_F(FilterCreator, CreatesByExactNameAndByPosition) {
    // Each class gets a different priority and type, so either value tells which filter came back.
    registry_.Register(TestRegistry::ClassId(1), {"Test.Low", 1, 200});
    registry_.Register(TestRegistry::ClassId(2), {"Test.High", 2, 6000});
    CreatorPtr creator;

    IAnimFilter* filter = nullptr;
    ASSERT_EQ(creator->CreateByName("Test.Low", IID_IAnimFilter, reinterpret_cast<void**>(&filter)), S_OK);
    int priority = 0;
    filter->GetPriority(&priority);
    EXPECT_EQ(priority, 200);
    filter->Release();

    // Position 0 is Test.High, registered second, because its type 2 is larger than type 1.
    ASSERT_EQ(creator->CreateByIndex(0, IID_IAnimFilter, reinterpret_cast<void**>(&filter)), S_OK);
    EXPECT_EQ(NameOf(filter), "Test.High");
    filter->Release();

    int count = 0;
    ASSERT_EQ(creator->GetCount(&count), S_OK);
    ASSERT_EQ(count, 2);
    // With two entries the valid positions are 0 and 1, so count itself is the first one past the
    // end.
    for (int index : {count, -1, 100}) {
        // Starts as a non-null pointer, so the null check below proves that the failing call
        // cleared it.
        void* out = &out;
        EXPECT_EQ(creator->CreateByIndex(index, IID_IAnimFilter, &out), E_FAIL) << index;
        EXPECT_EQ(out, nullptr);
    }
    // In turn: wrong case, a valid name with a version added, an empty name, and a name nobody
    // registered. A lookup that ignored case or compared only the beginning would accept one of
    // the first two.
    for (const char* progId : {"test.low", "Test.Low.1", "", "Test.Missing"}) {
        void* out = &out;
        EXPECT_EQ(creator->CreateByName(progId, IID_IAnimFilter, &out), E_FAIL) << progId;
        EXPECT_EQ(out, nullptr);
    }
}

TEST_F(FilterCreator, CopiesANameOnlyWhenItFits) {
    registry_.Register(TestRegistry::ClassId(1), {"Test.Name", 3});
    CreatorPtr creator;
    char name[16];
    int type = -1;
    // The fill makes it visible if a refused call writes even part of the name.
    std::memset(name, 'x', sizeof name);
    // "Test.Name" has 9 characters: 10 bytes with its zero.
    EXPECT_EQ(creator->GetNameAndType(0, name, 9, &type), E_FAIL);
    // A refused call must leave both outputs alone: name and type still hold the values set above.
    EXPECT_EQ(name[0], 'x');
    EXPECT_EQ(type, -1);
    EXPECT_EQ(creator->GetNameAndType(0, name, 10, &type), S_OK);
    EXPECT_STREQ(name, "Test.Name");
    EXPECT_EQ(type, 3);
    // With one class listed, position 1 is just past the end. The buffer is large enough in this
    // call and the next, so only the position can be the cause of failure.
    EXPECT_EQ(creator->GetNameAndType(1, name, sizeof name, &type), E_FAIL);
    EXPECT_EQ(creator->GetNameAndType(-1, name, sizeof name, &type), E_FAIL);
}

// Feeds the real catalogue through the test registry, each class with its catalogued type and
// priority. Comparing the list's length with the number registered shows up an entry that the
// creator dropped.
TEST_F(FilterCreator, ListsEveryFilterOfTheCatalogueFromRgbMixerToRotCrop) {
    int filters = 0;
    for (const FilterCatalogueEntry& entry : FilterCatalogue()) {
        if (!entry.isFilter) continue;
        registry_.Register(entry.clsid, {entry.versionedProgId, entry.type, entry.priority});
        ++filters;
    }
    CreatorPtr creator;
    const std::vector<std::string> listed = Listed(creator.creator);
    ASSERT_EQ(static_cast<int>(listed.size()), filters);
    EXPECT_EQ(listed.front(), "QVFilter.RgbMixer.1 9000");
    EXPECT_EQ(listed.back(), "QVFilter.RotCrop.1 0");
}

TEST_F(FilterCreator, CreatesAWorkingEmptyChainOnlyWithTheChainClass) {
    {
        // The chain class is not registered yet, so this creator has to fail. The block ends its
        // life before the registry changes, and the second half uses a new creator.
        CreatorPtr creator;
        void* out = &out;
        EXPECT_EQ(creator->CreateChain(IID_IAnimFilterChain, &out), E_FAIL);
        EXPECT_EQ(out, nullptr);
    }
    // The class id comes from the catalogue, so the test follows the id the server itself
    // publishes for the chain.
    registry_.RegisterPlain(FindCatalogueEntryByName("Chain")->clsid, "QVFilter.Chain.1",
                            &CreateFilterObject<VeviVevadeChain>);
    registry_.Register(TestRegistry::ClassId(1), {"Test.One", 1});
    CreatorPtr creator;
    IAnimFilterChain* chain = nullptr;
    ASSERT_EQ(creator->CreateChain(IID_IAnimFilterChain, reinterpret_cast<void**>(&chain)), S_OK);
    int count = -1;
    EXPECT_EQ(chain->GetCount(&count), S_OK);
    EXPECT_EQ(count, 0);
    // Read with the two separators, the text holds one filter, Test.One, with "a" as its
    // parameters. The creator is passed along so that the chain can make the filter from its name;
    // the count then goes from 0 to 1.
    EXPECT_EQ(chain->SetChainFromText("Test.One|a;", "|", ";", creator.creator), S_OK);
    EXPECT_EQ(chain->GetCount(&count), S_OK);
    EXPECT_EQ(count, 1);
    // The chain holds a filter by now, so without this release the fixture's check for living
    // filters would fail.
    chain->Release();
}

TEST_F(FilterCreator, CreatesSettingsPagesLinkedToTheHost) {
    registry_.Register(TestRegistry::ClassId(1), {"Test.Page", 1, 5000, Dialog::kPage});
    registry_.Register(TestRegistry::ClassId(2), {"Test.NoObject", 1, 5000, Dialog::kNoObject});
    registry_.Register(TestRegistry::ClassId(3), {"Test.NoPage", 1, 5000, Dialog::kNone});
    registry_.Register(TestRegistry::ClassId(4), {"Test.BadLink", 1, 5000, Dialog::kPageFailingLink});
    CreatorPtr creator;
    IUnknown* host = creator.creator;  // any object will do as host

    IAnimLinkable* page = nullptr;
    ASSERT_EQ(creator->CreateDialogByName("Test.Page", host, IID_IAnimLinkable, reinterpret_cast<void**>(&page)), S_OK);
    // The page must have been linked before it is returned, and to the very host pointer that was
    // passed in.
    EXPECT_EQ(creatortest::LinkablePage::last->linkedTo, host);
    EXPECT_EQ(creatortest::LinkablePage::alive, 1);
    EXPECT_EQ(RankedFilter::alive, 0) << "the filter made for the page is released";
    page->Release();
    EXPECT_EQ(creatortest::LinkablePage::alive, 0) << "the caller held the only reference";

    // Each row fails at a different point: no object behind the page, no page offered, a link that
    // fails, a page lacking the wanted interface, and an unknown name. The distinct codes show
    // that the cause reaches the caller and is not flattened to E_FAIL.
    const struct {
        const char* progId;
        REFIID riid;
        HRESULT expected;
    } cases[] = {
        {"Test.NoObject", IID_IAnimLinkable, E_NOINTERFACE}, {"Test.NoPage", IID_IAnimLinkable, E_NOTIMPL},
        {"Test.BadLink", IID_IAnimLinkable, E_UNEXPECTED},   {"Test.Page", IID_IAnimFilter, E_NOINTERFACE},
        {"Test.Missing", IID_IAnimLinkable, E_FAIL},
    };
    for (const auto& c : cases) {
        void* out = &out;
        EXPECT_EQ(creator->CreateDialogByName(c.progId, host, c.riid, &out), c.expected) << c.progId;
        EXPECT_EQ(out, nullptr) << c.progId;
        // Matters most for Test.BadLink and for the wrong interface, where a page may exist before
        // the call fails and must then be destroyed.
        EXPECT_EQ(creatortest::LinkablePage::alive, 0) << c.progId;
    }
}

TEST_F(FilterCreator, WithoutTheCategoryManagerShowsItsBoxAndStaysEmpty) {
    // A normal filter is registered too, so the count of 0 below comes from the lacking manager
    // and not from an empty registry.
    registry_.Register(TestRegistry::ClassId(1), {"Test.One", 1});
    // A class object of the test's own stands in the manager's place and
    // makes nothing.
    registry_.Register(CLSID_StdComponentCategoriesMgr, {"", 0, 5000, Dialog::kNone, true, false});
    platform::RecordingMessageBoxes boxes;
    // Starts at -1 so that the 0 expected below must have been written by GetCount.
    int count = -1;
    {
        // Declared before the creator and so destroyed after it: a box shown at any time in the
        // creator's life is recorded and does not block the test run.
        platform::ScopedMessageBoxBackend scoped(&boxes);
        CreatorPtr creator;
        EXPECT_EQ(creator->GetCount(&count), S_OK);
    }
    EXPECT_EQ(count, 0);
    const auto shown = boxes.Shown();
    // Fatal, since the checks below read shown[0]. It also proves that the message appears once,
    // not once for each call.
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, "Componenten-Manager (comcat.dll) Problem, falsche Version oder nicht registriert!");
    EXPECT_EQ(shown[0].caption, "Filter.dll");
    EXPECT_EQ(shown[0].owner, nullptr);
    EXPECT_EQ(shown[0].type, MB_OK);
}

// Goes through the server's entry point instead of the test registry, so it needs no fixture. The
// suite has its own name because gtest does not allow TEST and TEST_F to share one.
TEST(FilterCreatorClass, IsServedByTheServerAndHoldsTheModule) {
    // Later counts are compared with this one and not with zero, as other objects in the process
    // may hold the module too.
    const long before = FilterModuleLockCount();
    IClassFactory* factory = nullptr;
    ASSERT_EQ(DllGetClassObject(FindCatalogueEntryByName("Creator")->clsid, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    IAnimFilterCreator* creator = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IAnimFilterCreator, reinterpret_cast<void**>(&creator)), S_OK);
    // The factory goes first, so that the raised count checked next is owed to the creator alone.
    factory->Release();
    EXPECT_GT(FilterModuleLockCount(), before);
    creator->Release();
    EXPECT_EQ(FilterModuleLockCount(), before);
}

}  // namespace
