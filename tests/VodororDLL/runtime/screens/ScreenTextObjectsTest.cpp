// The screen's text objects: found in the order they were added, let go
// with or without deleting them, killed with the active objects; and the
// screen's name from its page's script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PictureFonts.h"

namespace {

// A true-colour screen of a page, whose name the test reads.
class NamedScreen : public LiveScreen16M {
public:
    explicit NamedScreen(Page* page) : LiveScreen16M(nullptr, 64, 64, page) {}
    using LiveScreen::m_Name;
};

class TextScriptedPage : public testing_pages::BarePage {
public:
    explicit TextScriptedPage(DynaPage* script) { m_pDynaPage = script; }
};

// A screen with its back buffer, whose cycle draws the texts.
class CycledScreen : public LiveScreen16M {
public:
    CycledScreen() : LiveScreen16M(nullptr, 64, 64, nullptr) { AllocateBitmap(); }
};

class ScreenTextObjects : public testing::Test {
protected:
    ScreenTextObjects() : window(platform::CreateWindowRecord(nullptr, 64, 64)) {
        for (int c = 'a'; c <= 'z'; ++c) rig.Add({static_cast<char>(c), 8, 16, 0, 0, 8});
        font = rig.MakeFont();
    }
    ~ScreenTextObjects() override {
        screen.reset();
        DestroyWindow(window);
    }

    // A text at (x, y) on the screen: 8 pixels a letter wide and 16 rows
    // high from its position up.
    TextObject* Text(const char* text, int x, int y, LiveScreen* on) {
        return new TextObject(font, text, x, y, TextObjectNS::Left, nullptr, on, 0, nullptr);
    }
    // Draws the texts, so that they can be hit.
    void Cycle() { screen->AnimationCycle(window, ++time); }

    testing_fonts::PictureFontRig rig{false};
    Font* font = nullptr;
    HWND window;
    DWORD time = 0;
    std::unique_ptr<CycledScreen> screen = std::make_unique<CycledScreen>();
};

TEST_F(ScreenTextObjects, GetTextAtAnswersTheFirstHitInTheOrderAdded) {
    TextObject* back = Text("back", 0, 0, screen.get());     // x 0..31
    TextObject* front = Text("front", 16, 0, screen.get());  // x 16..55, added later
    Cycle();
    EXPECT_EQ(screen->GetTextAt(5, 5), back);
    EXPECT_EQ(screen->GetTextAt(20, 15), back);  // both hit: the first added answers
    EXPECT_EQ(screen->GetTextAt(40, 0), front);
    EXPECT_EQ(screen->GetTextAt(40, 16), nullptr);
    EXPECT_EQ(screen->GetTextAt(60, 5), nullptr);
}

TEST_F(ScreenTextObjects, RemovingLetsTheTextGoWithOrWithoutDeletingIt) {
    TextObject* kept = Text("kept", 0, 0, screen.get());
    TextObject* gone = Text("gone", 0, 20, screen.get());
    TextObject* elsewhere = Text("elsewhere", 0, 40, nullptr);
    Cycle();

    screen->RemoveObject(kept, 0);
    screen->RemoveObject(gone, 1);
    screen->RemoveObject(elsewhere, 1);  // not the screen's: left alone
    EXPECT_EQ(screen->GetTextAt(1, 1), nullptr);
    EXPECT_EQ(screen->GetTextAt(1, 21), nullptr);

    // The kept text no longer reaches the screen: deleting it after the
    // screen has gone touches nothing.  The screen took its active object
    // with it, which the text forgot.
    screen.reset();
    EXPECT_EQ(kept->GetActiveObject(), nullptr);
    delete kept;
    delete elsewhere;
}

TEST_F(ScreenTextObjects, AKilledOrDeletedTextLeavesTheScreen) {
    TextObject* text = Text("text", 0, 0, screen.get());
    TextObject* other = Text("other", 0, 20, screen.get());
    Cycle();
    text->Kill();
    delete other;
    Cycle();
    EXPECT_EQ(screen->GetTextAt(1, 1), nullptr);
    EXPECT_EQ(screen->GetTextAt(1, 21), nullptr);
    screen.reset();  // nothing left to kill
}

TEST_F(ScreenTextObjects, KillAllActObjsAndTheDestructorKillEveryText) {
    Text("one", 0, 0, screen.get());
    Text("two", 0, 20, screen.get());
    Cycle();
    screen->KillAllActObjs();
    EXPECT_EQ(screen->GetTextAt(1, 1), nullptr);
    EXPECT_EQ(screen->GetTextAt(1, 21), nullptr);

    TextObject* three = Text("three", 0, 0, screen.get());
    Cycle();
    EXPECT_EQ(screen->GetTextAt(1, 1), three);
    screen.reset();  // kills it: nothing leaks
}

TEST(ScreenName, IsThePageScriptsNameWhenThereIsOne) {
    DynaPage script("Lobby");
    TextScriptedPage scripted(&script);
    TextScriptedPage unscripted(nullptr);
    DynaPage nameless;
    TextScriptedPage anonymous(&nameless);
    EXPECT_STREQ(NamedScreen(&scripted).m_Name, "Lobby");
    EXPECT_STREQ(NamedScreen(&unscripted).m_Name, "");
    EXPECT_STREQ(NamedScreen(&anonymous).m_Name, "");
    EXPECT_STREQ(NamedScreen(nullptr).m_Name, "");
}

}  // namespace
