// The text a plain scripted entry field opens with: the page's text of the
// field's text declaration, whatever put it there (a text command with a
// string-table entry, an earlier field), shown by the declaration's text
// object with all of it selected; empty when nothing put one there.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/PlainTextEdit.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/scripts/declarations/DynaObject.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ScopedLanguage.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// A page with the text declaration "name" in a font of code letters, the
// caret declaration "caret" and the entry field "field" over the two, 200
// pixels wide.
class EditFieldInitialText : public testing::Test {
protected:
    EditFieldInitialText() {
        testing_fonts::AddCodeLetters(letters_);
        tile_.SetName("tile");
        project_->AddPicture(&tile_);
        DynaPage& script = page_.Script();
        auto* text = new DynaText("name");
        text->SetFont(letters_.MakeFont());
        text->SetPos(12, 34);
        script.AddText(text);
        auto* caret = new DynaObject("caret");
        caret->SetSeqName(new SimpString("tile"));
        script.AddObject(caret);
        auto* field = new DynaEdit("field");
        field->SetText(new SimpString("name"));
        field->SetCaret("caret");
        field->SetMaxwidth(200);  // a field of width 0 shows nothing
        script.AddEdit(field);
    }
    ~EditFieldInitialText() override { project_->RemovePicture(&tile_); }

    PlainTextEdit* Open() { return dynamic_cast<PlainTextEdit*>(page_.Edit("field")); }
    // What the field's text object shows.
    std::string Drawn() {
        TextObject* text = page_.FindTextA("name");
        return text != nullptr ? testing_fonts::DrawnText(text->GetPicture()) : "(no text object)";
    }

    testing_fonts::PictureFontRig letters_{false};
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture tile_{10, 10, 1, 2, 3, 0};
    testing_pages::ScriptScreenPage page_{project_.get(), "Fields"};
};

TEST_F(EditFieldInitialText, IsTheStringTableEntryPutIntoTheText) {
    testing_language::ScopedLanguage english(LocString::English);
    LocString greeting("GREETING", "Hello", "Bonjour", "Hallo", nullptr, nullptr, nullptr, nullptr);
    page_.Text("name", &greeting);

    PlainTextEdit* edit = Open();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(std::string(edit->GetText()), "Hello");
    EXPECT_EQ(edit->GetFocus(), (std::pair<int, int>{0, 5})) << "all of it selected";
    EXPECT_EQ(Drawn(), "Hello");
}

TEST_F(EditFieldInitialText, IsThePagesTextEvenWhenItsTextObjectIsGone) {
    page_.Text("name", "kept");
    VodororKillTextObject(page_.FindTextA("name"));
    ASSERT_EQ(page_.FindTextA("name"), nullptr);

    PlainTextEdit* edit = Open();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(std::string(edit->GetText()), "kept");
    EXPECT_EQ(Drawn(), "kept");
    EXPECT_EQ(std::string(page_.GetText("name")), "kept") << "the page keeps its text";
}

TEST_F(EditFieldInitialText, IsEmptyWhenNothingPutATextThere) {
    PlainTextEdit* edit = Open();
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(std::string(edit->GetText()), "");
    EXPECT_EQ(Drawn(), "");
}

}  // namespace
