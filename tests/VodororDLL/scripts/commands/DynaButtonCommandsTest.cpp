// The button, kill and help commands: what each does on a page, names
// rendered through the clone handler, help past the override topic, their
// kinds and script text, and their archives (old versions, the blit command
// that is only its object reference).
#include <gtest/gtest.h>

#include <list>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/testing/RecordingDesktopOpener.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/buttons/OnButton.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/buttons/DynaButton.h"
#include "VodororDLL/scripts/buttons/DynaRadio.h"
#include "VodororDLL/scripts/commands/DynaButtonCommands.h"
#include "VodororDLL/scripts/commands/DynaHelpCommands.h"
#include "VodororDLL/scripts/commands/DynaKillCommands.h"
#include "VodororDLL/scripts/declarations/DynaCloneHandler.h"
#include "VodororDLL/scripts/dialogs/DynaBubble.h"
#include "VodororDLL/scripts/dialogs/DynaDialog.h"
#include "VodororDLL/scripts/menus/ActiveMenu.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/scripts/text/DynaEdit.h"
#include "VodororDLL/widgets/help/ContextHelpManager.h"
#include "tests/Sources/doubles/SerialArchiveBytes.h"
#include "tests/VodororDLL/scripts/ScriptRunFixture.h"
#include "tests/VodororDLL/support/OldCommandArchives.h"
#include "tests/VodororDLL/support/PlainFields.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/VodororDLL/support/CountedMenu.h"
#include "tests/VodororDLL/support/XToYRenamer.h"

namespace {

using testing_menus::CountedMenu;
using testing_clones::XToYRenamer;

using script_tests::Mark;
using script_tests::Marked;
using script_tests::Seq;
using testsupport::Bytes;
using testsupport::ClassRecord;

// Rewrites "X" into "Y", as a clone rewrites its names.
// A page of the project with a screen, its own script, and buttons it
// names itself.
class CommandsPage : public testing_pages::ScriptScreenPage {
public:
    explicit CommandsPage(Project* project) : ScriptScreenPage(project, "Commands") {}
    ~CommandsPage() override {
        // Walks a copy of the list, since KillEdit takes the field out of the page's own list and
        // would disturb a loop over it.
        for (const auto& [declaration, edit] : std::list(m_edits.m_EditFields)) KillEdit(edit);
        // This runs in the destructor body, while picture_, which the buttons show, still exists.
        DestroyWithSubClass();  // the buttons, also those removed
    }
    OnButton* AddNamed(const char* name) {
        // Made with a single picture and no declaration behind it, so the tests can address a
        // button that has only a name on the page.
        OnButton* button =
            SetOnButton(0, 0, 0, nullptr, nullptr, nullptr, nullptr, &picture_, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, false);
        // Links both ways: the page's map finds the button by name, and the button gets the
        // position of its own entry in that map.
        button->SetMapIteratorInPage(m_buttons.m_NamedButtons.insert_or_assign(name, button).first);
        return button;
    }

private:
    UniPicture picture_{20, 20, 1, 2, 3, 0};
};

// A receiver that counts its deaths.
class ButtonCommands : public script_tests::ScriptRun {
protected:
    // AddObject finds the picture by this name once a test has entered it in the project.
    ButtonCommands() { tile_.SetName("tile"); }
    void TearDown() override {
        // The prefix and the override topic are static and would carry over into later tests. They
        // are reset before the base class tears down the run.
        ContextHelpManager::SetHelpPrefix("");
        ContextHelpManager::ClearOverrideHelp();
        ScriptRun::TearDown();
    }
    // Declared before tile_, so it outlives the picture. A test that enters tile_ in the project
    // therefore takes it out again before it ends.
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture tile_{10, 10, 1, 2, 3, 0};
};

TEST_F(ButtonCommands, EachCommandReachesItsElementByTheRenderedName) {
    project_->AddPicture(&tile_);
    CommandsPage page(project_.get());
    // Names ending in Y are reachable only from commands that render their X names through the
    // renaming handler. The elements with plain names are for the commands that use names as
    // written.
    auto* buttonY = new DynaButton_Scripted("aY");
    auto* dialog = new DynaDialog("d");
    auto* radio = new DynaRadio("r");
    auto* bubbleY = new DynaBubble("uY");
    DynaPage& script = page.Script();
    script.AddButton(buttonY);
    script.AddDialog(dialog);
    script.AddRadio(radio);
    script.AddBubble(bubbleY);
    testing_fields::AddPlainField(script, "e");

    OnButton* shown = page.AddNamed("bY");
    page.AddNamed("k");
    page.AddNamed("rb");
    // The group refers to its button by name, so killing the radio "r" must also remove "rb" from
    // the page.
    radio->AddButton("rb");
    page.Dialog("d");
    ASSERT_EQ(shown->GetState(), OnButton::Suspended) << "the open dialog disabled the page's buttons";
    ASSERT_NE(page.AddObject("o", "tile", 0, 0, nullptr, 0, 0, 0, 0, nullptr), nullptr);
    ASSERT_NE(page.Edit("e"), nullptr);
    // An undeclared menu name keeps the given receiver.
    int closedMenus = 0;
    // Adds one to closedMenus when it is destroyed, which shows that the menu was really deleted
    // and not just dropped from the page.
    auto* menuY = new CountedMenu(closedMenus);
    ASSERT_EQ(page.MenuOn("mY", menuY), menuY);

    // Builds new commands at each call, because the list is run twice: first without a handler,
    // then with the renaming one. The mark at the end shows that no command before it stopped the
    // run.
    const auto kills = [] {
        return Seq({new DynaButtonCom(new SimpString("aX")), new DynaDisableButton(new SimpString("bX")),
                    new DynaKillBubbleCom(new SimpString("uX")), new DynaKillMenuCom(new SimpString("mX")),
                    new DynaKillButtonCom("k"), new DynaKillObjectCom("o"), new DynaKillDialogCom("d"),
                    new DynaKillRadioCom("r"), new DynaKillEditCom("e"), new DynaKillCancel(DynaSeq::kMouseIn),
                    new DynaBlit, new Mark("end")});
    };
    // Without handler "bX", "uX" and "mX" name nothing.
    platform::DebugMonitorCapture monitor;
    // With no handler the X names are used as they stand. "aX" has no declaration, so no button is
    // made and the first entry in the monitor says so.
    kills()->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(page.GetOnButton("aY"), nullptr);
    // Had the disable command reached this button, its state would be Disabled. Inactive shows
    // that only the closing dialog changed it, lifting the suspension.
    EXPECT_EQ(shown->GetState(), OnButton::Inactive) << "the dialog closed";
    EXPECT_EQ(page.FindMenu("mY"), menuY);
    EXPECT_EQ(monitor.Entries().front(),
              (platform::DebugMonitorCapture::Entry{"VodororDLL_Page", "Button aX not found!"}));
    // The names as written were reached: the kill commands render nothing.
    EXPECT_EQ(page.GetOnButton("k"), nullptr);
    EXPECT_EQ(page.GetAO("o"), nullptr);
    EXPECT_EQ(page.SearchEdit("e"), nullptr);
    EXPECT_EQ(page.GetOnButton("rb"), nullptr) << "the radio group's buttons went";
    EXPECT_EQ(Marked(), "end") << "~Cancel and the blit command do nothing and the run goes on";

    // Through the clone's handler.
    kills()->Execute(&page, std::make_unique<XToYRenamer>().get(), DynaSeq::kPage);
    EXPECT_NE(page.GetOnButton("aY"), nullptr) << "the declaration of the rendered name made its button";
    // Disabled comes from the command for a single button; Suspended comes from a dialog or from
    // disabling all buttons. The lines below go through both ways and back to Inactive.
    EXPECT_EQ(shown->GetState(), OnButton::Disabled);
    EXPECT_EQ(page.FindMenu("mY"), nullptr);
    EXPECT_EQ(closedMenus, 1);
    EXPECT_EQ(Marked(), "end end");

    XToYRenamer clone;
    Seq({new DynaEnableButton(new SimpString("bX"))})->Execute(&page, &clone, DynaSeq::kPage);
    EXPECT_EQ(shown->GetState(), OnButton::Inactive);
    Seq({new DynaDisableButtons})->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(shown->GetState(), OnButton::Suspended);
    Seq({new DynaEnableButtons})->Execute(&page, nullptr, DynaSeq::kPage);
    EXPECT_EQ(shown->GetState(), OnButton::Inactive);
    // The project holds a pointer to the fixture's tile_, which is destroyed before the project.
    project_->RemovePicture(&tile_);
}

TEST_F(ButtonCommands, HelpOpensItsTopicOrThePagesOwnPastTheOverride) {
    platform::RecordingDesktopOpener opener;
    // Requests to open help go to the recorder while this object lives, so nothing opens on the
    // desktop.
    platform::ScopedDesktopOpener installed(&opener);
    CommandsPage page(project_.get());
    page.Script().SetContexthelp(new SimpString("page.htm"));
    ContextHelpManager::SetHelpPrefix("C:\\H\\QVE.chm");
    XToYRenamer clone;
    // Sets the override, runs one help command and returns the text of the single request it made.
    // Any other number of requests comes back as a count in parentheses, such as "(0)", so that a
    // failed comparison shows what happened.
    const auto opened = [&](const char* override, DynaHelpCom* help, Page* on) {
        ContextHelpManager::SetOverrideHelp(override);
        opener.Clear();
        Seq({help})->Execute(on, &clone, DynaSeq::kPage);
        // The command may work around the override while it runs, but it has to put it back, as
        // the topic is shared by the whole program.
        EXPECT_EQ(std::string(ContextHelpManager::GetOverrideHelp()), override) << "the override is left as it was";
        const auto requests = opener.Requests();
        return requests.size() == 1 ? requests[0].text : std::string("(") + std::to_string(requests.size()) + ")";
    };
    // Without a topic the page's own one is used even though the override "X" is set; the next
    // line gets the same result with no override.
    EXPECT_EQ(opened("X", new DynaHelpCom(nullptr), &page), "mk:@MSITStore:C:\\H\\QVE.chm::/page.htm");
    EXPECT_EQ(opened("", new DynaHelpCom(nullptr), &page), "mk:@MSITStore:C:\\H\\QVE.chm::/page.htm");
    // The topic is rendered through the handler, so "tX.htm" is opened as "tY.htm".
    EXPECT_EQ(opened("", new DynaHelpCom(new SimpString("tX.htm")), &page), "mk:@MSITStore:C:\\H\\QVE.chm::/tY.htm");
    // The override replaces the topic and is used as it stands: the handler that turns X into Y
    // doesn't touch it.
    EXPECT_EQ(opened("X", new DynaHelpCom(new SimpString("t.htm")), &page), "mk:@MSITStore:C:\\H\\QVE.chm::/X")
        << "a topic given gives way to the override";
    // A page without script has no topic of its own: the help file opens.
    script_tests::ScriptPage bare;
    // Even with an override set, only the help file itself is requested, with no topic after it.
    EXPECT_EQ(opened("X", new DynaHelpCom(nullptr), &bare), "mk:@MSITStore:C:\\H\\QVE.chm");
}

// ---- Kinds and script text ------------------------------------------------------

TEST(ButtonCommandSource, KindsAndTexts) {
    // The texts must be valid script, so a quote and a tab inside a name come out escaped. A
    // missing name is written as an empty one, except for Help, which then has no argument at all.
    // The blit command has no text, and ~Cancel has a word for only some kinds of sequence.
    const struct {
        // A shared pointer to the base class lets one table hold different command classes and
        // frees them with it.
        std::shared_ptr<DynaCom> command;
        DynaCom::ComType kind;
        const char* text;
    } cases[] = {
        {std::make_shared<DynaButtonCom>(new SimpString("b\"1")), DynaCom::kButton, "Button(\"b\\\"1\")"},
        {std::make_shared<DynaButtonCom>(nullptr), DynaCom::kButton, "Button(\"\")"},
        {std::make_shared<DynaKillButtonCom>("k"), DynaCom::kKillButton, "~Button(\"k\")"},
        {std::make_shared<DynaKillButtonCom>(nullptr), DynaCom::kKillButton, "~Button(\"\")"},
        {std::make_shared<DynaKillObjectCom>("o"), DynaCom::kKillObject, "~Object(\"o\")"},
        {std::make_shared<DynaDisableButtons>(), DynaCom::kDisableButtons, "DisableButtons"},
        {std::make_shared<DynaEnableButtons>(), DynaCom::kEnableButtons, "EnableButtons"},
        {std::make_shared<DynaKillDialogCom>("d"), DynaCom::kKillDialog, "~Dialog(\"d\")"},
        {std::make_shared<DynaKillRadioCom>("r"), DynaCom::kKillRadio, "~Radio(\"r\")"},
        {std::make_shared<DynaKillEditCom>("e"), DynaCom::kKillEdit, "~Edit(\"e\")"},
        {std::make_shared<DynaBlit>(), DynaCom::kBlit, ""},
        {std::make_shared<DynaKillCancel>(DynaSeq::kMouseIn), DynaCom::kKillCancel, "~Cancel(in)"},
        {std::make_shared<DynaKillCancel>(DynaSeq::kClick), DynaCom::kKillCancel, "~Cancel(unknown kind of sequence)"},
        {std::make_shared<DynaKillBubbleCom>(new SimpString("u")), DynaCom::kKillBubble, "~Bubble(\"u\")"},
        {std::make_shared<DynaDisableButton>(new SimpString("b")), DynaCom::kDisableButton, "Disable(\"b\")"},
        {std::make_shared<DynaEnableButton>(nullptr), DynaCom::kEnableButton, "Enable(\"\")"},
        {std::make_shared<DynaKillMenuCom>(new SimpString("m\t")), DynaCom::kKillMenu, "~Menu(\"m\\t\")"},
        {std::make_shared<DynaHelpCom>(new SimpString("t.htm")), DynaCom::kHelp, "Help(\"t.htm\")"},
        {std::make_shared<DynaHelpCom>(nullptr), DynaCom::kHelp, "Help()"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.command->GetComType(), c.kind) << c.text;
        EXPECT_EQ(std::string(c.command->DumpSource()), c.text);
    }
}

// ---- Archives ---------------------------------------------------------------------

TEST(ButtonCommandArchive, RoundTripsInBothForms) {
    // Several classes occur twice, with a name and without. The last command stands after a Help
    // without topic, so a load that took too many or too few bytes for the missing topic would
    // spoil it.
    auto sequence = Seq({new DynaButtonCom(new SimpString("b")), new DynaButtonCom(nullptr), new DynaKillButtonCom("k"),
                         new DynaKillButtonCom(nullptr), new DynaKillObjectCom("o"), new DynaDisableButtons,
                         new DynaEnableButtons, new DynaKillDialogCom("d"), new DynaKillRadioCom("r"),
                         new DynaKillEditCom("e"), new DynaBlit, new DynaKillCancel(DynaSeq::kRightClick),
                         new DynaKillBubbleCom(new SimpString("u")), new DynaDisableButton(new SimpString("b")),
                         new DynaEnableButton(new SimpString("b")), new DynaKillMenuCom(new SimpString("m")),
                         new DynaHelpCom(new SimpString("t")), new DynaHelpCom(nullptr), new DynaKillButtonCom("k2")});
    // Both round trips are compared by script text. That can't tell a missing name from an empty
    // one, as both are written as ""; the last test in this file covers that difference.
    const std::string expected(sequence->DumpSource());
    const std::string car = doubles::Stored([&](CArchive& ar) { ar << sequence.get(); });
    EXPECT_EQ(std::string(doubles::LoadObject<DynaSeq>(car)->DumpSource()), expected);
    testing_projects::CompactRoundTrip([&] { return doubles::Stored([&](CArchive& ar) { ar << sequence.get(); }); },
                                       [&](const std::string& bytes) {
                                           // In the compact form names are not stored as separate
                                           // string objects, so the class name of such an object
                                           // must not appear anywhere in the bytes.
                                           EXPECT_EQ(bytes.find("CObString"), std::string::npos);
                                           EXPECT_EQ(std::string(doubles::LoadObject<DynaSeq>(bytes)->DumpSource()),
                                                     expected);
                                       });
}

// Commands of the old form in a sequence.
using testing_commands::NameObject;
using testing_commands::OldCommand;
using testing_commands::OldSequence;
std::string Loaded(const std::string& bytes) { return std::string(doubles::LoadObject<DynaSeq>(bytes)->DumpSource()); }

TEST(ButtonCommandArchive, OldVersions) {
    // Commands are built byte by byte, starting with a version as two bytes, low byte first: {1,
    // 0} is version 1. For ~Cancel the next two bytes are the kind of sequence, so {1, 0, 0, 0} is
    // version 1 with kind 0, written as "in".
    const struct {
        std::string commands;
        std::string text;
    } cases[] = {
        // Version 1 of Button: a name object, in either archive kind.
        {OldCommand("DynaButtonCom", Bytes({1, 0}) + NameObject("b")), "Button(\"b\")"},
        {OldCommand("DynaKillButtonCom", Bytes({2, 0}) + NameObject("k")), "~Button(\"k\")"},
        {OldCommand("DynaDisableButtons", Bytes({1, 0})), "DisableButtons"},
        {OldCommand("DynaKillBubbleCom", Bytes({1, 0}) + ClassRecord("SimpString") + Bytes({3, 0}) + NameObject("u")),
         "~Bubble(\"u\")"},
        {OldCommand("DynaKillCancel", Bytes({1, 0, 0, 0})), "~Cancel(in)"},
        // The blit command is its object reference alone: the next command
        // follows at once.
        {ClassRecord("DynaBlit") + OldCommand("DynaKillCancel", Bytes({2, 0, 5, 0})),
         "\r\n\t\t,\r\n\t\t~Cancel(unknown kind of sequence)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each command stands on its own line after two tabs. The blit row already spells out this
        // start, because the blit command's own text is empty and only the comma follows it; the
        // other rows get it added here.
        const std::string text = c.text.rfind("\r\n", 0) == 0 ? c.text : "\r\n\t\t" + c.text;
        EXPECT_EQ(Loaded(OldSequence(c.commands)), "(" + text + "\r\n\t)");
    }

    // Versions on both sides of the accepted ones. Button loads version 1 above but refuses 0, 2
    // and 4, and ~Cancel loads 1 and 2 but refuses 0 and 3, so a simple upper limit would not do.
    const std::pair<std::string, int> refused[] = {
        {"DynaButtonCom", 0},     {"DynaButtonCom", 2},      {"DynaButtonCom", 4},     {"DynaKillButtonCom", 1},
        {"DynaKillButtonCom", 4}, {"DynaKillObjectCom", 1},  {"DynaKillDialogCom", 4}, {"DynaKillRadioCom", 1},
        {"DynaKillEditCom", 4},   {"DynaDisableButtons", 0}, {"DynaEnableButtons", 3}, {"DynaKillBubbleCom", 3},
        {"DynaKillCancel", 0},    {"DynaKillCancel", 3},     {"DynaDisableButton", 2}, {"DynaEnableButton", 0},
        {"DynaKillMenuCom", 2},   {"DynaHelpCom", 0},        {"DynaHelpCom", 2}};
    for (const auto& [commandClass, version] : refused) {
        SCOPED_TRACE(commandClass + " " + std::to_string(version));
        // The command ends right after its version, so the exception has to come from the version
        // check and not from reading its fields.
        EXPECT_THROW(Loaded(OldSequence(OldCommand(commandClass, Bytes({version, 0})))), CNotSupportedException);
    }
}

TEST(ButtonCommandArchive, AVersionOneButtonWithoutNameKeepsNoString) {
    // Stored again, a null string is a null object, an empty one a string.
    const auto storedAgain = [](const std::string& name) {
        auto command = doubles::LoadObject<DynaButtonCom>(ClassRecord("DynaButtonCom") + Bytes({3, 0, 1, 0}) + name);
        const std::string bytes = doubles::Stored([&](CArchive& ar) { ar << command.get(); });
        return bytes.substr(bytes.size() - 4);
    };
    // A null object in place of the name must stay null: the stored form ends in the zero word
    // that MFC writes for a null object.
    EXPECT_EQ(storedAgain(Bytes({0, 0})), Bytes({3, 0, 0, 0}));
    // An empty name is still an object, so its stored form must not end like the null one.
    EXPECT_NE(storedAgain(NameObject("")), Bytes({3, 0, 0, 0}));
}

}  // namespace
