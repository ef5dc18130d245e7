// Scripted dialogs and radio groups on a page: the disable-all levels a
// dialog opens and closes, nested dialogs, the radio group's initial
// setting and clicks, and their archives.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/interpreter/DynaSeq.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using State = OnButton::State;

// A button test page that deletes the buttons left on it as it ends.
class DialogButtonPage : public testing_buttons::ButtonTestPage {
public:
    using testing_buttons::ButtonTestPage::ButtonTestPage;
    // The buttons are destroyed while this page is still whole, before the destructors of its base
    // classes run.
    ~DialogButtonPage() override { DestroyWithSubClass(); }
};

// A page script whose button declarations make named buttons on the page,
// and a page that runs it.
class ScriptButtons : public ::testing::Test {
protected:
    // Only adds the declaration to the script. No button exists until the page is asked for one by
    // name or a dialog or group makes it.
    DynaButton* Declare(const char* name) {
        auto* declaration = new DynaButton_Scripted(name);
        declared_.push_back(declaration);
        script.AddButton(declaration);
        return declaration;
    }
    // Buttons are listed by name and not looked up here, so a test can list a name that the script
    // doesn't declare.
    DynaDialog* Dialog(const char* name, std::initializer_list<const char*> buttons) {
        auto* dialog = new DynaDialog(name);
        for (const char* button : buttons) dialog->AddButton(button);
        script.AddDialog(dialog);
        return dialog;
    }
    // A button that isn't there is reported, and Hidden is returned in its place, so the caller's
    // comparison can go on without a null pointer.
    State StateOf(const char* name) {
        OnButton* button = page.GetOnButton(name);
        EXPECT_NE(button, nullptr) << name;
        return button != nullptr ? button->GetState() : State::Hidden;
    }

    DynaPage script{"P"};
    // Declared after the script that it runs, so the page and its buttons go first and the
    // declarations are still there when they do.
    DialogButtonPage page{640, 480, nullptr, &script};

private:
    std::vector<DynaButton*> declared_;
};

using Dialogs = ScriptButtons;

// Opening a dialog saves the state of each button and closing gives that state back, rather than
// enabling everything. The button p2, disabled before the dialog opened, shows the difference.
TEST_F(Dialogs, OpeningDisablesThePageAndClosingGivesBackTheExactStates) {
    for (const char* name : {"p1", "p2", "d1"}) Declare(name);
    // The name "undeclared" has no declaration in the script; the dialog must skip it and still
    // make d1.
    Dialog("d", {"d1", "undeclared"});
    page.Button("p1");
    page.Button("p2");
    page.DisableButton("p2");
    ASSERT_EQ(StateOf("p1"), State::Inactive);
    ASSERT_EQ(StateOf("p2"), State::Disabled);

    page.Dialog("d");
    EXPECT_EQ(StateOf("p1"), State::Suspended);
    EXPECT_EQ(StateOf("p2"), State::Disabled) << "a disabled button is saved and stays disabled";
    EXPECT_EQ(StateOf("d1"), State::Inactive) << "the dialog's own button is made after disabling";

    // Closing removes the dialog's own buttons and then gives the others back their saved states.
    page.KillDialog("d");
    EXPECT_EQ(page.GetOnButton("d1"), nullptr);
    EXPECT_EQ(StateOf("p1"), State::Inactive);
    EXPECT_EQ(StateOf("p2"), State::Disabled);
    page.EnableAllButtons();  // no level left: nothing changes
    EXPECT_EQ(StateOf("p2"), State::Disabled);
}

// Each open dialog adds one level. The second finds p already suspended, so closing it brings back
// only d1, and p waits for the first dialog to close.
TEST_F(Dialogs, ANestedDialogClosesLeavingTheFirstOpen) {
    for (const char* name : {"p", "d1", "e1"}) Declare(name);
    Dialog("d", {"d1"});
    Dialog("e", {"e1"});
    page.Button("p");

    page.Dialog("d");
    page.Dialog("e");
    EXPECT_EQ(StateOf("d1"), State::Suspended) << "the second dialog disables the first one's buttons";
    EXPECT_EQ(StateOf("e1"), State::Inactive);

    page.KillDialog("e");
    EXPECT_EQ(page.GetOnButton("e1"), nullptr);
    EXPECT_EQ(StateOf("d1"), State::Inactive);
    EXPECT_EQ(StateOf("p"), State::Suspended) << "the first dialog is still open";

    page.KillDialog("d");
    EXPECT_EQ(page.GetOnButton("d1"), nullptr);
    EXPECT_EQ(StateOf("p"), State::Inactive);
}

TEST_F(Dialogs, TheCommandOpensADeclaredDialogOnly) {
    Declare("p");
    Declare("d1");
    Dialog("d", {"d1"});
    page.Button("p");
    DynaSeq sequence;
    sequence.AddCom(new DynaDialogCom("unknown"));
    sequence.Execute(&page, nullptr, DynaSeq::kPage);
    // Closing a dialog that never opened must not take away a level either, so p stays as it was.
    page.KillDialog("unknown");
    EXPECT_EQ(StateOf("p"), State::Inactive) << "an unknown dialog opens no level";

    DynaSeq opens;
    opens.AddCom(new DynaDialogCom("d"));
    opens.Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(StateOf("p"), State::Suspended);
    EXPECT_EQ(StateOf("d1"), State::Inactive);
    EXPECT_EQ(std::string(DynaDialogCom("d").DumpSource()), "Dialog(\"d\")");
}

using RadioGroups = ScriptButtons;

// A setting counts only if it names a button of the group. An unknown name, an empty one and no
// setting at all leave both buttons normal.
TEST_F(RadioGroups, TheInitialSettingPressesItsButtonOnly) {
    struct Case {
        const char* setting;  // null: none
        const char* pressed;  // null: none
    };
    for (const Case& c : {Case{"b", "b"}, Case{"x", nullptr}, Case{"", nullptr}, Case{nullptr, nullptr}}) {
        SCOPED_TRACE(c.setting != nullptr ? c.setting : "(null)");
        // Each case gets a fresh page, while the script is shared and keeps the groups of earlier
        // rounds.
        DialogButtonPage own(640, 480, nullptr, &script);
        // The group names must differ because the script keeps them all: the rounds use "rb",
        // "rx", "r" and "r-".
        const std::string name = std::string("r") + (c.setting != nullptr ? c.setting : "-");
        auto* radio = new DynaRadio(name.c_str());
        for (const char* button : {"a", "b", "undeclared"}) radio->AddButton(button);
        if (c.setting != nullptr) radio->SetInitSet(new SimpString(c.setting));
        script.AddRadio(radio);
        // The two buttons are declared in the first round only. That may come after the group is
        // added, because names are looked up when the page makes the group.
        if (script.SearchButton("a") == nullptr) {
            Declare("a");
            Declare("b");
        }
        own.Radio(name.c_str());
        for (const char* button : {"a", "b"}) {
            OnButton* made = own.GetOnButton(button);
            ASSERT_NE(made, nullptr);
            // Each button points back to its group, which is how a click on one can reach the
            // others.
            EXPECT_EQ(made->GetDynaRadio(), radio);
            const bool pressed = c.pressed != nullptr && std::string(c.pressed) == button;
            EXPECT_EQ(made->GetStateSet(), pressed ? OnButton::Pressed : OnButton::Normal) << button;
        }
        own.KillRadio(name.c_str());
        EXPECT_EQ(own.GetOnButton("a"), nullptr);
        EXPECT_EQ(own.GetOnButton("b"), nullptr);
    }
}

TEST_F(RadioGroups, AClickPressesTheClickedAndReleasesTheRest) {
    for (const char* name : {"a", "b", "c"}) Declare(name);
    auto* radio = new DynaRadio("r");
    for (const char* name : {"a", "b", "c"}) radio->AddButton(name);
    radio->SetInitSet(new SimpString("a"));
    script.AddRadio(radio);
    page.Radio("r");
    // Joins the names of all pressed buttons, so two pressed at once would read as "ac", say, and
    // fail the comparison with a single letter.
    auto pressed = [&] {
        std::string names;
        for (const char* name : {"a", "b", "c"}) {
            if (page.GetOnButton(name)->GetStateSet() == OnButton::Pressed) names += name;
        }
        return names;
    };
    ASSERT_EQ(pressed(), "a");

    page.GetOnButton("c")->Click();
    EXPECT_EQ(pressed(), "c");
    // The group has no empty state after a click: pressing c again neither releases it nor changes
    // the others.
    page.GetOnButton("c")->Click();
    EXPECT_EQ(pressed(), "c") << "clicking the pressed button keeps it pressed";
    page.GetOnButton("b")->Click();
    EXPECT_EQ(pressed(), "b");
}

// Three dialogs in a row prove that the word is read before each one: if one were skipped, the
// next name would be read from the wrong place.
TEST(DialogArchive, AVersion2ArchiveCarriesAWordBeforeEveryDialog) {
    testing_projects::ArchiveText b;
    const char* names[] = {"one", "two", "three"};
    for (const char* name : names) {
        b.Object("DynaDialog");
        b.Word(2);
        b.Name(name);
        // Two lists follow the name, the buttons first and then the objects.
        b.NameList({"b1", "b2"}).NameList({"o1"});
    }
    doubles::Loading in(b.str());
    for (const char* name : names) {
        auto dialog = testsupport::ReadOwned<DynaDialog>(in.ar());
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->IsNamed(name));
    }
    // The version read last stays in the class-wide member after loading, so it is state that
    // outlives the archive.
    EXPECT_EQ(DynaDialog::sm_versionDynaDialog, 2);
}

TEST(DialogArchive, DialogsRadioGroupsAndTheCommandRoundTrip) {
    DynaDialog dialog("d");
    dialog.AddButton("b1");
    dialog.AddObject("o1");
    DynaRadio radio("r");
    radio.AddButton("x");
    radio.AddButton("y");
    radio.SetInitSet(new SimpString("y"));
    DynaDialogCom command("d");
    const std::string bytes = doubles::Stored([&](CArchive& ar) { ar << &dialog << &dialog << &radio << &command; });
    // One version word per class (3), then the fields; the second dialog is a
    // reference.
    testing_projects::ArchiveText expected;
    expected.Object("DynaDialog");
    expected.Word(3);
    expected.Name("d");
    expected.NameList({"b1"}).NameList({"o1"});
    // Only the first dialog's bytes are compared. What follows is checked by loading it.
    EXPECT_EQ(bytes.substr(0, expected.str().size()), expected.str());

    doubles::Loading in(bytes);
    auto loaded = testsupport::ReadOwned<DynaDialog>(in.ar());
    // Left raw because the reference leads back to the dialog that loaded owns.
    CObject* again = nullptr;
    in.ar() >> again;
    EXPECT_EQ(again, loaded.get());
    auto loadedRadio = testsupport::ReadOwned<DynaRadio>(in.ar());
    auto loadedCommand = testsupport::ReadOwned<DynaDialogCom>(in.ar());
    EXPECT_TRUE(loaded->IsNamed("d"));
    EXPECT_TRUE(loadedRadio->IsNamed("r"));
    EXPECT_EQ(std::string(loadedCommand->DumpSource()), "Dialog(\"d\")");

    // A loaded group works as the one it was stored from.
    DynaPage script("P");
    std::vector<DynaButton*> members;
    for (const char* name : {"x", "y"}) {
        members.push_back(new DynaButton_Scripted(name));
        script.AddButton(members.back());
    }
    // The page is the last of these locals, so it ends first, while the script and the loaded
    // group that its buttons point to still exist.
    DialogButtonPage page(640, 480, nullptr, &script);
    // Activated directly, since the loaded group was never added to the script and the page
    // couldn't find it by name.
    loadedRadio->Activate(&page);
    EXPECT_EQ(page.GetOnButton("x")->GetStateSet(), OnButton::Normal);
    // That y is pressed shows that both the button list and the initial setting came through the
    // archive.
    EXPECT_EQ(page.GetOnButton("y")->GetStateSet(), OnButton::Pressed);
}

// Versions 1 and 4 are the nearest values outside the range. The archives end after the version
// word, so the refusal must come before any field is read.
TEST(DialogArchive, VersionsOutsideTwoToThreeAreRefused) {
    for (const char* cls : {"DynaDialog", "DynaRadio"}) {
        for (int version : {1, 4}) {
            SCOPED_TRACE(std::string(cls) + " " + std::to_string(version));
            testing_projects::ArchiveText b;
            b.Object(cls);
            b.Word(static_cast<unsigned>(version));
            EXPECT_THROW(doubles::LoadObject<CObject>(b.str()), CNotSupportedException);
        }
    }
}

}  // namespace
