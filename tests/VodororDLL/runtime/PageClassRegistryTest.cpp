// The page-class registry: the engine's own chain, the searches, and a
// page-class library (tests/pageclass_plugin) loaded at run time with its own
// chain and its own GetFirstPageClass.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/process/LoadLibrary.h"
#include "Platform/mfc/Collections.h"
#include "Platform/mfc/String.h"
#include "VodororDLL/runtime/PageClassRegistry.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "tests/VodororDLL/support/BarePage.h"

// The engine's export, linked into this program with the engine.
extern "C" PageListNode* GetFirstPageClass();

namespace {

std::vector<std::string> ChainNames(const PageListNode* first) {
    std::vector<std::string> names;
    for (; first != nullptr && names.size() < 10; first = first->m_pNext) names.emplace_back(first->m_pszName);
    return names;
}

TEST(PageClassRegistry, EngineChainIsTheSingleRecordPage) {
    PageListNode* first = GetFirstPageClass();
    ASSERT_EQ(first, &Page::pagePage);
    EXPECT_EQ(PageListInitializer::sm_pFirstPageClass, first);
    EXPECT_EQ(ChainNames(first), std::vector<std::string>{"Page"});
    EXPECT_EQ(first->m_pConstructor, static_cast<PageConstructor>(&Page::CreatePage));
    EXPECT_EQ(first->m_pBase, nullptr);
    EXPECT_EQ(first->m_pFuncs, nullptr);
    EXPECT_EQ(first->m_pTextFuncs, nullptr);
    EXPECT_EQ(first->m_pTextChoiceFuncs, nullptr);
    EXPECT_EQ(first->m_pValueFuncs, nullptr);
    EXPECT_EQ(first->m_pEventFuncs, nullptr);
    EXPECT_EQ(first->m_pDragAndDropFuncs, nullptr);

    EXPECT_EQ(FindPageClass(first, "Page"), first);
    EXPECT_EQ(FindPageClass(first, "page"), nullptr);
    EXPECT_EQ(FindPageClass(first, nullptr), nullptr);

    testing_pages::BarePage plain;
    EXPECT_EQ(plain.GetPageListNode(), &Page::pagePage);
}

// Records of this test only: registering their functions touches no chain.
TEST(PageClassRegistry, FunctionNodeRegisteredTwiceIsListedOnce) {
    PageListNode record{.m_pszName = "Local"};
    PageValueFuncNode first{.m_pszName = "F"};
    PageValueFuncNode second{.m_pszName = "F"};
    PageValueFuncListInitializer registerFirst(&record, &first);
    PageValueFuncListInitializer registerSecond(&record, &second);
    PageValueFuncListInitializer registerFirstAgain(&record, &first);
    PageValueFuncListInitializer registerNothing(&record, nullptr);

    ASSERT_EQ(record.m_pValueFuncs, &second);
    EXPECT_EQ(second.m_pNext, &first);
    EXPECT_EQ(first.m_pNext, nullptr);
    EXPECT_EQ(FindPageFunction(&record, &PageListNode::m_pValueFuncs, "F"), &second);
    EXPECT_EQ(FindPageFunction(&record, &PageListNode::m_pValueFuncs, nullptr), nullptr);
    EXPECT_EQ(FindPageFunction(&record, &PageListNode::m_pFuncs, "F"), nullptr);
}

class PageClassLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        library_ = LoadLibraryA(OZMAR_TEST_PAGECLASS_LIBRARY);
        ASSERT_NE(library_, nullptr);
        auto getFirst = reinterpret_cast<GetFirstPageClassFunction>(
            reinterpret_cast<void (*)()>(GetProcAddress(library_, kGetFirstPageClassExport)));
        ASSERT_NE(getFirst, nullptr);
        first_ = getFirst();
        ASSERT_NE(first_, nullptr);
    }
    void TearDown() override {
        if (library_ != nullptr) FreeLibrary(library_);
    }

    // A page of the library's class, made by its record's constructor.
    Page* Construct(const char* className) {
        PageListNode* record = FindPageClass(first_, className);
        if (record == nullptr || record->m_pConstructor == nullptr) return nullptr;
        return record->m_pConstructor(nullptr, nullptr, nullptr, 0, 0, 0, nullptr, "", nullptr, nullptr, nullptr,
                                      nullptr);
    }

    // Runs a script's function call on the page and answers the value
    // function "LastCall" afterwards (-1000 when either is missing).
    static LONG CallAndReport(Page* page, const char* name, const char* param) {
        const PageCallable call = FindPageCallable(page->GetPageListNode(), name);
        if (call.m_pFunction == nullptr) return -1000;
        CallPageFunction(page, call.m_pFunction->m_pFunction, param);
        const PageCallable report = FindPageCallable(page->GetPageListNode(), "LastCall");
        if (report.m_pValueFunction == nullptr) return -1000;
        return CallPageFunction(page, report.m_pValueFunction->m_pFunction, "");
    }

    HMODULE library_ = nullptr;
    PageListNode* first_ = nullptr;
};

TEST_F(PageClassLibrary, ChainRunsFromTheLastRegisteredClassToTheFirst) {
    EXPECT_EQ(ChainNames(first_), (std::vector<std::string>{"PluginPageC", "PluginPageB", "PluginPageA"}));
    PageListNode* a = FindPageClass(first_, "PluginPageA");
    PageListNode* b = FindPageClass(first_, "PluginPageB");
    PageListNode* c = FindPageClass(first_, "PluginPageC");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(first_, c);
    EXPECT_EQ(c->m_pNext, b);
    EXPECT_EQ(b->m_pBase, a);
    // The library's root classes derive from the engine's own record.
    EXPECT_EQ(a->m_pBase, &Page::pagePage);
    EXPECT_EQ(c->m_pBase, &Page::pagePage);
    EXPECT_EQ(c->m_pConstructor, nullptr);
    EXPECT_EQ(FindPageClass(first_, "Page"), nullptr);

    // Loading the library did not touch the engine's chain.
    EXPECT_EQ(ChainNames(GetFirstPageClass()), std::vector<std::string>{"Page"});
    EXPECT_EQ(Page::pagePage.m_pNext, nullptr);
}

TEST_F(PageClassLibrary, FunctionCallsFollowTheRecordsUpToTheBase) {
    Page* page = Construct("PluginPageB");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetPageListNode(), FindPageClass(first_, "PluginPageB"));

    EXPECT_EQ(CallAndReport(page, "Twice", ""), 2) << "the later registration of a name wins";
    EXPECT_EQ(CallAndReport(page, "Mark", "abc"), 103) << "a function of the base record only";

    // "Both" is a function and a value function of the base record: the
    // function comes first.  "Shadowed" is a function of the base record but
    // a value function of the page's own record, which comes first.
    PageCallable both = FindPageCallable(page->GetPageListNode(), "Both");
    ASSERT_NE(both.m_pFunction, nullptr);
    EXPECT_EQ(both.m_pValueFunction, nullptr);
    PageCallable shadowed = FindPageCallable(page->GetPageListNode(), "Shadowed");
    ASSERT_NE(shadowed.m_pValueFunction, nullptr);
    EXPECT_EQ(shadowed.m_pFunction, nullptr);
    EXPECT_EQ(CallPageFunction(page, shadowed.m_pValueFunction->m_pFunction, ""), 22);

    PageCallable missing = FindPageCallable(page->GetPageListNode(), "Missing");
    EXPECT_EQ(missing.m_pFunction, nullptr);
    EXPECT_EQ(missing.m_pValueFunction, nullptr);
    // Each kind has its own list: a value function is no text function.
    EXPECT_EQ(FindPageFunction(page->GetPageListNode(), &PageListNode::m_pTextFuncs, "LastCall"), nullptr);
    delete page;

    // A page of the base class does not see its derived class's functions.
    page = Construct("PluginPageA");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(CallAndReport(page, "Twice", ""), -1000);
    EXPECT_EQ(CallAndReport(page, "Shadowed", ""), 21);
    delete page;
}

TEST_F(PageClassLibrary, EachKindCallsTheMemberOfItsOwnList) {
    Page* page = Construct("PluginPageB");
    ASSERT_NE(page, nullptr);
    const PageListNode* record = page->GetPageListNode();

    const PageTextFuncNode* echo = FindPageFunction(record, &PageListNode::m_pTextFuncs, "Echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_STREQ(static_cast<const char*>(CallPageFunction(page, echo->m_pFunction, "hi")), "B:hi");

    const PageTextChoiceFuncNode* pick = FindPageFunction(record, &PageListNode::m_pTextChoiceFuncs, "Pick");
    ASSERT_NE(pick, nullptr);
    CObList choices;
    CObject* entry = &choices;  // the function only counts the entries
    for (int n = 0; n < 3; ++n) choices.AddTail(entry);
    EXPECT_EQ(CallPageFunction(page, pick->m_pFunction, &choices, ""), 2);

    const PageEventFuncNode* wait = FindPageFunction(record, &PageListNode::m_pEventFuncs, "Wait");
    ASSERT_NE(wait, nullptr);
    int trigger = 0;
    CallPageFunction(page, wait->m_pFunction, "four", &trigger);
    EXPECT_EQ(trigger, 4);

    const PageDragAndDropFuncNode* drop = FindPageFunction(record, &PageListNode::m_pDragAndDropFuncs, "Drop");
    ASSERT_NE(drop, nullptr);
    DWORD effect = 0;
    EXPECT_EQ(CallPageFunction(page, drop->m_pFunction, 1, "ab", nullptr, 0x8, POINTL{10, 20}, &effect), 33);
    EXPECT_EQ(effect, 0x8u);
    delete page;
}

}  // namespace
