// The page-script grammar's edit fields, lists, menus and formatted texts.
#include <gtest/gtest.h>

#include <string>

#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/menus/DynaMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaScrollList.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/VodororDLL/compiler/CompilerTestSupport.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// Feeds short page scripts to the page parser and checks the edits, menus and lists that end up on
// the page. Each test starts with a new project and page, and the parser puts its declarations
// into that page. Parse calls within one test share the page, so a later script meets whatever an
// earlier one left there. The tests then look objects up by name or take the first of a
// collection.
class PageScriptDeclarations : public testing::Test {
protected:
    PageScriptDeclarations() {
        project->AddPage(page);
        page->SetProject(project.get());
    }
    compiler_tests::ParseRun Parse(const std::string& text) {
        pages parser;
        parser.SetProject(project.get());
        parser.SetPage(page);
        return compiler_tests::Run(parser, text);
    }
    // Uses find, so asking for a missing name gives null and adds no entry to the map.
    DynaEdit* Edit(const char* name) {
        const auto found = page->QueryDynamicEdits()->find(name);
        return found != page->QueryDynamicEdits()->end() ? found->second : nullptr;
    }

    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    // Not deleted in this fixture: the constructor hands it to the project.
    DynaPage* page = new DynaPage(nullptr);
};

TEST_F(PageScriptDeclarations, RangesWithAnOpenEnd) {
    ASSERT_EQ(Parse("EDITTEXT('a') = RANGE(,10) EDITTEXT('b') = RANGE(5,) EDITTEXT('c') = RANGE(-3, 4), MAXCHARS(8)")
                  .result,
              0);
    // An open end becomes the limit of a 32-bit integer. The minimum is written as a subtraction
    // because 2147483648 does not fit a 32-bit int before the minus sign is applied.
    EXPECT_EQ(Edit("a")->GetRangeMin(), -2147483647 - 1);
    EXPECT_EQ(Edit("a")->GetRangeMax(), 10);
    EXPECT_EQ(Edit("b")->GetRangeMin(), 5);
    EXPECT_EQ(Edit("b")->GetRangeMax(), 2147483647);
    EXPECT_EQ(Edit("c")->GetRangeMin(), -3);
    EXPECT_EQ(Edit("c")->GetMaxChars(), 8);
}

TEST_F(PageScriptDeclarations, AFormattedEditBeginsWithOneOfItsFirstParameters) {
    const compiler_tests::ParseRun refused = Parse("FORMATTEDEDITTEXT('f') = MAXCHARS(5)");
    EXPECT_EQ(refused.result, 1);
    EXPECT_EQ(refused.printed,
              "istream:1: expected CHANGED or ENTER or NEXTFIELD or PREVFIELD or STARTWITHINSERT or TEXT "
              "before MAXCHARS\n");
    // The same MAXCHARS(5) is accepted once TEXT comes first, so the refusal above concerns the
    // first parameter only.
    ASSERT_EQ(Parse("FORMATTEDEDITTEXT('g') = TEXT('t'), MAXCHARS(5)").result, 0);
    ASSERT_NE(Edit("g"), nullptr);
    EXPECT_TRUE(Edit("g")->IsFormatted());
    EXPECT_EQ(Edit("g")->GetMaxChars(), 5);
}

TEST_F(PageScriptDeclarations, TheFirstEditOfANameStaysWithItsOwnParameters) {
    // Both declarations use the name 'e'. The map keeps one edit with MAXCHARS 1, so the
    // parameters of the second must not leak into the first.
    ASSERT_EQ(Parse("EDITTEXT('e') = MAXCHARS(1), ENTER(CALL(f)) EDITTEXT('e') = MAXCHARS(2), ENTER(CALL(g))").result, 0);
    ASSERT_EQ(page->QueryDynamicEdits()->size(), 1u);
    EXPECT_EQ(Edit("e")->GetMaxChars(), 1);
}

TEST_F(PageScriptDeclarations, MenusEntriesAndSubmenus) {
    const compiler_tests::ParseRun run = Parse(
        "MENU('m') = POS(BELOWMOUSE), ENTRY('a', CURRENT(CALL(isOn, 'x'))), SEPARATOR, TOPPICS('t', 'u', 'v')\n"
        "MENUENTRY('e') = TEXT('entry', FONT('f', DISABRGB(1, 2, 3), RGB(4, 5, 6)), MAXLEN(9)), CLICK(RETURN),\n"
        "  ICON('i', OFFSET(1, 2), ON(CALL(lit))), ENABLED(CALL(can))\n"
        "SUBMENU('s') = TEXT('own'), ARROW('arrow', OFFSET(3, 4))\n"
        "MENU('m') = POS(MOUSE)");
    ASSERT_EQ(run.result, 0) << run.printed;
    ASSERT_EQ(page->QueryDynamicMenus()->size(), 1u);
    DynaMenu* menu = page->QueryDynamicMenus()->begin()->second;
    // BELOWMOUSE is stored as the pair -1, -2 in place of real coordinates.
    EXPECT_EQ(menu->GetPositionX(), -1);
    EXPECT_EQ(menu->GetPositionY(), -2) << "the first menu of the name stays";
    // Takes the first element without a size check, which relies on the script declaring a menu
    // entry.
    DynaMenuEntry* entry = page->QueryDynamicMenuEntries()->begin()->second;
    EXPECT_EQ(std::string(entry->GetText()->GetName()), "entry");
    EXPECT_EQ(entry->GetMaxlen(), 9);
    DynaSubmenu* submenu = page->QueryDynamicSubmenus()->begin()->second;
    EXPECT_EQ(std::string(submenu->GetText()->GetName()), "own");
}

TEST_F(PageScriptDeclarations, ListColoursReachTheListBeforeTheyAreFilled) {
    const compiler_tests::ParseRun run = Parse(
        "SCROLLLIST('l') = NORMAL(INACTCOLOR(RGB(1, 2, 3)), ACTCOLOR(RGBA(1, 2, 3, 4))), TREELIST,\n"
        "  SCROLLERY(LEFT, TOP(INACTNAME('p')), BUTTON('b')), BUBBLEHELP(BACKCOLOR(RGB(9, 9, 9)))\n"
        "FORMATTEDTEXT('t') = FONT('bold', SIZE(12), SIZE(14), BOLD), ALIGN(TOP, RIGHT), RTF\n"
        "PAGE() = INIT(TEXT('t', 'x'), MENU('m'), EDITTEXT('e'))");
    ASSERT_EQ(run.result, 0) << run.printed;
    ASSERT_EQ(page->QueryDynamicScrollLists()->GetCount(), 1);
    auto* list = static_cast<DynaScrollList*>(page->QueryDynamicScrollLists()->GetHead());
    ASSERT_NE(list->GetNormalColors(), nullptr);
    // Only NORMAL is given in the script, so the pressed colours stay null.
    EXPECT_EQ(list->GetPressedColors(), nullptr);
    // TEXT, MENU and EDITTEXT make the three commands. No menu 'm' or edit 'e' is declared here,
    // so the parse does not need those names to exist.
    EXPECT_EQ(page->GetInitSequence()->GetComCount(), 3);
}

}  // namespace
