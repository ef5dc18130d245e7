// A page's named things: text values, tiled and dying objects, edit fields
// and the keyboard, and the matrices of group declarations.
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextEdit.h"
#include "VodororDLL/runtime/matrices/TransformMatrix.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/declarations/DynaGroup.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "tests/VodororDLL/support/PlainFields.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// A page of the project with a 640 x 480 screen and its own script, under
// an optional mother page.
class ScreenObjectsPage : public testing_pages::ScriptScreenPage {
public:
    explicit ScreenObjectsPage(Project* project, Page* mother = nullptr) : ScriptScreenPage(project, "Objects") {
        m_pMotherPage = mother;
    }
    ~ScreenObjectsPage() override {
        // The loop walks a copy of the list, so KillEdit can take entries out of m_EditFields
        // without upsetting the iteration. The mother page is still set here because ending an
        // edit also clears it from the top page.
        for (const auto& [declaration, edit] : std::list(m_edits.m_EditFields)) KillEdit(edit);
        // Cleared only after the edits have ended; the base destructors then run on a page without
        // a mother.
        m_pMotherPage = nullptr;
    }
    // The tests look only at widths, so the second argument stays at -1.
    void Resize(int width) { m_content.StretchTiledPictures(width, -1); }
    void SetActive(Page* page) { m_input.m_pActivePage = page; }
    TextEdit* CurrentEdit() const { return m_edits.m_pCurTextEdit; }
    // Delivers the page's triggered bindings, as its turn does.
    void DeliverCallbacks() {
        // exchange reads and clears the flag in one step, so a trigger arriving in between is kept
        // for the next delivery. Deliver runs whether or not the flag was set.
        if (m_timers.m_bCallbackTriggered.exchange(false)) m_timers.m_Callbacks.SetTriggered();
        m_timers.m_Callbacks.Deliver();
    }
};

class CountingSeq : public DynaSeq {
public:
    // Counts the call and does not go on to the base class, so a test sees how often a sequence
    // was started without needing any script steps.
    void Execute(Page*, DynaCloneHandler*, SeqKind) override { ++runs; }
    int runs = 0;
};


class PageObjects : public testing::Test {
protected:
    // AddObject and the dying picture's name both find the picture by this name.
    PageObjects() { tile_.SetName("tile"); }
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture tile_{10, 10, 1, 2, 3, 0};
};

TEST_F(PageObjects, AnEmptyTextRemovesTheName) {
    ScreenObjectsPage page(project_.get());
    page.SetTextText("greeting", "hello");
    EXPECT_EQ(std::string(page.GetText("greeting")), "hello");
    page.SetTextText("greeting", "");
    EXPECT_EQ(std::string(page.GetText("greeting")), "");
    // Stores a value again so that the null case starts from a name that has text; otherwise the
    // check after it would pass without null having done anything.
    page.SetTextText("greeting", "again");
    page.SetTextText("greeting", nullptr);
    EXPECT_EQ(std::string(page.GetText("greeting")), "");
}

TEST_F(PageObjects, LocalisedStringsAreRenderedForThePage) {
    project_->GetLocStringListPtr()->emplace("GREETING", new LocString("Bonjour"));
    ScreenObjectsPage page(project_.get());
    EXPECT_EQ(std::string(page.StringLocalize("GREETING")), "Bonjour");
    EXPECT_EQ(std::string(page.StringLocalize("MISSING")), "");

    page.Script().AddText(new DynaText("greeting"));
    page.Text("greeting", project_->GetLocString("GREETING"));
    EXPECT_EQ(std::string(page.GetText("greeting")), "Bonjour");
    // The cast gives the null a type, so the LocString form of Text is called. Unlike SetTextText,
    // which reads back as empty after null, this falls back to the name.
    page.Text("greeting", static_cast<LocString*>(nullptr));
    EXPECT_EQ(std::string(page.GetText("greeting")), "greeting") << "no string: the name is the text";
}

TEST_F(PageObjects, AFormattedTextAnswersItsOwnText) {
    ScreenObjectsPage page(project_.get());
    auto* picture = new FormattedTextPicture(page.GetFormattedTextApplication(nullptr));
    // Asking for the application with nullptr gives the static one shared by pages.
    EXPECT_EQ(picture->GetFormattedText()->GetApplication(), &Page::sm_FormattedTextApplication);
    picture->SetText(
        "shown", FormattedText::Font(8, "Arial", 0, false, false, false, false, nullptr, "", "", 1033, false, false, 0),
        nullptr);
    auto* field = new DynaEdit("field");
    page.Script().AddEdit(field);
    // The field refers to its text by the name "title", so GetEditText("field") goes through the
    // same lookup as GetText("title").
    field->SetText(new SimpString("title"));
    // The stored value lies beneath the formatted text: "shown" hides it while the picture is
    // registered, and "stored" appears once the picture is gone.
    page.SetTextText("title", "stored");

    struct Case {
        FormattedTextPicture* registered;
        const char* text;
    };
    // The page owns the picture: registering none in its place deletes it.
    const Case cases[] = {{picture, "shown"}, {nullptr, "stored"}};
    for (const Case& c : cases) {
        // After the second pass the picture no longer exists, so neither the local pointer nor the
        // first case may be used from then on.
        page.AddFormattedText("title", c.registered);
        EXPECT_EQ(std::string(page.GetText("title")), c.text);
        EXPECT_EQ(std::string(page.GetEditText("field")), c.text) << "a field not activated shows its text";
    }
}

TEST_F(PageObjects, ATiledObjectOfWidthZeroFollowsThePageWidth) {
    project_->AddPicture(&tile_);
    ScreenObjectsPage page(project_.get());
    ASSERT_NE(page.AddObject("wide", "tile", 0, 0, nullptr, 0, 1, 0, 20, nullptr), nullptr);
    ASSERT_NE(page.AddObject("fixed", "tile", 0, 0, nullptr, 0, 1, 100, 20, nullptr), nullptr);
    // The width was given as 0, so the object takes the page's 640; after Resize(800) it has 800,
    // while the one declared with 100 keeps its width.
    EXPECT_EQ(page.GetTiledPicOfObject("wide")->GetXSize(), 640);
    EXPECT_EQ(page.GetTiledPicOfObject("fixed")->GetXSize(), 100);
    page.Resize(800);
    EXPECT_EQ(page.GetTiledPicOfObject("wide")->GetXSize(), 800);
    EXPECT_EQ(page.GetTiledPicOfObject("fixed")->GetXSize(), 100);
    // An unknown picture name gives no object, and nothing is left registered under the object's
    // name.
    EXPECT_EQ(page.AddObject("none", "missing", 0, 0, nullptr, 0, 1, 0, 0, nullptr), nullptr);
    EXPECT_EQ(page.GetAO("none"), nullptr);
    // tile_ is declared after project_ and so is destroyed first; it has to leave the project
    // before the fixture ends.
    project_->RemovePicture(&tile_);
}

TEST_F(PageObjects, ARemovedObjectPlayingItsDyingPictureLivesOnButIsNotFound) {
    project_->AddPicture(&tile_);
    ScreenObjectsPage page(project_.get());
    auto* dying = new DynaObject("ghost");
    // The declaration shares the object's name and supplies its dying picture. "plain" has no
    // declaration, so it has nothing to play when removed.
    dying->SetToDieSeqName(new SimpString("tile"));
    page.Script().AddObject(dying);
    // Both pointers are kept because GetAO stops finding the objects once they are removed, and
    // their kill flags are read after that.
    ActiveObject* ghost = page.AddObject("ghost", "tile", 0, 0, nullptr, 0, 0, 0, 0, nullptr);
    ActiveObject* plain = page.AddObject("plain", "tile", 0, 0, nullptr, 0, 0, 0, 0, nullptr);
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(plain, nullptr);

    page.RemoveObject("ghost");
    page.RemoveObject("plain");
    page.RemoveObject("unknown");
    EXPECT_EQ(page.GetAO("ghost"), nullptr);
    EXPECT_EQ(ghost->GetKillflag(), 0) << "it plays its dying picture";
    EXPECT_NE(plain->GetKillflag(), 0) << "killed at once";
    EXPECT_EQ(page.GetAO("plain"), nullptr);
    project_->RemovePicture(&tile_);
}

TEST_F(PageObjects, AnEditOnAPageWithoutTheFocusLeavesTheKeyboardAlone) {
    // Declared first and so destroyed last: the child pages still reach their mother while they
    // end their edits.
    ScreenObjectsPage top(project_.get());
    ScreenObjectsPage active(project_.get(), &top);
    ScreenObjectsPage other(project_.get(), &top);
    testing_fields::AddPlainField(active.Script(), "field");
    testing_fields::AddPlainField(other.Script(), "field");
    auto* focus = new CountingSeq;
    active.Script().SetFocusSequence(focus);

    // No page is active yet, so this edit takes the keyboard. The current edit is kept on the top
    // page, not on the page that owns the field.
    TextEdit* focused = active.Edit("field");
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(top.CurrentEdit(), focused);
    EXPECT_EQ(focus->runs, 1) << "the page became the active page";

    // The field is created and can be found by name, but the top page's active page is another
    // one, so the current edit does not change.
    TextEdit* remembered = other.Edit("field");
    ASSERT_NE(remembered, nullptr);
    EXPECT_EQ(top.CurrentEdit(), focused) << "the keyboard stays with the active page's edit";
    EXPECT_FALSE(static_cast<PlainTextEdit*>(remembered)->IsActive());
    EXPECT_TRUE(static_cast<PlainTextEdit*>(focused)->IsActive());
    EXPECT_EQ(other.SearchEdit("field"), remembered);
    EXPECT_EQ(other.Edit("missing"), nullptr);

    active.KillEdit("field");
    EXPECT_EQ(top.CurrentEdit(), nullptr) << "a killed edit leaves the top page";
    EXPECT_EQ(active.SearchEdit("field"), nullptr);
}

TEST_F(PageObjects, NoEditFocusDropsTheKeyboardAndAKilledEditLeavesTheSavedLevels) {
    ScreenObjectsPage top(project_.get());
    ScreenObjectsPage page(project_.get(), &top);
    testing_fields::AddPlainField(page.Script(), "field");
    auto* noFocus = new CountingSeq;
    page.Script().SetNoFocusSequence(noFocus);

    ASSERT_NE(page.Edit("field"), nullptr);
    ASSERT_EQ(top.GetActivePage(), &page);
    // Drops the current edit and the active page together, then runs the page's no-focus sequence
    // once.
    page.NoEditFocus();
    EXPECT_EQ(top.CurrentEdit(), nullptr);
    EXPECT_EQ(top.GetActivePage(), nullptr);
    EXPECT_EQ(noFocus->runs, 1) << "the page lost the input focus";

    // A disable-all level saved while the field had the keyboard; the field
    // ends before the level is undone.
    TextEdit* edit = page.Edit("field");
    // With no active page left, the second Edit gets the keyboard again; the saved level needs a
    // current edit to hold.
    ASSERT_EQ(top.CurrentEdit(), edit);
    top.DisableAllButtons();
    // Ending the edit must also remove it from the level saved above, or EnableAllButtons would
    // restore a pointer to an ended field.
    page.KillEdit(edit);
    top.EnableAllButtons();
    EXPECT_EQ(top.CurrentEdit(), nullptr) << "the ended field is not brought back";
}

TEST_F(PageObjects, SetEditTextSelectsAllUnlessTheFieldShowsThatText) {
    ScreenObjectsPage page(project_.get());
    testing_fields::AddPlainField(page.Script(), "field");
    testing_fields::AddPlainField(page.Script(), "other");
    TextEdit* edit = page.Edit("field");
    ASSERT_NE(edit, nullptr);
    page.Edit("other");

    struct Case {
        const char* text;
        bool selects;
    };
    // Traced: "new" selects 0 to 3; the same text again leaves the caret at 0, 0; the empty text
    // has length 0, so its full selection is also 0, 0.
    const Case cases[] = {{"new", true}, {"new", false}, {"", true}};
    for (const Case& c : cases) {
        page.Edit("other");  // the field is not the page's edit
        auto* plain = static_cast<PlainTextEdit*>(edit);
        // Clears the selection left by the previous pass. Without it the repeated "new" would
        // still show 0 to 3 from the first pass.
        plain->SetCaretAtIndex(0, false, EditTextOnButton::Chars);
        page.SetEditText("field", c.text);
        const int selected = c.selects ? static_cast<int>(std::strlen(c.text)) : 0;
        EXPECT_EQ(plain->GetFocus(), (std::pair<int, int>{0, selected})) << "text \"" << c.text << "\"";
        EXPECT_EQ(std::string(page.GetEditText("field")), c.text);
    }
    EXPECT_EQ(page.SearchEdit("field"), edit) << "the live field is reused";
    EXPECT_EQ(std::string(page.GetEditText("missing")), "");
}

TEST_F(PageObjects, OneGroupNameGivesOneMatrix) {
    ScreenObjectsPage page(project_.get());
    auto* group = new DynaGroup("drag");
    auto* changed = new CountingSeq;
    auto* dragChanged = new CountingSeq;
    group->SetChangedSequence(changed);
    group->SetDragChangedSequence(dragChanged);
    page.Script().AddGroup(group);
    TransformMatrix* matrix = page.GetTransformMatrix("drag");
    ASSERT_NE(matrix, nullptr);
    EXPECT_EQ(page.GetTransformMatrix("drag"), matrix);
    // A name without a group declaration gives null; no matrix is made for it.
    EXPECT_EQ(page.GetTransformMatrix("nogroup"), nullptr);

    page.SetGroupPosition("drag", 12, 34);
    // Both start at 0, so 12 and 34 can only come from the call.
    int x = 0;
    int y = 0;
    page.GetGroupPosition("drag", &x, &y);
    EXPECT_EQ(x, 12);
    EXPECT_EQ(y, 34);
    // The change reaches the sequence in two steps: the matrix checks for it here, then the page's
    // delivery runs the binding. Both are needed, in this order.
    matrix->CheckChanged();
    page.DeliverCallbacks();
    EXPECT_EQ(changed->runs, 1) << "one changed binding, however often the group was asked for";
    EXPECT_EQ(dragChanged->runs, 0) << "the drag binding waits for a drag";
}

}  // namespace
