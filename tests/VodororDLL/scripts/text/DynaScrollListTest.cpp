// Scroll-list declarations: the list widget they make on a real page of the
// headless backend (its colours in the window's pixels, the layouts of its
// parts, its scroll buttons) and their archive forms.
#include "VodororDLL/scripts/text/DynaScrollList.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/buttons/CommonObjectButton.h"
#include "VodororDLL/widgets/lists/COStandardList.h"
#include "VodororDLL/widgets/lists/COTreeViewList.h"
#include "VodororDLL/widgets/lists/CommonObjectList.h"
#include "VodororDLL/widgets/lists/ListElementStandardFactory.h"
#include "VodororDLL/widgets/scroll/CommonObjectFocusScroller.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/SimpStrings.h"
#include "tests/VodororDLL/widgets/WindowPageFixture.h"
#include "tests/VodororDLL/widgets/lists/ListColors.h"
#include "tests/VodororDLL/widgets/lists/NarrowFont.h"

namespace {

using testing_strings::Str;

// The layout a widget was given: its placement and the four numbers in the
// order stored.
struct Layout {
    // An empty placement and an empty list of numbers mean that the widget was given no such data.
    // The defaulted comparison covers both members, so a test can check a complete layout at once.
    std::string placement;
    std::vector<int32_t> numbers;
    bool operator==(const Layout&) const = default;
};

// GoogleTest finds this function by its name and argument type and uses it when a comparison
// fails; without it a Layout would be shown as raw bytes.
void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.placement;
    for (int32_t n : layout.numbers) *out << " " << n;
}

// The two halves of a layout are kept as separate data of the widget and are read independently,
// so a widget with a placement but no numbers gives a half-filled result rather than a failure.
Layout LayoutOf(ICommonObject* widget) {
    Layout layout;
    LONG length = 0;
    if (const void* placement = widget->GetAdditionalData("sLyXY", &length)) {
        layout.placement = static_cast<const char*>(placement);
    }
    if (const void* numbers = widget->GetAdditionalData("bLyFO", &length)) {
        // The vector needs its four elements before the copy, since memcpy writes into existing
        // storage. Copying also avoids reading the untyped data through an int32_t pointer, which
        // would rely on its alignment.
        layout.numbers.resize(4);
        std::memcpy(layout.numbers.data(), numbers, sizeof(int32_t) * 4);
    }
    return layout;
}

// A 100 x 50 list "list" at (0, 0) with lines of 20 pixels in the text
// "LineFont", on the page of the widget tests.
class ScrollLists : public widgettest::WindowPageTest {
protected:
    // The declaration is complete enough to make a list, but the page is not made here. Tests can
    // therefore still set margins, colours or buttons before they call Make, after which the list
    // is built from the declaration as it stands.
    ScrollLists() {
        auto* text = new DynaText("LineFont");
        text->SetFont(narrow_.font.get());
        text->SetZOrder(50);
        script_->AddText(text);
        declaration_ = new DynaScrollList("list");
        declaration_->SetSize(100, 50);
        declaration_->SetTextName(Str("LineFont"));
        declaration_->SetLinespacing(20);
        script_->AddScrollList(declaration_);
    }

    // The page is made first, because the list comes into being when the page is asked for the
    // field "list". The result is null if the page has no such field or if it is not a standard
    // list, so tests check it before use.
    COStandardList* Make() {
        MakePage();
        return dynamic_cast<COStandardList*>(page_->Edit("list"));
    }
    // The auto-repeat record of a scroll button.
    static CommonObjectButton::TriggerRecord Trigger(ICommonObject* button) {
        LONG length = 0;
        // The record starts with zeros, so a button without trigger data gives delays and a step
        // of 0 instead of random values.
        CommonObjectButton::TriggerRecord record{};
        if (const void* data = button->GetAdditionalData("bTrIn", &length)) std::memcpy(&record, data, sizeof record);
        return record;
    }

    listtest::NarrowFont narrow_;
    DynaScrollList* declaration_ = nullptr;
};

// No colour set, icon spacing or selection mode is declared, so what is checked here are the
// defaults. The tree flag is not set either, hence the check that the list is not a tree list.
TEST_F(ScrollLists, WithoutColourSetsTheListTakesTheDefaultColours) {
    COStandardList* list = Make();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(dynamic_cast<COTreeViewList*>(list), nullptr);
    list->AddData("one", "", 0, false, false);
    list->AddData("two", "", 0, false, false);
    list->RedrawList();
    Draw();
    // A click on the first line (page y 40) selects it.
    const LPARAM at = static_cast<LPARAM>(kHeight - 1 - 40) << 16 | 95;
    // The pointer is moved to the line before the button goes down and up there, as a real click
    // would arrive. The wParam names the left button while it is held and is 0 once it is
    // released.
    Post(WM_MOUSEMOVE, 0, at);
    Post(WM_LBUTTONDOWN, MK_LBUTTON, at);
    Post(WM_LBUTTONUP, 0, at);
    Draw();
    EXPECT_EQ(Pixel(95, 40), 0xFF0000u) << "the selected line in the default pressed colour";
    // The second line lies one line spacing of 20 below the clicked one, at page y 20. It must not
    // have the pressed colour, which shows that the selection covers the clicked line alone.
    EXPECT_NE(Pixel(95, 20), 0xFF0000u);
    EXPECT_EQ(list->GetFactory()->GetIconSpacing(), 32);
    EXPECT_FALSE(list->GetFactory()->IsMultipleSelection());
}

// One declaration is made into a list three times with different alignments. The rest of its
// settings stay the same, so the other expectations must hold in every pass.
TEST_F(ScrollLists, TheScrollerAndTheListTakeTheirLayouts) {
    declaration_->SetScrollerYButtonName(Str("thumb"));
    auto* top = new DynaScrollList::ScrollerPics;
    // Just one of the pictures of the top part is named, and no other scroller part is given
    // pictures. That is already enough for the list to get a vertical scroller.
    top->SetInactPic(Str("top"));
    declaration_->SetScrollerYTopPics(top);
    declaration_->SetScrollerYLeftMargin(1);
    declaration_->SetScrollerYTopMargin(2);
    declaration_->SetScrollerYRightMargin(3);
    declaration_->SetScrollerYBottomMargin(4);
    declaration_->SetLeftMargin(5);
    declaration_->SetTopMargin(6);
    declaration_->SetRightMargin(7);
    declaration_->SetBottomMargin(8);
    declaration_->SetIconSpacing(12);
    declaration_->SetMultipleSelection(true);
    declaration_->SetNextEntryField(Str("next"));
    declaration_->SetPrevEntryField(Str("prev"));
    struct Case {
        DynaScrollList::Align align;
        const char* placement;
    };
    // The third case casts a number that is neither of the two alignments used before it. It ends
    // up on the right, so the right side is also the fallback.
    for (const Case c : {Case{DynaScrollList::AlignLeft, "LT"}, Case{DynaScrollList::AlignRight, "RT"},
                         Case{static_cast<DynaScrollList::Align>(7), "RT"}}) {
        SCOPED_TRACE(c.placement);
        declaration_->SetScrollerYAlign(c.align);
        COStandardList* list = Make();
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetScrollerY(), nullptr) << "a top picture set alone makes the scroller";
        // The numbers come in the order left, top, right, bottom, as the margins 1 to 4 set above
        // show. The list's own margins on the next line follow the same order, but its placement
        // "LB" does not change with the scroller's side.
        EXPECT_EQ(LayoutOf(list->GetScrollerY()), (Layout{c.placement, {1, 2, 3, 4}}));
        EXPECT_EQ(LayoutOf(list->GetCOList()), (Layout{"LB", {5, 6, 7, 8}}));
        EXPECT_EQ(list->GetFactory()->GetIconSpacing(), 12);
        EXPECT_TRUE(list->GetFactory()->IsMultipleSelection());
        EXPECT_EQ(std::string(list->GetNextField()), "next");
        EXPECT_EQ(std::string(list->GetPrevField()), "prev");
        // The page of this pass is ended and its pointer cleared before the next Make builds
        // another one. The declaration is used again afterwards, so it has to outlive the page.
        slot_->Kill();
        slot_ = nullptr;
    }
}

// The list names its buttons, and the details come from the scripted buttons of those names in the
// script. The two differ in step, delays and layout, so a mix-up between them would be noticed.
TEST_F(ScrollLists, ScrollButtonsTakeTheScriptedButtonsStepsAndDelays) {
    auto* up = new DynaButton_Scripted("up");
    up->SetStep(0, 2);
    up->SetDownRepeat(300, 50);
    up->SetLayoutInfo(Str("LT"));
    script_->AddButton(up);
    auto* down = new DynaButton_Scripted("down");
    down->SetStep(0, -3);
    down->SetDownRepeat(200, 40);
    script_->AddButton(down);
    // The unknown name stands in the middle on purpose of the check below: skipping it must not
    // end the loop, or "down" would be lost.
    for (const char* name : {"up", "missing", "down"}) declaration_->AddButton(Str(name));
    declaration_->SetTreeList(true);

    COStandardList* list = Make();
    ASSERT_NE(dynamic_cast<COTreeViewList*>(list), nullptr) << "the tree flag makes a tree list";
    std::vector<ICommonObject*> buttons;
    // The list's parts are chained as siblings behind its first child. Other parts hang in the
    // same chain, so the buttons are picked by their object type, in the order of the chain.
    for (ICommonObject* child = list->GetChild(); child != nullptr; child = child->GetSibling()) {
        if (child->IsObjectType(CommonObjectBase::kButton)) buttons.push_back(child);
    }
    ASSERT_EQ(buttons.size(), 2u) << "the name without a scripted button is skipped";
    const CommonObjectButton::TriggerRecord first = Trigger(buttons[0]);
    const CommonObjectButton::TriggerRecord second = Trigger(buttons[1]);
    // The step sits in the low 16 bits and has to be read as a signed number. For the second
    // button -3 is stored there as 0xFFFD, which without the cast to short would read as 65533.
    EXPECT_EQ(static_cast<short>(first.data & 0xFFFF), 2);
    EXPECT_EQ(first.firstDelay, 300);
    EXPECT_EQ(first.interval, 50);
    EXPECT_EQ(static_cast<short>(second.data & 0xFFFF), -3);
    EXPECT_EQ(second.firstDelay, 200);
    EXPECT_EQ(second.interval, 40);
    EXPECT_EQ(LayoutOf(buttons[0]).placement, "LT");
    // The button "down" was given no layout information, so no placement data reaches its widget
    // and the helper leaves the text empty.
    EXPECT_EQ(LayoutOf(buttons[1]).placement, "");
}

// Getters check a part of the fields. The rest, such as the margins and the tile pictures, is
// covered by storing the loaded lists again and comparing all bytes.
TEST(ScrollListArchive, RoundTripsEveryField) {
    const std::string bytes = doubles::Stored([](CArchive& ar) {
        std::vector<std::unique_ptr<DynaScrollList>> lists;
        for (const char* name : {"one", "two"}) {
            DynaScrollList& list = *lists.emplace_back(std::make_unique<DynaScrollList>(name));
            // The first number becomes the inactive colour and the last the focus colour, as the
            // checks below show with 7 and 3. The pressed set is left out, so a missing set
            // between two present ones is stored as well.
            list.SetNormalColors(listtest::MakeColors(1, 3));
            list.SetGrayedColors(listtest::MakeColors(7, 9));
            list.SetBubblebackColor(11);
            list.SetBubbleframeColor(12);
            list.SetLinespacing(13);
            list.SetTextName(Str("t"));
            // The width of 70000 needs more than 16 bits, which the current form provides; records
            // below version 4 have no room for it.
            list.SetSize(70000, 15);
            list.SetPos(-16, 17);
            list.SetMultipleSelection(true);
            list.SetEnterSeq(new DynaSeq);
            list.SetBottomMargin(18);
            list.SetScrollerYRightMargin(19);
            list.SetScrollerYAlign(DynaScrollList::AlignLeft);
            list.SetScrollerYButtonName(Str("b"));
            auto* tile = new DynaScrollList::ScrollerPics;
            tile->SetActPic(Str("act"));
            list.SetScrollerYTilePics(tile);
            list.SetNextEntryField(Str("n"));
            list.SetIconSpacing(20);
            list.SetTreeList(true);
            list.AddButton(Str("x"));
            list.AddButton(Str("y"));
            ar << &list;
        }
    });
    // Storing again what was read gives the same bytes.
    doubles::Loading in(bytes);
    // The loaded lists are kept together until they are stored again. If the first were deleted
    // before the second was written, CArchive could meet the same address twice and write a
    // reference, and the bytes would differ.
    std::vector<std::unique_ptr<DynaScrollList>> loaded;
    for (const char* name : {"one", "two"}) {
        SCOPED_TRACE(name);
        auto list = testsupport::ReadOwned<DynaScrollList>(in.ar());
        ASSERT_TRUE(list);
        EXPECT_STREQ(list->GetName(), name);
        ASSERT_NE(list->GetNormalColors(), nullptr);
        EXPECT_EQ(list->GetNormalColors()->GetFocusColor(), 3u);
        EXPECT_EQ(list->GetPressedColors(), nullptr);
        ASSERT_NE(list->GetGrayedColors(), nullptr);
        EXPECT_EQ(list->GetGrayedColors()->GetInactColor(), 7u);
        EXPECT_EQ(list->GetBubblebackColor(), 11);
        EXPECT_EQ(list->GetWidth(), 70000);
        EXPECT_EQ(list->GetPos(), CPoint32(-16, 17));
        EXPECT_NE(list->GetEnterSeq(), nullptr);
        EXPECT_EQ(list->GetScrollerYAlign(), DynaScrollList::AlignLeft);
        EXPECT_EQ(list->GetIconSpacing(), 20);
        EXPECT_TRUE(list->GetTreeList());
        EXPECT_EQ(list->GetButtonCount(), 2);
        loaded.push_back(std::move(list));
    }
    const std::string again = doubles::Stored([&loaded](CArchive& ar) {
        for (auto& list : loaded) ar << list.get();
    });
    EXPECT_EQ(again, bytes);
}

// A list record of the version: tree flag (7), icon spacing (6), bubble
// colours (5), scroller margins 1..4 (3), fields, enter sequence (2), then
// name "old", alignment 0, line spacing 9, no text name or button name,
// size 300 x 40 at (-2, 5) (16-bit below version 4), list margins, the
// button "up", no colour sets and no picture sets.
std::string OldList(unsigned version) {
    // Newer versions add their parts in front, so the conditions run from the newest down and the
    // part common to all versions comes last. Each condition adds to the later ones: a version 7
    // record has all of the optional parts.
    testing_projects::ArchiveText out;
    out.Object("DynaScrollList");
    out.Word(version);
    if (version >= 7) out.Raw(testsupport::Bytes({1}));
    if (version >= 6) out.Dword(10);
    if (version >= 5) out.Dword(5).Dword(6);
    if (version >= 3) out.Dword(1).Dword(2).Dword(3).Dword(4);
    if (version >= 2) {
        out.Null().Null();
        // This byte is the multiple-selection flag, which is therefore expected from version 2 on;
        // the nulls around it are the two entry fields and the enter sequence.
        out.Raw(testsupport::Bytes({1}));
        out.Null();
    }
    out.Name("old");
    out.Dword(0).Dword(9).Null().Null();
    if (version >= 4) {
        // Size and place have 32 bits each from version 4 on and 16 bits before. The x of -2 is
        // 0xFFFFFFFE in the wide form and 0xFFFE in the short one, which the reader has to extend
        // with its sign; otherwise it would become 65534.
        out.Dword(300).Dword(40).Dword(0xFFFFFFFE).Dword(5);
    } else {
        out.Word(300).Word(40).Word(0xFFFE).Word(5);
    }
    out.Dword(0).Dword(0).Dword(0).Dword(0);
    out.Object("SimpString");
    out.Version("SimpString", 3).Name("up");
    out.Null();
    out.Raw(testsupport::Bytes({0, 0, 0, 0, 0, 0}));
    return out.str();
}

TEST(ScrollListArchive, AVersionThreeRecordReadsShortPlacesAndTheScrollerMargins) {
    // The versions are chosen around the changes of the format: the oldest, the last with short
    // places, the first with wide ones, and the newest.
    for (unsigned version : {1u, 3u, 4u, 7u}) {
        SCOPED_TRACE(version);
        doubles::Loading in(OldList(version));
        auto list = testsupport::ReadOwned<DynaScrollList>(in.ar());
        ASSERT_TRUE(list);
        EXPECT_STREQ(list->GetName(), "old");
        EXPECT_EQ(list->GetWidth(), 300);
        EXPECT_EQ(list->GetHeight(), 40);
        EXPECT_EQ(list->GetPos(), CPoint32(-2, 5));
        EXPECT_EQ(list->GetLinespacing(), 9);
        EXPECT_EQ(list->GetScrollerYAlign(), DynaScrollList::AlignLeft);
        EXPECT_EQ(list->GetButtonCount(), 1);
        EXPECT_EQ(list->GetMultipleSelection(), version >= 2);
        // Where the record is too old to hold a value, the default of a new declaration is
        // expected: -1 for the bubble colour, 32 for the icon spacing, and false for the two
        // flags.
        EXPECT_EQ(list->GetBubblebackColor(), version >= 5 ? 5 : -1);
        EXPECT_EQ(list->GetIconSpacing(), version >= 6 ? 10 : 32);
        EXPECT_EQ(list->GetTreeList(), version >= 7);
    }
    // The margins of a version 3 record: stored again as version 7.
    doubles::Loading in(OldList(3));
    auto list = testsupport::ReadOwned<DynaScrollList>(in.ar());
    ASSERT_TRUE(list);
    const std::string stored = doubles::Stored([&list](CArchive& ar) { ar << list.get(); });
    // The scroller margins are checked through the bytes written when the list is stored again:
    // the numbers 1 to 4, 32 bits each with the low byte first, must follow one another somewhere
    // in the new record.
    const std::string margins = testsupport::Bytes({1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0});
    EXPECT_NE(stored.find(margins), std::string::npos);
}

TEST(ScrollListArchive, VersionsOutsideOneToSevenAreRefused) {
    // These are the neighbours of the accepted range. Version 0 is laid out like version 1 and
    // version 8 like version 7, so the refusal has to come from the number and not from a broken
    // record.
    for (unsigned version : {0u, 8u}) {
        SCOPED_TRACE(version);
        doubles::Loading in(OldList(version));
        EXPECT_THROW(testsupport::ReadOwned<DynaScrollList>(in.ar()), CNotSupportedException);
    }
}

}  // namespace
