/*
 * Checks the built-in table of window pages, which answers margins, child flag, border and
 * drop-target flag for a page name. Look gathers one lookup into a Found, and the tests compare
 * that with fixed expectations or with the table's own rows. The table is static state shared by
 * the whole process, so the tests that run in it call Initialize first and do not rely on each
 * other's order. What happens before any Initialize can be seen just once per process, so the last
 * test runs in a child process and reports through its exit code.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "VodororDLL/runtime/WinWinPages.h"

namespace {

// One lookup's answer. The members stand in the order of GetPageInfo's outputs, left, bottom,
// right, top, and the expectations below fill them by position, so reordering them would silently
// swap margins.
struct Found {
    bool listed_ = false;
    int left_ = -1;
    int bottom_ = -1;
    int right_ = -1;
    int top_ = -1;
    bool child_ = false;
    int border_ = -1;
    bool dropTarget_ = false;

    // Comparing every member also proves that a failed lookup wrote to none of its outputs.
    bool operator==(const Found&) const = default;
};

// Untouched outputs keep the -1 / false they start with.
Found Look(const char* name) {
    Found f;
    f.listed_ =
        WinWinPages::GetPageInfo(name, &f.left_, &f.bottom_, &f.right_, &f.top_, &f.child_, &f.border_, &f.dropTarget_);
    return f;
}

// Found by the test framework through the argument's namespace, so it has to stay in the same
// namespace as Found.
void PrintTo(const Found& f, std::ostream* os) {
    *os << (f.listed_ ? "listed " : "unlisted ") << f.left_ << "/" << f.bottom_ << "/" << f.right_ << "/" << f.top_
        << " child " << f.child_ << " border " << f.border_ << " drop " << f.dropTarget_;
}

const Found kUnlisted{};

struct LookupCase {
    const char* name_;
    Found expected_;
};

// Upper and lower case do not matter, and the four-letter ending is cut off before the search. The
// unlisted rows cover refused names, unknown names, a name that is nothing but the ending, one
// shorter than the ending, the empty name and null.
const LookupCase kLookups[] = {
    {"WinMenuPage", {true, 0, 10, 2, 10, false, 1, false}},
    {"winmenupage", {true, 0, 10, 2, 10, false, 1, false}},
    {"WINMENUPAGE", {true, 0, 10, 2, 10, false, 1, false}},
    {"WinMenu", kUnlisted},  // "Menu" is dropped as the ending: "WinMenu" is no row
    {"ImageBankPage", {true, 0, 1, 4, 0, true, 0, true}},
    {"AfterInstallPage", {true, 13, 7, 100, 9, false, 2, false}},  // four distinct margins, in order
    {"HyperlinkPage", {true, 4, 4, 6, 241, false, 2, false}},
    {"filterhistoryPage", {true, 18, 7, 16, 18, false, 1, true}},
    {"toolbar.arbeitsschrittPage", {true, 0, 0, 0, 0, false, 2, false}},
    {"WebGalTextEditPage", {true, 4, 1, 6, 4, false, 2, false}},  // the last row
    {"StartUpScreenPage", kUnlisted},
    {"AutoUnion", kUnlisted},
    {"toolbarPage", kUnlisted},
    {"NoSuchPage", kUnlisted},
    {"Page", kUnlisted},
    {"age", kUnlisted},
    {"", kUnlisted},
    {nullptr, kUnlisted},
};

// Shared by the test on a filled table and the one on an emptied table, so both must give the same
// answers.
void ExpectLookups() {
    for (const LookupCase& c : kLookups) {
        // The trace needs a real string, and the last case has a null name.
        SCOPED_TRACE(c.name_ ? c.name_ : "(null)");
        EXPECT_EQ(Look(c.name_), c.expected_);
        // With every output null the lookup only tells whether the page is listed.
        EXPECT_EQ(WinWinPages::GetPageInfo(c.name_, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
                  c.expected_.listed_);
    }
}

TEST(WinWinPages, LooksPagesUpByNameWithoutTheirEnding) {
    WinWinPages::Initialize();
    ExpectLookups();
}

TEST(WinWinPages, AfterCleanupTheNextLookupRefillsTheTable) {
    WinWinPages::Initialize();
    WinWinPages::Cleanup();
    EXPECT_TRUE(WinWinPages::GetPageInfoList().empty());
    // The first name in the list is a listed page, and its lookup refills the table without a call
    // to Initialize.
    ExpectLookups();
    // 200 rows after many lookups show that the refill happened once and was not repeated by each
    // lookup.
    EXPECT_EQ(WinWinPages::GetPageInfoList().size(), 200u);
    EXPECT_TRUE(WinWinPages::IsActive());
}

TEST(WinWinPages, HoldsTheTwoHundredRowsOnce) {
    WinWinPages::Initialize();
    WinWinPages::Initialize();  // a filled table is not filled again
    const std::list<WinWinPages::PageInfo>& rows = WinWinPages::GetPageInfoList();
    ASSERT_EQ(rows.size(), 200u);
    EXPECT_STREQ(rows.front().m_name, "WinToolbarSubMenu");
    EXPECT_STREQ(rows.back().m_name, "WebGalTextEdit");

    std::map<int, int> byBorder;
    int dropTargets = 0;
    std::vector<std::string> children;
    std::map<std::string, int> lowerNames;
    for (const WinWinPages::PageInfo& row : rows) {
        ++byBorder[row.m_border];
        if (row.m_bDropTarget) ++dropTargets;
        if (row.m_bChild) children.emplace_back(row.m_name);
        // The lookup ignores case, so two names differing just in case would hide one another.
        // Lowering them before counting makes such a pair show up as fewer than 200 distinct
        // names.
        WyString lower(row.m_name);
        lower.MakeLower();
        ++lowerNames[std::string(lower)];

        // Every row is found by its page name; no earlier row hides it.
        const std::string pageName = std::string(row.m_name) + "Page";
        SCOPED_TRACE(pageName);
        EXPECT_EQ(Look(pageName.c_str()), (Found{true, row.m_left, row.m_bottom, row.m_right, row.m_top, row.m_bChild,
                                                 row.m_border, row.m_bDropTarget}));
    }
    // The three counts add up to the 200 rows: 7 + 15 + 178.
    EXPECT_EQ(byBorder, (std::map<int, int>{{0, 7}, {1, 15}, {2, 178}}));
    EXPECT_EQ(dropTargets, 25);
    EXPECT_EQ(children, std::vector<std::string>{"ImageBank"});
    EXPECT_EQ(lowerNames.size(), 200u);
}

// The first lookup of a process, before any Initialize, fills the table and
// switches window pages on.  Other tests of the program have done so already,
// so it runs in a process of its own.
TEST(WinWinPages, FirstLookupBeforeInitializeAnswersForListedPages) {
    // This style starts the test program anew for the child, so its static table is untouched. A
    // plain fork would inherit the table the earlier tests have filled.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto run = [] {
        const bool offAtStart = !WinWinPages::IsActive() && WinWinPages::GetPageInfoList().empty();
        // Must come before the lookup of a listed page: an excluded name is refused without
        // filling the table, which can be seen only while it is still empty.
        const bool excludedStaysUnfilled =
            !WinWinPages::GetPageInfo("toolbarPage", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) &&
            WinWinPages::GetPageInfoList().empty();
        const Found menu = Look("WinMenuPage");
        const bool ok = offAtStart && excludedStaysUnfilled && menu == Found{true, 0, 10, 2, 10, false, 1, false} &&
                        WinWinPages::IsActive() && WinWinPages::GetPageInfoList().size() == 200;
        // The parent sees no more than the exit code and the error output, so the child prints
        // which condition failed.
        if (!ok)
            std::fprintf(stderr, "off at start %d, excluded kept unfilled %d, menu listed %d, active %d, rows %zu\n",
                         offAtStart, excludedStaysUnfilled, menu.listed_, WinWinPages::IsActive(),
                         WinWinPages::GetPageInfoList().size());
        // _Exit ends the process without flushing streams or running static destructors, so the
        // message is flushed by hand.
        std::fflush(stderr);
        std::_Exit(ok ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

}  // namespace
