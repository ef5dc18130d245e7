// A page's keys: which page takes them, key sequences by key and by code,
// edit fields with the keyboard, and Escape during a drag.
#include <vector>

#include <gtest/gtest.h>

#include "Platform/time/Time.h"
#include "Platform/testing/TestTime.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/keyboard/Keyboard.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/RecordingEdit.h"
#include "tests/VodororDLL/runtime/pages/InputTestPage.h"
#include "tests/VodororDLL/support/RecordingSeq.h"
#include "tests/VodororDLL/support/SuperPages.h"

namespace {

using testing_buttons::ButtonTestPage;
using testing_input::At;
using testing_input::InputPage;
using testing_sequences::RecordingNamedSeq;
using testing_sequences::RecordingSeq;
using testing_sequences::SeqLog;
using PageInput = testing_input::InputTest;
using PageKeys = testing_input::InputTest;

// A press matches a sequence by virtual key, the first argument, or by key code, the last. 65 is
// 'A' and finds the first name; 66 is 'B', which no sequence has, so only code 7 can find the
// second, and with code 8 nothing matches.
TEST_F(PageKeys, KeySequencesMatchTheVirtualKeyOrTheKeyCode) {
    SeqLog log;
    DynaPage script("keys");
    script.AddKeySeq(new RecordingNamedSeq("A", log));
    script.AddKeySeq(new RecordingNamedSeq("\x07\x01", log));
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

TEST_F(PageKeys, KeysGoToTheActivePageUnlessItsScriptIgnoresTheKeyboard) {
    SeqLog log;
    DynaPage topScript("top");
    DynaPage childScript("child");
    topScript.AddKeySeq(new RecordingNamedSeq("K", log));
    childScript.AddKeySeq(new RecordingNamedSeq("K", log));
    InputPage top(640, 480, nullptr, &topScript);
    InputPage child(640, 480, &top, &childScript);
    top.SetKeySequences(true);
    child.SetKeySequences(true);
    top.SetActive(&child);
    // Sends K to both pages, as if each received the message. handled starts at false for each, so
    // the single run in the log comes from the pages' own routing and not from a flag raised by
    // the first page.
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

    childScript.SetIgnoreKeyboard(true);
    press();
    ASSERT_EQ(log.Runs().size(), 1u);
    EXPECT_EQ(log.Runs()[0].page, &top) << "a child ignoring the keyboard leaves it to the top page";
}

// The RecordingEdit plays the field: typed is the text the page finds in it after a key, and
// result is what it answers. After a key the page stores the text under the name from the
// declaration.
TEST_F(PageKeys, TypingAFieldEmptyRemovesItsTextAndTheEndOfInputRunsEnter) {
    SeqLog log;
    InputPage page;
    doubles::RecordingEdit edit;
    DynaEdit declaration;
    declaration.SetText(new SimpString("name"));
    declaration.SetEnterSeq(new RecordingSeq("enter", log));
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

    // A result of 0 tells the page that the input is over, which makes it run the declaration's
    // Enter sequence.
    doubles::EditRecords()[&edit].result = 0;
    handled = false;
    page.DynaKeyDown(13, 0, handled);
    EXPECT_EQ(log.Take(), "enter") << "the field ended the input";
}

// The first button may drag within -200 to 200, the second has no drag limits. Escape during a
// drag runs the cancel sequence, then the click sequence, and lets go of the held button without
// any release of the mouse.
TEST_F(PageKeys, EscapeCancelsADragButNotAPressWithoutOne) {
    platform::ScopedTestTime clock(30000);
    SeqLog log;
    DynaButton_Scripted declaration;
    declaration.SetClickSeq(new RecordingSeq("click", log));
    declaration.SetCancelDragSeq(new RecordingSeq("cancelDrag", log));
    InputPage page;
    UniPicture picture{40, 40, 1, 2, 3, 0};
    OnButton* button = page.AddButton(&declaration, "drag", 100, 100, 0, "", "", "", "", "", "", "", false, "", "", "",
                                      -200, -200, 200, 200, 0, 0, 0, 0);
    button->SetPictures(OnButton::Normal, nullptr, &picture, nullptr, nullptr, nullptr, nullptr, nullptr);
    page.Cycle();
    // Makes the press 30600 - 29000 = 1600 ms old at the check, well past the half second a drag
    // needs.
    dwLastTimeLButtonDown = 29000;
    ButtonTestPage::MouseAt(110, 110);
    page.Press(At(110, 110));
    // The picture spans columns 100 to 139, so 140 is just off the button, and a move of 30 stays
    // within the limit of 200.
    ButtonTestPage::MouseAt(140, 110);
    clock.Set(30600);
    page.CheckInOut();  // the held press steps the drag
    ASSERT_TRUE(button->IsDragging());
    bool handled = false;
    page.DynaKeyDown(27, 0, handled);
    EXPECT_EQ(log.Take(), "cancelDrag click");
    EXPECT_EQ(page.GetLPressedButton(), nullptr);
    EXPECT_EQ(button->GetState(), OnButton::Inactive);

    InputPage plain;
    OnButton* held = plain.Add(0, &picture);
    held->SetDynaButton(&declaration);
    plain.Cycle();
    plain.Press(At(110, 110));
    handled = false;
    plain.DynaKeyDown(27, 0, handled);
    EXPECT_EQ(log.Take(), "") << "Escape does not click a button held without a drag";
    EXPECT_EQ(plain.GetLPressedButton(), held);
}

// The keys are bound to declarations, with no button on the page, and the click run is of kind
// kPage instead of kClick. The first declaration has no click sequence, so a binding left on it
// would record nothing for Q.
TEST_F(PageKeys, ClickKeysRunTheBoundButtonsSequences) {
    SeqLog log;
    DynaButton_Scripted first;
    DynaButton_Scripted second;
    second.SetClickSeq(new RecordingSeq("click", log));
    second.SetRClickSeq(new RecordingSeq("rightClick", log));
    InputPage page;
    page.ActivateButtonClickKey("Q", &first);
    page.ActivateButtonClickKey("Q", &second);  // replaces the first
    page.ActivateButtonRClickKey("W", &second);
    bool handled = false;
    page.DynaKeyDown('Q', 0, handled);
    EXPECT_TRUE(handled);
    handled = false;
    page.DynaKeyDown('W', 0, handled);
    EXPECT_TRUE(handled);
    handled = false;
    page.DynaKeyDown('E', 0, handled);
    EXPECT_FALSE(handled) << "a key nobody takes";
    ASSERT_EQ(log.Runs().size(), 2u);
    EXPECT_EQ(log.Names(), "click rightClick");
    EXPECT_EQ(log.Runs()[0].kind, DynaSeq::kPage);
}

// InitKeys applies the super page's key set before the script's own, so the later one wins unless
// it is 255: 2 then 255 leaves 2, 2 then 3 gives 3.
TEST_F(PageKeys, KeySetsAndKeySequencesComeFromTheSuperPagesToo) {
    SeqLog log;
    testing_scripts::SuperPages supers;
    DynaPage script("own");
    DynaPage* super = supers.For(script, "super");
    super->SetKeySet(2);
    super->AddKeySeq(new RecordingNamedSeq("K", log));
    InputPage page(640, 480, nullptr, &script);
    // The key set is static and outlives this test, so the old value is kept here and put back
    // below.
    const unsigned char before = Keyboard::sm_nSet;
    page.InitKeys();
    EXPECT_EQ(Keyboard::sm_nSet, 2) << "the super page's set; the script's 255 changes nothing";
    EXPECT_TRUE(page.HasKeys());
    script.SetKeySet(3);
    page.InitKeys();
    EXPECT_EQ(Keyboard::sm_nSet, 3) << "the script's own set comes last";
    Keyboard::SetKeySet(before);

    bool handled = false;
    page.DynaKeyDown('K', 0, handled, 0);
    EXPECT_EQ(log.Take(), "K") << "a super page's named key sequence";

    InputPage bare(640, 480, nullptr, nullptr);
    bare.InitKeys();
    EXPECT_FALSE(bare.HasKeys());
}

TEST_F(PageKeys, TheWheelGoesToTheEditFieldOnce) {
    InputPage page;
    doubles::RecordingEdit edit;
    DynaEdit declaration;
    declaration.SetText(new SimpString("name"));
    doubles::EditRecords()[&edit].typed = "scrolled";
    page.FocusEdit(&edit, &declaration);
    bool handled = false;
    // 120 in the high word is one notch of the wheel. The record adds a word for a call, so a
    // second delivery would read "Wheel Wheel ".
    page.DynaMouseWheel(120 << 16, 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(doubles::EditRecords()[&edit].calls, "Wheel ");
    EXPECT_EQ(page.Texts().at("name"), "scrolled");
}

// A page class that takes the key sequences over: it keeps the keys it is
// given and takes 'T' only.
class KeyTakingPage : public InputPage {
public:
    using InputPage::InputPage;
    using InputPage::DynaKeyDown;
    // The test calls with three arguments, which go to the inherited overload that the using
    // declaration keeps visible. That one does the routing and asks this override only when the
    // page has key sequences. Setting handled ends the search for a taker; a key left alone keeps
    // the flag as it came.
    void DynaKeyDown(UINT vk, LPARAM, bool& handled, int) override {
        keys.push_back(vk);
        if (vk == 'T') handled = true;
    }
    std::vector<UINT> keys;
};

// Both keys have a click binding, so the log shows who took a key: an empty log means the class
// did, "click" means the binding did. U reaches both, first the class and then its binding.
TEST_F(PageKeys, APageClassTakesTheRoutedKeysBeforeTheClickKeys) {
    SeqLog log;
    DynaButton_Scripted bound;
    bound.SetClickSeq(new RecordingSeq("click", log));
    KeyTakingPage page;
    page.ActivateButtonClickKey("T", &bound);
    page.ActivateButtonClickKey("U", &bound);
    bool handled = false;
    page.DynaKeyDown('T', 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_TRUE(page.keys.empty()) << "a page without key sequences does not ask its class";
    EXPECT_EQ(log.Take(), "click");

    page.SetKeySequences(true);
    handled = false;
    page.DynaKeyDown('T', 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(log.Take(), "") << "the class took the key before its click key";
    handled = false;
    page.DynaKeyDown('U', 0, handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(log.Take(), "click") << "a key the class leaves goes on to the click keys";
    EXPECT_EQ(page.keys, (std::vector<UINT>{'T', 'U'}));
}

}  // namespace
