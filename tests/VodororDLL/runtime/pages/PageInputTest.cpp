// A page's input: mouse positions, the button a press hits, focus changes,
// key sequences and the continuation message.
#include <gtest/gtest.h>

#include "Platform/kernel/Time.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/scripts/DynaPage.h"
#include "fixtures/runtime/PageScriptStandIn.h"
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
    OnButton* Add(short z, Picture* picture) { return SetOnButton(MakeButton(100, 100, picture, nullptr, z).release()); }
    void Press(LPARAM at) { OnLButtonDown(0, at); }
    POINT Mouse() const {
        POINT point{};
        GetMousePos(&point);
        return point;
    }
    void SetKeySequences(bool has) { m_bHasKeySequence = has; }
    void SetActive(Page* page) { m_pActivePage = page; }
    void SendEnable(LPARAM token) { OnEnable(0, token); }
};

class PageInput : public testing::Test {
protected:
    ~PageInput() override { doubles::ForgetPageScripts(); }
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
    auto* button = new CountingButton(&page, 100, 100, 0, nullptr, nullptr, nullptr, nullptr, &picture, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, nullptr, false);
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

}  // namespace
