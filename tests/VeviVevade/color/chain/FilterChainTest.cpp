// The filter chain: linking, insertion by position and priority, removal,
// the chain lock, and the chain text written and read back.
#include "VeviVevade/color/chain/FilterChain.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/CVeviVevade.h"
#include "VeviVevade/color/framework/FilterCatalogue.h"
#include "VeviVevade/color/chain/FilterChainText.h"
#include "VeviVevade/color/framework/FilterServer.h"
#include "tests/VeviVevade/color/chain/ChainTestObjects.h"
#include "tests/VeviVevade/support/FilterHolder.h"

namespace {

using chaintest::Creator;
using chaintest::Filter;
using chaintest::Picture;
using filtertest::NameOf;

// The object's identity.
IUnknown* Identity(IUnknown* object) {
    // COM guarantees one IUnknown pointer per object only when it is asked for through
    // QueryInterface. The fixture's objects inherit several interfaces, so two pointers to the
    // same object may differ until both pass through here.
    IUnknown* identity = nullptr;
    if (object == nullptr || FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))))
        return nullptr;
    // The reference goes back at once, so the result is for comparison and does not keep the
    // object alive. A null or failing object yields null.
    identity->Release();
    return identity;
}

// A marker value for outputs that must stay untouched.
IAnimFilter* Dangling() { return reinterpret_cast<IAnimFilter*>(std::uintptr_t{1}); }

// Fixture with a fresh chain between two pictures that it owns itself. Filter::alive is checked
// before and after a test, so a leaked or over-released filter shows up in the test that caused
// it. Tests change the chain and then call Line(), which compares the real links with what the
// chain reports.
class Chain : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(Filter::alive, 0);
        ASSERT_EQ(CreateFilterObject<VeviVevadeChain>(IID_IAnimFilterChain, reinterpret_cast<void**>(&chain)), S_OK);
        // The casts choose one interface of the picture: it has a side for its destination and a
        // side for its source, and each reaches IUnknown by its own path.
        chain->SetSource(static_cast<IAnimFilterDestCallsThis*>(source.get()));
        chain->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target.get()));
    }
    void TearDown() override {
        // The chain goes first, while the pictures it links to still exist. The null check matters
        // because TearDown also runs when an assertion in SetUp has failed.
        if (chain != nullptr) chain->Release();
        // The pictures keep no count: unlink them before either goes.
        for (Picture* picture : {source.get(), target.get()}) {
            picture->SetMeAsDest(nullptr);
            picture->SetMeAsSrc(nullptr);
        }
        source.reset();
        target.reset();
        EXPECT_EQ(Filter::alive, 0) << "a filter was not released";
    }

    // A new filter appended at the end; the chain's line holds it.
    Filter* Append(const char* name, int priority = 5000, const char* parameters = "") {
        // The filter starts without a reference of its own; the one the line takes is what keeps
        // it alive. The returned pointer is therefore good only while the filter stays in the
        // chain, unless the test adds a reference.
        Filter* filter = new Filter(name, priority, parameters);
        int count = 0;
        chain->GetCount(&count);
        EXPECT_EQ(chain->InsertAt(count, static_cast<IAnimFilter*>(filter)), S_OK);
        return filter;
    }

    // The names along the line from the source picture to the target
    // picture, checked against the chain's own view and the back links.
    std::vector<std::string> Line() {
        // Walks the destination links from the source picture, checking at each filter that its
        // source link names the object just left. Afterwards the count and the order by index must
        // match the walk, so a chain whose list and links disagree fails here.
        std::vector<std::string> names;
        IUnknown* previous = Identity(static_cast<IAnimFilterDestCallsThis*>(source.get()));
        IUnknown* at = source->dest;
        while (at != nullptr && Identity(at) != Identity(static_cast<IAnimFilterSrcCallsThis*>(target.get()))) {
            IAnimFilter* filter = nullptr;
            // Two ways out of a broken line: an object that is no filter, or more than 20 names
            // already collected, which stops a walk caught in a loop. The longest line built in
            // these tests has five filters.
            if (FAILED(at->QueryInterface(IID_IAnimFilter, reinterpret_cast<void**>(&filter))) || names.size() > 20) {
                ADD_FAILURE() << "the line does not end at the target picture";
                return names;
            }
            IUnknown* back = nullptr;
            filter->QuerySource(IID_IUnknown, reinterpret_cast<void**>(&back));
            // The link was asked for as IUnknown, so it is already an identity and can be compared
            // directly with the previous one.
            EXPECT_EQ(back, previous) << "back link of " << NameOf(filter);
            if (back != nullptr) back->Release();
            names.push_back(NameOf(filter));
            previous = Identity(filter);
            IUnknown* next = nullptr;
            filter->QueryDest(IID_IUnknown, reinterpret_cast<void**>(&next));
            filter->Release();
            // Both references are given back before the walk moves on. The next object stays valid
            // because the line itself holds it.
            if (next != nullptr) next->Release();
            at = next;
        }
        EXPECT_NE(at, nullptr) << "the line ends before the target picture";
        // In an empty chain the previous object is still the source picture, so the same check
        // proves that the two pictures are linked directly.
        EXPECT_EQ(Identity(target->source), previous) << "the target's source";

        int count = -1;
        EXPECT_EQ(chain->GetCount(&count), S_OK);
        EXPECT_EQ(count, static_cast<int>(names.size()));
        // Bounded by both numbers, so a wrong count is reported above without reading past the end
        // of the names.
        for (int i = 0; i < count && i < static_cast<int>(names.size()); ++i) {
            IAnimFilter* filter = nullptr;
            EXPECT_EQ(chain->QueryFilterByIndex(i, IID_IAnimFilter, reinterpret_cast<void**>(&filter)), S_OK);
            if (filter == nullptr) continue;
            EXPECT_EQ(NameOf(filter), names[static_cast<size_t>(i)]);
            filter->Release();
        }
        return names;
    }

    std::string Text(bool accepted = false) {
        // The tests' texts must fit into 1000 bytes with their zero; a longer one fails the
        // expectation and comes back empty. The last argument chooses the accepted parameters
        // instead of the current ones.
        char buffer[1000] = "";
        EXPECT_EQ(chain->GetChainAsText(buffer, sizeof buffer, "|", ";", accepted), S_OK);
        return buffer;
    }

    using Names = std::vector<std::string>;
    std::unique_ptr<Picture> source = std::make_unique<Picture>();
    std::unique_ptr<Picture> target = std::make_unique<Picture>();
    // Carries the one reference obtained in SetUp, which TearDown gives back.
    IAnimFilterChain* chain = nullptr;
};

TEST_F(Chain, StartsEmptyWithThePicturesLinkedDirectly) {
    EXPECT_EQ(Line(), Names{});
    // Starting from a non-null marker shows that the failed query itself wrote the null.
    IAnimFilter* filter = Dangling();
    EXPECT_EQ(chain->QueryFilterByIndex(0, IID_IAnimFilter, reinterpret_cast<void**>(&filter)), E_FAIL);
    EXPECT_EQ(filter, nullptr);
    EXPECT_EQ(chain->Reserved(7), S_OK);
}

TEST_F(Chain, InsertsByPriorityAfterFiltersOfEqualOrLowerPriority) {
    // Inserted as 5000, 6000, 200: the second goes behind the first and the third in front of
    // both, giving 200, 5000, 6000.
    Filter* brightness = new Filter("QVFilter.BrightnessContrast.1", 5000);
    EXPECT_EQ(chain->InsertByPriority(static_cast<IAnimFilter*>(brightness)), S_OK);
    EXPECT_EQ(chain->InsertByPriority(static_cast<IAnimFilter*>(new Filter("QVFilter.Text.1", 6000))), S_OK);
    EXPECT_EQ(chain->InsertByPriority(static_cast<IAnimFilter*>(new Filter("QVFilter.Crop.1", 200))), S_OK);
    EXPECT_EQ(Line(), (Names{"QVFilter.Crop.1", "QVFilter.BrightnessContrast.1", "QVFilter.Text.1"}));

    // With priorities 200, 5000 and 6000 in the line, another 5000 lands behind its equal and
    // before 6000, at index 2. Equal priorities thus keep their order of insertion.
    Filter* second = new Filter("QVFilter.BrightnessContrast.1", 5000, "second");
    EXPECT_EQ(chain->InsertByPriority(static_cast<IAnimFilter*>(second)), S_OK);
    EXPECT_EQ(Line(), (Names{"QVFilter.Crop.1", "QVFilter.BrightnessContrast.1", "QVFilter.BrightnessContrast.1",
                             "QVFilter.Text.1"}));
    IAnimFilterParameter* third = nullptr;
    ASSERT_EQ(chain->QueryFilterByIndex(2, IID_IAnimFilterParameter, reinterpret_cast<void**>(&third)), S_OK);
    // Both filters have the same name, so only the object's address tells which one stands at
    // index 2.
    EXPECT_EQ(third, static_cast<IAnimFilterParameter*>(second));
    third->Release();
    EXPECT_EQ(chain->InsertByPriority(static_cast<IAnimFilter*>(new Filter("QVFilter.Last.1", 9000))), S_OK);
    EXPECT_EQ(Line().back(), "QVFilter.Last.1");
}

TEST_F(Chain, InsertsAtAnIndex) {
    Append("B");  // empty chain: first
    EXPECT_EQ(chain->InsertAt(0, static_cast<IAnimFilter*>(new Filter("A"))), S_OK);
    // The line grows as B; A B; A B Z; A N B Z; and A N B M Z. At the last step index 3 belongs to
    // Z, which moves back to 4.
    EXPECT_EQ(chain->InsertAt(99, static_cast<IAnimFilter*>(new Filter("Z"))), S_OK);  // beyond: at the end
    EXPECT_EQ(chain->InsertAt(-1, static_cast<IAnimFilter*>(new Filter("N"))), S_OK);  // negative: after the first
    EXPECT_EQ(chain->InsertAt(3, static_cast<IAnimFilter*>(new Filter("M"))), S_OK);   // after the one at 2
    EXPECT_EQ(Line(), (Names{"A", "N", "B", "M", "Z"}));

    EXPECT_EQ(chain->InsertAt(1, nullptr), E_FAIL);
    EXPECT_EQ(chain->InsertByPriority(nullptr), E_FAIL);
    // A picture is a valid COM object without the filter interface, so it is refused with a
    // different code than null. Neither refusal may change the line, which still has five filters
    // afterwards.
    Picture notAFilter;
    EXPECT_EQ(chain->InsertAt(1, static_cast<IAnimFilterSrcCallsThis*>(&notAFilter)), E_NOINTERFACE);
    EXPECT_EQ(chain->InsertByPriority(static_cast<IAnimFilterSrcCallsThis*>(&notAFilter)), E_NOINTERFACE);
    EXPECT_EQ(Line().size(), 5u);
}

TEST_F(Chain, QueriesFiltersByIndexAndName) {
    // Two filters share the name X and differ in their parameters and position, so the queries
    // below must decide between them.
    Filter* first = Append("X", 5000, "1");
    Append("Y");
    Filter* last = Append("X", 5000, "3");

    IAnimFilter* found = nullptr;
    // Index -1 stands for the last filter, as it does in RemoveAt, whereas InsertAt puts a filter
    // after the first for it.
    ASSERT_EQ(chain->QueryFilterByIndex(-1, IID_IAnimFilter, reinterpret_cast<void**>(&found)), S_OK);
    EXPECT_EQ(found, static_cast<IAnimFilter*>(last));
    found->Release();
    found = Dangling();
    // Three filters occupy 0 to 2, so 3 is the first index out of range.
    EXPECT_EQ(chain->QueryFilterByIndex(3, IID_IAnimFilter, reinterpret_cast<void**>(&found)), E_FAIL);
    EXPECT_EQ(found, nullptr);

    // Among equal names the search returns the one nearest the source.
    ASSERT_EQ(chain->QueryFilterByName("X", IID_IAnimFilter, reinterpret_cast<void**>(&found)), S_OK);
    EXPECT_EQ(found, static_cast<IAnimFilter*>(first));
    found->Release();
    IAnimFilter* untouched = Dangling();
    found = untouched;
    // Names are compared with case. A miss by name answers S_FALSE and leaves the output as it
    // was, unlike a miss by index, which fails and writes null. SUCCEEDED accepts S_FALSE, so a
    // caller must compare with S_OK before using the pointer.
    EXPECT_EQ(chain->QueryFilterByName("x", IID_IAnimFilter, reinterpret_cast<void**>(&found)), S_FALSE);
    EXPECT_EQ(found, untouched);
}

TEST_F(Chain, RemovesFiltersAndLinksTheRestAgain) {
    for (const char* name : {"A", "B", "C", "B", "D"}) Append(name);
    // Index 2 is C. Then -1 takes D, and 7 lies beyond the end and still answers S_OK, which
    // leaves A, B, B.
    EXPECT_EQ(chain->RemoveAt(2), S_OK);
    EXPECT_EQ(Line(), (Names{"A", "B", "B", "D"}));
    EXPECT_EQ(chain->RemoveAt(-1), S_OK);  // the last
    EXPECT_EQ(chain->RemoveAt(7), S_OK);   // none there
    EXPECT_EQ(Line(), (Names{"A", "B", "B"}));
    // Removal by name takes out both filters called B, not just the first. A name that is not in
    // the line is no error either.
    EXPECT_EQ(chain->RemoveByName("B"), S_OK);
    EXPECT_EQ(Line(), (Names{"A"}));
    EXPECT_EQ(chain->RemoveByNameUnlocked("none"), S_OK);
    EXPECT_EQ(Filter::alive, 1);

    // The only filter goes: the pictures meet directly.
    EXPECT_EQ(chain->RemoveAt(0), S_OK);
    EXPECT_EQ(Line(), Names{});
    EXPECT_EQ(Filter::alive, 0);
}

TEST_F(Chain, RemovingTheFirstFilterWithoutSourceLeavesNoLinkToIt) {
    // Without a source picture there is no start for Line(), so the test looks at the remaining
    // filter through its index.
    chain->SetSource(nullptr);
    Append("A");
    Append("B");
    EXPECT_EQ(chain->RemoveAt(0), S_OK);
    int count = 0;
    chain->GetCount(&count);
    EXPECT_EQ(count, 1);
    IAnimFilter* remaining = nullptr;
    ASSERT_EQ(chain->QueryFilterByIndex(0, IID_IAnimFilter, reinterpret_cast<void**>(&remaining)), S_OK);
    IAnimFilter* before = nullptr;
    remaining->QuerySource(IID_IAnimFilter, reinterpret_cast<void**>(&before));
    // B must have lost its link back to A. Since a link can hold a reference, a leftover would
    // also show in the count of living filters below.
    EXPECT_EQ(before, nullptr);
    remaining->Release();
    EXPECT_EQ(Filter::alive, 1);
}

TEST_F(Chain, ClearReleasesEveryFilterAndLinksThePictures) {
    for (const char* name : {"A", "B", "C"}) Append(name);
    EXPECT_EQ(chain->Clear(), S_OK);
    EXPECT_EQ(Line(), Names{});
    EXPECT_EQ(Filter::alive, 0);
}

TEST_F(Chain, NewPicturesAreLinkedToTheEndsOfTheLine) {
    Append("A");
    Append("B");
    auto newSource = std::make_unique<Picture>();
    auto newTarget = std::make_unique<Picture>();
    chain->SetSource(static_cast<IAnimFilterDestCallsThis*>(newSource.get()));
    chain->SetDest(static_cast<IAnimFilterSrcCallsThis*>(newTarget.get()));
    // The fixture takes over the new pictures, so Line() and TearDown work on them. The old ones
    // end with this test's body, before the chain is released, so the chain must have let go of
    // them by then.
    source.swap(newSource);
    target.swap(newTarget);
    EXPECT_EQ(Line(), (Names{"A", "B"}));
    EXPECT_EQ(chain->Clear(), S_OK);
    EXPECT_EQ(Line(), Names{});
}

// Each locked operation takes the target's chain lock once and gives it
// back; the unlocked ones leave it alone.
TEST_F(Chain, LockedOperationsHoldTheTargetsChainLock) {
    Creator creator({{"A", 5000}});
    // The cases share one chain and depend on their order. The two insertions give A A, RemoveAt
    // and RemoveByName take one each, and the next three calls meet an empty line. The first text
    // then creates A, and the second only changes its parameters.
    const struct {
        const char* operation;
        bool locked;
        std::function<void(IAnimFilterChain*)> call;
    } cases[] = {
        {"SetSource", true,
         [this](IAnimFilterChain* c) { c->SetSource(static_cast<IAnimFilterDestCallsThis*>(source.get())); }},
        {"SetDest", false,
         [this](IAnimFilterChain* c) { c->SetDest(static_cast<IAnimFilterSrcCallsThis*>(target.get())); }},
        {"InsertAt", true, [](IAnimFilterChain* c) { c->InsertAt(0, static_cast<IAnimFilter*>(new Filter("A"))); }},
        {"InsertByPriority", true,
         [](IAnimFilterChain* c) { c->InsertByPriority(static_cast<IAnimFilter*>(new Filter("A"))); }},
        {"RemoveAt", true, [](IAnimFilterChain* c) { c->RemoveAt(0); }},
        {"RemoveByName", true, [](IAnimFilterChain* c) { c->RemoveByName("A"); }},
        {"RemoveByNameUnlocked", false, [](IAnimFilterChain* c) { c->RemoveByNameUnlocked("A"); }},
        {"Clear", true, [](IAnimFilterChain* c) { c->Clear(); }},
        {"Sync", true, [](IAnimFilterChain* c) { c->Sync(0, 0); }},
        {"SetChainFromTextLocked", true,
         [&creator](IAnimFilterChain* c) { c->SetChainFromTextLocked("A|x;", "|", ";", &creator); }},
        {"SetChainFromText", false,
         [&creator](IAnimFilterChain* c) { c->SetChainFromText("A|y;", "|", ";", &creator); }},
    };
    for (const auto& test : cases) {
        // The counters keep running from SetUp through the whole table, so each case is judged by
        // its difference.
        const int locks = target->locks;
        const int unlocks = target->unlocks;
        test.call(chain);
        EXPECT_EQ(target->locks - locks, test.locked ? 1 : 0) << test.operation;
        EXPECT_EQ(target->unlocks - unlocks, test.locked ? 1 : 0) << test.operation;
    }
}

TEST_F(Chain, AnExceptionIsLoggedAndAnsweredWithTheLockReleased) {
    TraceLog::sf_InitTrace(nullptr, false);
    Creator creator({{"A", 5000}});
    // The operations below must reach this filter, because it is the one that throws. It has to
    // remain in the line from case to case.
    Filter* thrower = Append("A");
    const struct {
        const char* operation;
        std::function<HRESULT()> call;
        // The start of the expected log entry, up to the bracket, compared letter by letter with
        // its spelling. Which of the two wordings appears does not follow from locking:
        // InsertByPriority takes the lock but logs the same text as the unlocked operations.
        const char* line;
    } cases[] = {
        {"InsertByPriority", [this] { return chain->InsertByPriority(static_cast<IAnimFilter*>(new Filter("B"))); },
         "FilterChain: Unhandled exception in FilterChain.cpp("},
        {"RemoveByName", [this] { return chain->RemoveByName("A"); }, "Exception occoured in FilterChain.cpp ("},
        {"RemoveByNameUnlocked", [this] { return chain->RemoveByNameUnlocked("A"); },
         "FilterChain: Unhandled exception in FilterChain.cpp("},
        {"SetChainFromTextLocked", [&] { return chain->SetChainFromTextLocked("A|a;", "|", ";", &creator); },
         "Exception occoured in FilterChain.cpp ("},
        {"SetChainFromText", [&] { return chain->SetChainFromText("A|a;", "|", ";", &creator); },
         "FilterChain: Unhandled exception in FilterChain.cpp("},
    };
    for (const auto& test : cases) {
        // Throwing is on only during the call, so the checks and the clean-up can use the filter
        // normally.
        thrower->throwing = true;
        EXPECT_EQ(test.call(), E_FAIL) << test.operation;
        thrower->throwing = false;
        // The unlocked operations add to neither total; for the locked ones, equality proves that
        // the exception did not leave the lock held.
        EXPECT_EQ(target->locks, target->unlocks) << test.operation;
        EXPECT_NE(std::string(TraceLog::GetLastLogEntry()).find(test.line), std::string::npos)
            << test.operation << ": " << TraceLog::GetLastLogEntry();
    }
    // The failed calls have neither inserted B nor removed A.
    EXPECT_EQ(Line(), Names{"A"});
}

TEST(ChainText, SplitsPlainAndPrefixedItems) {
    using Items = std::vector<FilterChainTextItem>;
    // An item is name, separator 1, parameters, separator 2. With two of separator 1 before the
    // closing separator 2 the first field is dropped, so "p|A|a=1;" gives A with a=1. Splitting
    // stops at the first malformed item: in "A|a;B;C|c;" the well-formed C is lost along with B.
    // An empty separator yields no items.
    const struct {
        const char* text;
        const char* separator1;
        const char* separator2;
        Items items;
    } cases[] = {
        {"A|a=1;B|;", "|", ";", {{"A", "a=1"}, {"B", ""}}},
        {"p|A|a=1;q|B|b;", "|", ";", {{"A", "a=1"}, {"B", "b"}}},
        {"A::a;;B::b;;", "::", ";;", {{"A", "a"}, {"B", "b"}}},
        {"A|a;rest without end", "|", ";", {{"A", "a"}}},
        {"A|a;B;C|c;", "|", ";", {{"A", "a"}}},  // the second item has its separator 1 after separator 2
        {"A;B|b;", "|", ";", {}},                // no separator 1 before the first separator 2
        {"A|a", "|", ";", {}},
        {"", "|", ";", {}},
        {"A|a;", "", ";", {}},
        {"A|a;", "|", "", {}},
    };
    for (const auto& test : cases)
        EXPECT_EQ(SplitFilterChainText(test.text, test.separator1, test.separator2), test.items) << test.text;
}

TEST_F(Chain, WritesItsTextOnlyWhenItFits) {
    Append("QVFilter.Sepia.1", 5000, "Intensity=050");
    const std::string expected = "QVFilter.Sepia.1|Intensity=050;";
    EXPECT_EQ(Text(), expected);
    EXPECT_EQ(Text(true), "QVFilter.Sepia.1|accepted:Intensity=050;");

    char buffer[64] = "untouched";
    // The text has 31 characters: 16 for the name, 13 for the parameters and 2 separators. A
    // length of 31 leaves no room for the zero and must fail without writing part of the text; 32
    // is just enough.
    EXPECT_EQ(chain->GetChainAsText(buffer, static_cast<int>(expected.size()), "|", ";", false), E_FAIL);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(chain->GetChainAsText(buffer, static_cast<int>(expected.size()) + 1, "|", ";", false), S_OK);
    EXPECT_EQ(buffer, expected);

    Append("QVFilter.Blur.1", 5000, "Blurness=10");
    EXPECT_EQ(Text(), "QVFilter.Sepia.1|Intensity=050;QVFilter.Blur.1|Blurness=10;");
}

// Adds a creator that can make A, B, C and X and records what it made. The tests compare those
// records and the setCalls counters to tell whether applying a text reused a filter, changed it or
// created a new one.
class ChainFromText : public Chain {
protected:
    Creator creator{{{"A", 5000}, {"B", 5000}, {"C", 5000}, {"X", 5000}}};

    void Build(const char* text) {
        // Remembered before the call, so Made() counts what this text created and not what earlier
        // ones did.
        made = creator.made.size();
        ASSERT_EQ(chain->SetChainFromText(text, "|", ";", &creator), S_OK);
    }
    // Filters made by the last Build.
    size_t Made() const { return creator.made.size() - made; }
    Filter* At(int index) {
        IAnimFilter* filter = nullptr;
        if (chain->QueryFilterByIndex(index, IID_IAnimFilter, reinterpret_cast<void**>(&filter)) != S_OK)
            return nullptr;
        // The chain still holds the filter, so the pointer is borrowed and ends with its removal.
        // The cast below relies on the chain containing test filters and nothing else.
        filter->Release();
        return static_cast<Filter*>(filter);
    }

    size_t made = 0;
};

TEST_F(ChainFromText, BuildsAnEmptyChainWithTheItemsParameters) {
    // A name may occur more than once; the two X items become two filters with their own
    // parameters.
    Build("A|a=1;X|a;X|b;");
    EXPECT_EQ(Line(), (Names{"A", "X", "X"}));
    EXPECT_EQ(Text(), "A|a=1;X|a;X|b;");
    EXPECT_EQ(At(0)->lastFlag, 1);
}

TEST_F(ChainFromText, ItsOwnTextChangesNothing) {
    Build("A|a;B|b;C|c;");
    // Building the chain has already set parameters, so the counters are cleared before the text
    // is applied again.
    for (int i = 0; i < 3; ++i) At(i)->setCalls = 0;
    Build(Text().c_str());
    EXPECT_EQ(Made(), 0u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(i)->setCalls, 0) << i;

    // The prefixed form rebuilds the same chain.
    Build("p|A|a;q|B|b;r|C|c;");
    // The total is still the three filters of the first build, so neither of the later texts
    // created one.
    EXPECT_EQ(creator.made.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(At(i)->setCalls, 0) << i;
}

TEST_F(ChainFromText, AChangedItemSetsOnlyThatFiltersParameters) {
    Build("A|a;B|b;C|c;");
    for (int i = 0; i < 3; ++i) At(i)->setCalls = 0;
    Build("A|new;B|b;C|c;");
    EXPECT_EQ(Made(), 0u);
    EXPECT_EQ(At(0)->setCalls, 1);
    EXPECT_EQ(At(0)->lastFlag, 1);
    EXPECT_EQ(At(1)->setCalls + At(2)->setCalls, 0);
    EXPECT_EQ(Text(), "A|new;B|b;C|c;");
}

TEST_F(ChainFromText, ARemovedItemDropsItsFilter) {
    Build("A|a;B|b;C|c;");
    Filter* c = At(2);
    Build("A|a;C|c;");
    EXPECT_EQ(Line(), (Names{"A", "C"}));
    // The same object as before: C was kept and moved up, not created again under its old name.
    EXPECT_EQ(At(1), c);
    EXPECT_EQ(Made(), 0u);
    EXPECT_EQ(Filter::alive, 2);
}

TEST_F(ChainFromText, AnInsertedItemIsCreatedInItsPlaceAndTheTailGoes) {
    Build("A|a;C|c;B|b;");
    // A matches, X is missing and is created, and the old C is found behind it and reused, hence
    // one new filter. B has no item left and is removed from the end.
    Build("A|a;X|x;C|c;");
    EXPECT_EQ(Line(), (Names{"A", "X", "C"}));
    EXPECT_EQ(Made(), 1u);
    EXPECT_EQ(Text(), "A|a;X|x;C|c;");
    // Another name first: created before the first filter.
    Build("B|b;A|a;X|x;C|c;");
    EXPECT_EQ(Line(), (Names{"B", "A", "X", "C"}));
}

TEST_F(ChainFromText, AnUnknownProgIdIsLeftOutAndTheOtherItemsApply) {
    Build("A|a;B|b;");
    // The unknown item must not cost B its place: B is matched with the item after it and reused.
    // Build also expects S_OK, so a skipped item is no failure.
    Build("A|a;Unknown|u;B|b;");
    EXPECT_EQ(Line(), (Names{"A", "B"}));
    EXPECT_EQ(Made(), 0u);
    Build("A|a;Unknown|u;C|c;");
    EXPECT_EQ(Line(), (Names{"A", "C"}));
    // The existing A needs no creator and stays. B would have to be made and is left out, while C
    // has no item and goes.
    ASSERT_EQ(chain->SetChainFromText("A|a;B|b;", "|", ";", nullptr), S_OK);  // no directory: nothing made
    EXPECT_EQ(Line(), (Names{"A"}));
}

TEST_F(ChainFromText, AnEmptyOrUnsplittableTextEmptiesTheChain) {
    // The second text has no separator 1 and splits into nothing, so it acts like the empty one:
    // the chain is emptied and the call still answers S_OK.
    for (const char* text : {"", "A;B;"}) {
        Build("A|a;B|b;");
        Build(text);
        EXPECT_EQ(Line(), Names{}) << text;
        EXPECT_EQ(Filter::alive, 0) << text;
    }
}

TEST_F(ChainFromText, ASourceWithoutDestinationFeedsAndReceivesTheChain) {
    // With no target, the source picture serves as both ends. The single filter is first and last
    // in the line, so it is the picture's destination and its source as well.
    chain->SetDest(nullptr);
    Build("A|a;");
    IAnimFilter* filter = At(0);
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(Identity(source->dest), Identity(filter));
    EXPECT_EQ(Identity(source->source), Identity(filter));
    Build("");
    // With no filter between, the picture is linked to itself.
    EXPECT_EQ(Identity(source->dest), Identity(static_cast<IAnimFilterSrcCallsThis*>(source.get())));
}

TEST(ChainObject, IsServedByTheServerAndUnlinksItsFiltersAtTheEnd) {
    const long locksBefore = FilterModuleLockCount();
    IClassFactory* factory = nullptr;
    // Takes the route of a client: class id from the catalogue, class object from the server, then
    // the instance. The factory is released before the module's count is compared.
    ASSERT_EQ(DllGetClassObject(FindCatalogueEntryByName("Chain")->clsid, IID_IClassFactory,
                                reinterpret_cast<void**>(&factory)),
              S_OK);
    IAnimFilterChain* chain = nullptr;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IAnimFilterChain, reinterpret_cast<void**>(&chain)), S_OK);
    factory->Release();

    {
        Picture source;
        Picture target;
        chain->SetSource(static_cast<IAnimFilterDestCallsThis*>(&source));
        chain->SetDest(static_cast<IAnimFilterSrcCallsThis*>(&target));
        Filter* a = new Filter("A");
        Filter* b = new Filter("B");
        chain->InsertAt(0, static_cast<IAnimFilter*>(a));
        chain->InsertAt(1, static_cast<IAnimFilter*>(b));
        // The test's own references let both filters outlive the chain, so their links can be
        // examined after it is gone.
        static_cast<IAnimFilter*>(a)->AddRef();
        static_cast<IAnimFilter*>(b)->AddRef();
        // The three are the chain and its two filters; the pictures do not count towards the
        // module.
        EXPECT_EQ(FilterModuleLockCount(), locksBefore + 3);

        chain->Release();
        // The filters are unlinked from each other and from the pictures;
        // the pictures were not linked to each other.
        IUnknown* link = nullptr;
        EXPECT_EQ(static_cast<IAnimFilter*>(a)->QueryDest(IID_IUnknown, reinterpret_cast<void**>(&link)),
                  E_NOINTERFACE);
        EXPECT_EQ(static_cast<IAnimFilter*>(b)->QuerySource(IID_IUnknown, reinterpret_cast<void**>(&link)),
                  E_NOINTERFACE);
        // This differs from Clear, which joins the two pictures; here they must not be linked to
        // each other.
        EXPECT_NE(Identity(source.dest), Identity(static_cast<IAnimFilterSrcCallsThis*>(&target)));
        EXPECT_NE(Identity(target.source), Identity(static_cast<IAnimFilterDestCallsThis*>(&source)));
        source.SetMeAsDest(nullptr);
        target.SetMeAsSrc(nullptr);
        static_cast<IAnimFilter*>(a)->Release();
        static_cast<IAnimFilter*>(b)->Release();
    }
    EXPECT_EQ(Filter::alive, 0);
    EXPECT_EQ(FilterModuleLockCount(), locksBefore);
}

}  // namespace

// Filters count their references; a chain that ends while linked to counted
// ends gives back the references it took on them.
TEST(ChainObject, GivesBackItsReferencesOnCountedEnds) {
    {
        IAnimFilterChain* chain = nullptr;
        ASSERT_EQ(CreateFilterObject<VeviVevadeChain>(IID_IAnimFilterChain, reinterpret_cast<void**>(&chain)), S_OK);
        Filter* upstream = new Filter("Up");
        Filter* downstream = new Filter("Down");
        // Without these references the chain's would be the only ones, and the filters could not
        // be released by the test after the chain has ended.
        static_cast<IAnimFilter*>(upstream)->AddRef();
        static_cast<IAnimFilter*>(downstream)->AddRef();
        chain->SetSource(static_cast<IAnimFilter*>(upstream));
        chain->SetDest(static_cast<IAnimFilter*>(downstream));
        chain->InsertAt(0, static_cast<IAnimFilter*>(new Filter("Middle")));
        chain->Release();
        // If the chain has given back what it took, this is the last reference and the filter is
        // destroyed. One kept by the chain would leave Filter::alive above zero.
        static_cast<IAnimFilter*>(upstream)->Release();
        static_cast<IAnimFilter*>(downstream)->Release();
    }
    EXPECT_EQ(Filter::alive, 0);
}
