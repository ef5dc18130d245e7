// The screen's text objects: found in the order they were added, let go
// with or without deleting them, killed with the active objects; and the
// screen's name from its page's script.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/DynaPage.h"
#include "fixtures/runtime/TextObjectStandIn.h"
#include "tests/VodororDLL/support/BarePage.h"

namespace {

using Texts = std::vector<std::string>;

// A true-colour screen of a page, whose name the test reads.
class NamedScreen : public LiveScreen16M {
public:
    explicit NamedScreen(Page* page) : LiveScreen16M(nullptr, 64, 64, page) {}
    using LiveScreen::m_Name;
};

class ScriptedPage : public testing_pages::BarePage {
public:
    explicit ScriptedPage(DynaPage* script) { m_pDynaPage = script; }
};

class ScreenTextObjects : public testing::Test {
protected:
    ScreenTextObjects() { doubles::TextObjectRecord() = {}; }
    ~ScreenTextObjects() override { doubles::TextObjectRecord() = {}; }

    // A text at (x, y) on the screen: hit 8 pixels a character wide and 16
    // rows high.
    TextObject* Text(const char* text, int x, int y, LiveScreen* on) {
        return new TextObject(nullptr, text, x, y, TextObjectNS::Alignment{}, nullptr, on, 0, nullptr);
    }

    std::unique_ptr<LiveScreen16M> screen = std::make_unique<LiveScreen16M>(nullptr, 64, 64, nullptr);
};

TEST_F(ScreenTextObjects, GetTextAtAnswersTheFirstHitInTheOrderAdded) {
    TextObject* back = Text("back", 0, 0, screen.get());     // x 0..31
    TextObject* front = Text("front", 16, 0, screen.get());  // x 16..55, added later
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

    screen->RemoveObject(kept, 0);
    screen->RemoveObject(gone, 1);
    screen->RemoveObject(elsewhere, 1);  // not the screen's: left alone
    EXPECT_EQ(screen->GetTextAt(1, 1), nullptr);
    EXPECT_EQ(screen->GetTextAt(1, 21), nullptr);
    EXPECT_EQ(doubles::TextObjectRecord().deleted, Texts{"gone"});

    // The kept text no longer reaches the screen: deleting it after the
    // screen has gone touches nothing, and the screen did not kill it.
    screen.reset();
    EXPECT_TRUE(doubles::TextObjectRecord().killed.empty());
    delete kept;
    delete elsewhere;
    EXPECT_EQ(doubles::TextObjectRecord().deleted, (Texts{"gone", "kept", "elsewhere"}));
}

TEST_F(ScreenTextObjects, AKilledOrDeletedTextLeavesTheScreen) {
    TextObject* text = Text("text", 0, 0, screen.get());
    TextObject* other = Text("other", 0, 20, screen.get());
    text->Kill();
    delete other;
    EXPECT_EQ(screen->GetTextAt(1, 1), nullptr);
    EXPECT_EQ(screen->GetTextAt(1, 21), nullptr);
    screen.reset();  // nothing left to kill
    EXPECT_EQ(doubles::TextObjectRecord().killed, Texts{"text"});
    EXPECT_EQ(doubles::TextObjectRecord().deleted, (Texts{"text", "other"}));
}

TEST_F(ScreenTextObjects, KillAllActObjsAndTheDestructorKillEveryText) {
    Text("one", 0, 0, screen.get());
    Text("two", 0, 20, screen.get());
    screen->KillAllActObjs();
    EXPECT_EQ(doubles::TextObjectRecord().killed, (Texts{"one", "two"}));
    EXPECT_EQ(doubles::TextObjectRecord().deleted, (Texts{"one", "two"}));
    EXPECT_EQ(screen->GetTextAt(1, 1), nullptr);

    Text("three", 0, 0, screen.get());
    screen.reset();
    EXPECT_EQ(doubles::TextObjectRecord().killed, (Texts{"one", "two", "three"}));
}

TEST(ScreenName, IsThePageScriptsNameWhenThereIsOne) {
    DynaPage script("Lobby");
    ScriptedPage scripted(&script);
    ScriptedPage unscripted(nullptr);
    DynaPage nameless;
    ScriptedPage anonymous(&nameless);
    EXPECT_STREQ(NamedScreen(&scripted).m_Name, "Lobby");
    EXPECT_STREQ(NamedScreen(&unscripted).m_Name, "");
    EXPECT_STREQ(NamedScreen(&anonymous).m_Name, "");
    EXPECT_STREQ(NamedScreen(nullptr).m_Name, "");
}

}  // namespace
