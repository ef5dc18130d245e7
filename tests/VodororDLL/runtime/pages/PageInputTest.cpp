// A page's input: mouse positions, the button a press hits, focus changes,
// key sequences and the continuation message.
#include <gtest/gtest.h>

#include "Platform/kernel/Time.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/scripts/DynaButton.h"
#include "VodororDLL/scripts/DynaEdit.h"
#include "VodororDLL/scripts/DynaPage.h"
#include "fixtures/runtime/ButtonDeclarationStandIn.h"
#include "fixtures/runtime/PageScriptObjectsStandIn.h"
#include "fixtures/runtime/PageScriptStandIn.h"
#include "fixtures/runtime/ScriptButtonStandIn.h"
#include "tests/VodororDLL/doubles/DynaSeqDouble.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/support/RecordingSeq.h"

namespace {

using testing_buttons::ButtonTestPage;
using testing_sequences::RecordingNamedSeq;
using testing_sequences::RecordingSeq;
using testing_sequences::SeqLog;

class InputPage : public ButtonTestPage {
public:
    using ButtonTestPage::ButtonTestPage;
    ~InputPage() override { DestroyWithSubClass(); }
    OnButton* Add(short z, Picture* picture) {
        return SetOnButton(MakeButton(100, 100, picture, nullptr, z).release());
    }
    void Press(LPARAM at) { OnLButtonDown(0, at); }
    POINT Mouse() const {
        POINT point{};
        GetMousePos(&point);
        return point;
    }
    void SetKeySequences(bool has) { m_bHasKeySequence = has; }
    void SetActive(Page* page) { m_pActivePage = page; }
    void SendEnable(LPARAM token) { OnEnable(0, token); }
    void FocusEdit(TextEdit* edit, DynaEdit* declaration) {
        m_pCurTextEdit = edit;
        m_pCurDynaEdit = declaration;
        m_bEditFocus = true;
    }
    const std::map<CString, CString>& Texts() const { return m_TextMap; }
    void CountBeginDrag(void*) { ++beginDrags; }
    int beginDrags = 0;
};

// The window message parameter of page position (x, y) on a 480-row page.
LPARAM At(int x, int y) { return static_cast<LPARAM>(480 - 1 - y) << 16 | x; }

class PageInput : public testing::Test {
protected:
    ~PageInput() override {
        doubles::ForgetPageScripts();
        doubles::EditRecords().clear();
        doubles::EditDeclarations().clear();
        doubles::ButtonDeclarations().clear();
        doubles::ScriptButtons().clear();
    }
};

TEST_F(PageInput, WindowRowsCountFromTheTopAndPressesGoToTheHighestNewestButton) {
    InputPage page;
    page.Press(0);
    EXPECT_EQ(page.Mouse().y, 479) << "window row 0 of 480 is page row 479";
    page.Press(static_cast<LPARAM>(479) << 16);
    EXPECT_EQ(page.Mouse().y, 0);

    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* low = page.Add(5, &picture);
    OnButton* high = page.Add(7, &picture);
    OnButton* same = page.Add(7, &picture);
    page.Cycle();
    const LPARAM over = static_cast<LPARAM>(480 - 1 - 110) << 16 | 110;
    page.Press(over);
    EXPECT_EQ(page.GetLPressedButton(), same) << "equal z-orders: the later one";
    page.OnLButtonUp(0, over);
    page.RemoveButton(same);
    page.Press(over);
    EXPECT_EQ(page.GetLPressedButton(), high);
    EXPECT_NE(page.GetLPressedButton(), low);
    page.OnLButtonUp(0, over);
}

TEST_F(PageInput, TheClearingTagRunsNoSequenceAndAForgedContinuationRunsNothing) {
    SeqLog log;
    RecordingSeq focus("focus", log);
    RecordingSeq noFocus("noFocus", log);
    DynaPage script("input");
    doubles::ScriptSettings(&script).focus = &focus;
    doubles::ScriptSettings(&script).noFocus = &noFocus;
    InputPage top(640, 480, nullptr, &script);
    top.SetActivePage(&top);
    EXPECT_EQ(log.Take(), "focus");
    top.SetActivePage(reinterpret_cast<Page*>(static_cast<uintptr_t>(0xDEADBABEu)));
    EXPECT_EQ(top.GetActivePage(), nullptr);
    EXPECT_EQ(log.Take(), "") << "cleared without focus sequences";

    dynaseqseams::DelayedTokens().clear();
    top.SendEnable(0x12345678);
    EXPECT_EQ(dynaseqseams::DelayedTokens(), std::vector<unsigned long>{0x12345678}) << "the token as it came";
    EXPECT_EQ(log.Take(), "");
}

TEST_F(PageInput, KeySequencesMatchTheVirtualKeyOrTheKeyCode) {
    SeqLog log;
    RecordingNamedSeq letter("A", log);
    RecordingNamedSeq code("\x07\x01", log);
    DynaPage script("keys");
    doubles::ScriptSettings(&script).keySequences = {&letter, &code};
    InputPage page(640, 480, nullptr, &script);
    bool handled = false;
    page.DynaKeyDown(65, 0, handled, 0);
    EXPECT_TRUE(handled);
    EXPECT_EQ(log.Take(), "A");
    handled = false;
    page.DynaKeyDown(66, 0, handled, 7);
    EXPECT_TRUE(handled);
    EXPECT_EQ(log.Take(), std::string("\x07\x01"));
    handled = false;
    page.DynaKeyDown(66, 0, handled, 8);
    EXPECT_FALSE(handled);
}

TEST_F(PageInput, HoldingRepeatsSetActiveEveryFiftyMsAfterHalfASecond) {
    struct CountingButton : OnButton {
        using OnButton::OnButton;
        void SetActive() override {
            ++presses;
            OnButton::SetActive();
        }
        int presses = 0;
    };
    platform::ScopedTestTime clock(10000);
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    auto* button =
        new CountingButton(&page, 100, 100, 0, nullptr, nullptr, nullptr, nullptr, &picture, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
    page.SetOnButton(button);
    page.Cycle();
    dwLastTimeLButtonDown = 10000;
    page.Press(static_cast<LPARAM>(480 - 1 - 110) << 16 | 110);
    ASSERT_EQ(button->presses, 1);
    int repeats = 0;
    for (DWORD at = 10000; at <= 10700; at += 10) {
        clock.Set(at);
        page.CheckInOut();
    }
    repeats = button->presses - 1;
    // 10510, 10570 (> 50 after 10510), 10630, 10690.
    EXPECT_EQ(repeats, 4);
}

TEST_F(PageInput, AMoveStartsTheDragOnlyAfterHalfASecondAndOncePerPress) {
    platform::ScopedTestTime clock(20000);
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* button = page.Add(0, &picture);
    button->SetBeginDragFunc(static_cast<OnButton::PageCallback>(&InputPage::CountBeginDrag));
    page.Cycle();
    dwLastTimeLButtonDown = 20000;
    page.Press(At(110, 110));
    ButtonTestPage::MouseAt(111, 110);
    clock.Set(20400);
    page.CheckInOut();
    EXPECT_EQ(page.beginDrags, 0) << "400 ms after the press";
    clock.Set(20501);
    page.CheckInOut();
    clock.Set(20600);
    page.CheckInOut();
    EXPECT_EQ(page.beginDrags, 1) << "after 501 ms, once";
    page.OnLButtonUp(0, At(111, 110));

    // Leaving the button starts the drag at once.
    clock.Set(21000);
    page.Press(At(110, 110));
    ButtonTestPage::MouseAt(300, 300);
    page.CheckInOut();
    EXPECT_EQ(page.beginDrags, 2);
}

TEST_F(PageInput, ADownIgnoringButtonPassesThePressToTheOneBelow) {
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* below = page.Add(1, &picture);
    OnButton* above = page.Add(2, &picture);
    DynaButton declaration;
    doubles::ButtonDeclarations()[&declaration].downIgnore = true;
    above->SetDynaButton(&declaration);
    page.Cycle();
    page.Press(At(110, 110));
    EXPECT_EQ(page.GetLPressedButton(), below);
    page.OnLButtonUp(0, At(110, 110));
    EXPECT_EQ(page.OnRButtonDown(0, At(110, 110)), 1);
    EXPECT_EQ(page.GetRPressedButton(), above) << "the right press is not ignored";
    page.OnRButtonUp(0, At(110, 110));
}

TEST_F(PageInput, ReleasesWithoutAButtonRunThePagesClickSequences) {
    SeqLog log;
    RecordingSeq click("click", log);
    RecordingSeq rightClick("rightClick", log);
    DynaPage super("super");
    doubles::ScriptSettings(&super).click = &click;
    DynaPage script("own");
    doubles::ScriptSettings(&script).superPages = {&super};
    doubles::ScriptSettings(&script).rightClick = &rightClick;
    InputPage page(640, 480, nullptr, &script);
    EXPECT_EQ(page.OnLButtonUp(0, At(5, 5)), 1);
    EXPECT_EQ(page.OnRButtonUp(0, At(5, 5)), 1);
    ASSERT_EQ(log.Runs().size(), 2u);
    EXPECT_EQ(log.Runs()[0].name, "click") << "a super page's";
    EXPECT_EQ(log.Runs()[0].kind, DynaSeq::kClick);
    EXPECT_EQ(log.Runs()[1].kind, DynaSeq::kRightClick);

    InputPage bare;
    EXPECT_EQ(bare.OnLButtonUp(0, At(5, 5)), 0);
    EXPECT_EQ(bare.OnRButtonUp(0, At(5, 5)), 0);
}

TEST_F(PageInput, AScriptedButtonRunsItsSequencesAndKeepsItsName) {
    SeqLog log;
    RecordingSeq click("click", log);
    RecordingSeq down("down", log);
    DynaButton declaration;
    doubles::ScriptButtons()[&declaration].click = &click;
    doubles::ScriptButtons()[&declaration].down = &down;
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* button = page.AddButton(&declaration, "ok", 100, 100, 0, "", "", "", "", "", "", "", false, "", "", "", 0,
                                      0, 0, 0, 5, 5, 5, 5);
    button->SetPictures(OnButton::Normal, nullptr, &picture, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(page.GetOnButton("ok"), button);
    EXPECT_EQ(button->GetDragData(), nullptr) << "left limits all 0: no drag";
    ASSERT_NE(button->GetRDragData(), nullptr);
    page.Cycle();
    page.Press(At(110, 110));
    page.OnLButtonUp(0, At(110, 110));
    ASSERT_EQ(log.Runs().size(), 2u);
    EXPECT_EQ(log.Names(), "down click");
    EXPECT_EQ(log.Runs()[1].kind, DynaSeq::kClick);

    // A second button of the name takes it; the first stays on the page.
    OnButton* second = page.AddButton(&declaration, "ok", 0, 0, 0, "", "", "", "", "", "", "", false, "", "", "", 0, 0,
                                      0, 0, 0, 0, 0, 0);
    EXPECT_EQ(page.GetOnButton("ok"), second);
    page.RemoveButton(button);
    EXPECT_EQ(page.GetOnButton("ok"), second) << "the first no longer owns the name";
}

TEST_F(PageInput, FocusMovesWithTheSequencesOfBothPages) {
    SeqLog log;
    RecordingSeq focusA("focusA", log);
    RecordingSeq noFocusA("noFocusA", log);
    RecordingSeq focusB("focusB", log);
    DynaPage a("a");
    DynaPage b("b");
    doubles::ScriptSettings(&a).focus = &focusA;
    doubles::ScriptSettings(&a).noFocus = &noFocusA;
    doubles::ScriptSettings(&b).focus = &focusB;
    InputPage top;
    InputPage pageA(640, 480, &top, &a);
    InputPage pageB(640, 480, &top, &b);
    pageA.SetActivePage(&pageA);
    EXPECT_EQ(log.Take(), "focusA");
    pageB.SetActivePage(&pageB);
    EXPECT_EQ(log.Take(), "noFocusA focusB");
    EXPECT_EQ(top.GetActivePage(), &pageB);
    pageB.SetActivePage(&pageB);
    EXPECT_EQ(log.Take(), "") << "the active page again: nothing runs";
}

TEST_F(PageInput, KeysGoToTheActivePageUnlessItsScriptIgnoresTheKeyboard) {
    SeqLog log;
    RecordingNamedSeq topKey("K", log);
    RecordingNamedSeq childKey("K", log);
    DynaPage topScript("top");
    DynaPage childScript("child");
    doubles::ScriptSettings(&topScript).keySequences = {&topKey};
    doubles::ScriptSettings(&childScript).keySequences = {&childKey};
    InputPage top(640, 480, nullptr, &topScript);
    InputPage child(640, 480, &top, &childScript);
    top.SetKeySequences(true);
    child.SetKeySequences(true);
    top.SetActive(&child);
    auto press = [&] {
        for (InputPage* page : {&top, &child}) {
            bool handled = false;
            page->DynaKeyDown(75, 0, handled);
        }
    };
    press();
    ASSERT_EQ(log.Runs().size(), 1u);
    EXPECT_EQ(log.Runs()[0].page, &child) << "the active child takes the key";
    log.Take();

    doubles::ScriptSettings(&childScript).ignoreKeyboard = true;
    press();
    ASSERT_EQ(log.Runs().size(), 1u);
    EXPECT_EQ(log.Runs()[0].page, &top) << "a child ignoring the keyboard leaves it to the top page";
}

TEST_F(PageInput, TypingAFieldEmptyRemovesItsTextAndTheEndOfInputRunsEnter) {
    SeqLog log;
    RecordingSeq enter("enter", log);
    InputPage page;
    TextEdit edit;
    DynaEdit declaration;
    doubles::EditDeclarations()[&declaration].textName = "name";
    doubles::EditDeclarations()[&declaration].enter = &enter;
    doubles::EditRecords()[&edit].page = &page;
    page.FocusEdit(&edit, &declaration);

    doubles::EditRecords()[&edit].typed = "abc";
    bool handled = false;
    page.DynaKeyDown(65, 0, handled);
    EXPECT_TRUE(handled);
    ASSERT_EQ(page.Texts().count("name"), 1u);
    EXPECT_EQ(page.Texts().at("name"), "abc");

    doubles::EditRecords()[&edit].typed = "";
    handled = false;
    page.DynaChar(8, 0, handled);
    EXPECT_EQ(page.Texts().count("name"), 0u) << "an emptied field removes the name";
    EXPECT_EQ(log.Take(), "");

    doubles::EditRecords()[&edit].result = 0;
    handled = false;
    page.DynaKeyDown(13, 0, handled);
    EXPECT_EQ(log.Take(), "enter") << "the field ended the input";
}

}  // namespace
