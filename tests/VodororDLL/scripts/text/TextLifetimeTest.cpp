// Named texts of a page and their death: the page forgets a text however it
// dies (its screen's sweep, Kill, the engine call), so that the scripts that
// find texts by name start a new one instead of reaching the dead one.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/pages/MultiLineText.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// A page whose script declares the texts "greeting" and "line1" in a font
// whose letters spell the text (DrawnText).
class SpellingTextsPage : public testing_pages::ScriptScreenPage {
public:
    explicit SpellingTextsPage(Project* project) : ScriptScreenPage(project, "Texts") {
        testing_fonts::AddCodeLetters(rig_);
        font_ = rig_.MakeFont();
        for (const char* name : {"greeting", "line1"}) {
            auto* text = new DynaText(name);
            text->SetFont(font_);
            Script().AddText(text);
        }
    }
    Font* GetFont() const { return font_; }
    // What the named text shows; "-" without a text of that name.
    std::string Shown(const char* name) {
        TextObject* text = FindTextA(name);
        return text == nullptr ? "-" : testing_fonts::DrawnText(text->GetPicture());
    }

private:
    testing_fonts::PictureFontRig rig_{false};
    Font* font_ = nullptr;
};

class TextLifetime : public testing::Test {
protected:
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
};

TEST_F(TextLifetime, ScriptsStartANewTextWhenTheNamedOneDied) {
    struct Killer {
        const char* label;
        std::function<void(SpellingTextsPage&, TextObject*)> kill;
    };
    const Killer killers[] = {
        {"the screen's sweep", [](SpellingTextsPage& page, TextObject*) { page.GetScreen()->KillAllActObjs(); }},
        {"Kill", [](SpellingTextsPage&, TextObject* text) { text->Kill(); }},
        {"the engine call", [](SpellingTextsPage&, TextObject* text) { VodororKillTextObject(text); }},
    };
    for (const Killer& killer : killers) {
        SCOPED_TRACE(killer.label);
        SpellingTextsPage page(project_.get());

        // The text command of the page (DynaText::SetText).
        page.Text("greeting", "hello");
        ASSERT_EQ(page.Shown("greeting"), "hello");
        killer.kill(page, page.FindTextA("greeting"));
        EXPECT_EQ(page.FindTextA("greeting"), nullptr);
        page.Text("greeting", "again");
        EXPECT_EQ(page.Shown("greeting"), "again");

        // The texts over several lines (SetMultiLineText).
        page.Text("line1", "old");
        killer.kill(page, page.FindTextA("line1"));
        EXPECT_EQ(page.FindTextA("line1"), nullptr);
        SetMultiLineText("line", 1, 1, "new", 100, &page);
        EXPECT_EQ(page.Shown("line1"), "new");
    }
}

TEST_F(TextLifetime, AReplacedTextThatDiesLeavesItsSuccessorFindable) {
    SpellingTextsPage page(project_.get());
    TextObject* first =
        page.AddText(nullptr, "n", page.GetFont(), nullptr, 0, 0, TextObjectNS::Left, "first", 0, nullptr, nullptr);
    TextObject* second =
        page.AddText(nullptr, "n", page.GetFont(), nullptr, 0, 20, TextObjectNS::Left, "second", 0, nullptr, nullptr);
    ASSERT_NE(first, second);
    first->Kill();
    EXPECT_EQ(page.FindTextA("n"), second);
    second->Kill();
    EXPECT_EQ(page.FindTextA("n"), nullptr);
}

// A page drawing on a screen that is not its own (as a child page in its
// mother's window does).
class SharedScreenPage : public SpellingTextsPage {
public:
    SharedScreenPage(Project* project, LiveScreen* shared) : SpellingTextsPage(project) { m_pScreen = shared; }
};

TEST_F(TextLifetime, TextsThatOutliveTheirPageNoLongerReachIt) {
    LiveScreen16M shared(project_.get(), 640, 480, nullptr);
    auto page = std::make_unique<SharedScreenPage>(project_.get(), &shared);
    page->Text("greeting", "stays");
    ASSERT_EQ(page->GetScreen(), &shared);
    ASSERT_NE(page->FindTextA("greeting"), nullptr);
    page.reset();
    // The screen's sweep kills the text, which tells nobody now.
    shared.KillAllActObjs();
}

}  // namespace
