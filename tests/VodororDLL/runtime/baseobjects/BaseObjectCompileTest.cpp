// The base object's compile entry points: the picture archive's path and
// the data size kept from the picture compilers, the progress shown, and
// the sequence script found, parsed into the object or reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/ui/Dialog.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/VodororDLL/support/WindowCaption.h"

namespace {

using testing_windows::WindowCaption;

// Reads the status line back from the dialog's control. The buffer starts as an empty string,
// which is what a failed read leaves.
std::string Status(const CProgressDlg& dialog) {
    char text[256] = "";
    GetDlgItemTextA(dialog.m_hWnd, CProgressDlg::IDC_STATUS, text, sizeof text);
    return text;
}

int BarPosition(const CProgressDlg& dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog.m_hWnd, CProgressDlg::IDC_PROGDLG_PROGRESS, PBM_GETPOS, 0, 0));
}

// A picture of one pixel whose file "dot.bmp" is not written by these tests, so compiling it takes
// the path for missing image files.
ObjectPicture* Dot(const char* name) {
    auto* picture = new ObjectPicture(nullptr, name, "dot.bmp", nullptr);
    picture->SetPicGeometry(1, 1, 0, 0, 1, 1);
    return picture;
}

// The base object "Things" with the picture archive "things" and two
// pictures.
class BaseObjectCompile : public testing::Test {
protected:
    // The body runs after every member is initialised, so both pictures exist when they are added
    // although they are declared after the object.
    BaseObjectCompile() {
        object.SetFileName(&fileName);
        object.AddPicture(first);
        object.AddPicture(second);
        dialog.Create(nullptr);
    }

    // Declared before the object that is given its address, so it is destroyed after it. The
    // lower-case name tells the archive apart from the object "Things" in the checks: the file and
    // the quick check's status use this one, the caption and the debug output the other.
    CObString fileName{"things"};
    BaseObject object{"Things"};
    ObjectPicture* first = Dot("first");
    ObjectPicture* second = Dot("second");
    CProgressDlg dialog;
};

TEST_F(BaseObjectCompile, TheArchivePathGetsABackslashOnlyWhenTheDirectoryLacksOne) {
    testsupport::TempFolder folder;
    const std::string out = folder.SystemName("out");
    // Both spellings of the directory must lead to the same file, out\things.WYC: a missing
    // backslash is added and an existing one is not doubled.
    for (const std::string& directory : {out, out + "\\"}) {
        // Removing the folder makes the existence check prove that this pass wrote the archive,
        // not the one before. It also means that compiling has to work when the directory does not
        // exist yet.
        std::filesystem::remove_all(folder / "out");
        // Swallows the messages about the missing image files, which another test checks.
        testing::internal::CaptureStdout();
        object.Compile16M(nullptr, directory.c_str(), nullptr);
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(std::filesystem::exists(folder / "out/things.WYC")) << directory;
        // The check reads the size back from the same archive.
        const DWORD compiled = object.GetDatSize();
        // No archive lies there, so the size drops to 0. Without this step the next check could
        // pass on the value left by Compile16M.
        object.QuickCompile(nullptr, "elsewhere", nullptr);
        EXPECT_EQ(object.GetDatSize(), 0u);
        object.QuickCompile(nullptr, directory.c_str(), nullptr);
        EXPECT_EQ(object.GetDatSize(), compiled) << directory;
    }
}

TEST_F(BaseObjectCompile, Compile16MCompilesThePicturesAndKeepsTheSize) {
    testsupport::TempFolder folder;
    const std::string out = folder.SystemName("out");
    platform::DebugMonitorCapture capture;
    testing::internal::CaptureStdout();
    object.Compile16M(&dialog, out.c_str(), nullptr);
    // Both pictures lack their files: each gets an empty record.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Image files for first are missing:\n\tdot.bmp\nImage files for second are missing:\n\tdot.bmp\n");
    EXPECT_EQ(WindowCaption(dialog.m_hWnd), "Compilation Progress, Compiling BaseObject Things");
    // 44 bytes: 4 for the archive itself and 20 for each of the two empty records.
    EXPECT_EQ(object.GetDatSize(), 4u + 2 * 20);
    // The bar stands at 2 after two pictures, whereas the quick check of the same object moves it
    // to 1.
    EXPECT_EQ(BarPosition(dialog), 2);
    EXPECT_EQ(capture.Entries(),
              (std::vector<platform::DebugMonitorCapture::Entry>{{"VodororDLL_Baseobject", "Compiling Things"}}));

    // Without a dialog nothing is shown.
    dialog.SetWindowTextA("before");
    testing::internal::CaptureStdout();
    object.Compile16M(nullptr, out.c_str(), nullptr);
    testing::internal::GetCapturedStdout();
    // The caption set beforehand would have been overwritten if the compile had reached this
    // dialog by another way than its parameter.
    EXPECT_EQ(WindowCaption(dialog.m_hWnd), "before");
    EXPECT_EQ(object.GetDatSize(), 44u);
}

TEST_F(BaseObjectCompile, QuickCompileReadsTheSizeOfTheArchiveThere) {
    testsupport::TempFolder folder;
    // The length 8 is needed because the text contains zero bytes; without it the string would end
    // after the first byte. The first four bytes are the size, lowest byte first: 0x60 is 96. As
    // the file is just 8 bytes long, a result of 96 must come from its content and not from its
    // length.
    testsupport::WriteFile(folder / "things.WYC", std::string("\x60\0\0\0rest", 8));
    object.QuickCompile(&dialog, folder.SystemName("").c_str(), nullptr);
    EXPECT_EQ(BarPosition(dialog), 1);
    EXPECT_EQ(Status(dialog), "Checking things");
    EXPECT_EQ(object.GetDatSize(), 96u);
}

// A base object whose script "walk.seq" may lie in a search folder of its
// project.
class BaseObjectScript : public testing::Test {
protected:
    BaseObjectScript() {
        // Only the folder is made here. Each test decides whether the script exists in it, and so
        // whether the search succeeds.
        std::filesystem::create_directory(folder / "scripts");
        project->AddFilePath(folder.SystemName("scripts").c_str());
        object.SetProject(project.get());
        object.SetScriptName(&scriptName);
    }
    // The default script declares one frame sequence, "walk", and one path, "fly", so that both
    // kinds can be looked up afterwards.
    void WriteScript(const char* text = "'walk' = SEQ('w1', 'w2') 'fly' = TYPE(LINEAR)\n") {
        testsupport::WriteFile(folder / "scripts/walk.seq", text);
    }

    // The order of the members matters at the end of a test: the message box backend goes before
    // the recorder it points to, the object before its project, and the folder last.
    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    CObString scriptName{"walk.seq"};
    BaseObject object{"Walker"};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend{&boxes};
};

// A record of zeros is the answer both for a clean parse and for an object without a script.
bool IsZero(const Parse::PARSEERROR& e) {
    return e.code == 0 && e.firstLine == 0 && e.firstColumn == 0 && e.lastLine == 0 && e.lastColumn == 0;
}

TEST_F(BaseObjectScript, WithoutAScriptNameNothingIsLookedFor) {
    BaseObject unscripted("Plain");  // no project either
    // The missing script name is noticed before the project is needed, so an object with neither
    // answers zeros instead of throwing.
    EXPECT_TRUE(IsZero(unscripted.CompileScript(false)));
    EXPECT_EQ(unscripted.GetNumOfFrameCtrls(), 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(BaseObjectScript, AMissingScriptIsShownAndThrows) {
    // The language of the message follows the environment, so it is fixed here to make the text
    // the same on every machine.
    const testsupport::ScopedEnv english("LC_ALL", "C");
    platform::DebugMonitorCapture capture;
    EXPECT_THROW(object.CompileScript(true), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    // Where it was looked for, and from which folder.
    EXPECT_EQ(boxes.Shown()[0].text.rfind("Script walk.seq not found; looked for: walk.seq, " +
                                               folder.SystemName("scripts") +
                                               "\\walk.seq (relative names are taken from the current folder ",
                                           0),
              0u)
        << boxes.Shown()[0].text;
    // The debug output stays German even under the English setting; the language choice affects
    // what the user is shown.
    EXPECT_EQ(capture.Entries(), (std::vector<platform::DebugMonitorCapture::Entry>{
                                     {"VodororDLL_Baseobject", "Script walk.seq nicht gefunden"}}));

    // Without a project there is nowhere to look; console mode prints.
    WriteScript();
    // The script exists by now, so this failure comes from the missing project alone.
    object.SetProject(nullptr);
    testing::internal::CaptureStdout();
    EXPECT_THROW(object.CompileScript(false), CUserException);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Script walk.seq not found; looked for: walk.seq (", 0), 0u);
    // Still the one box from the dialog-mode call: console mode printed its message instead of
    // showing a second.
    EXPECT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(object.GetNumOfFrameCtrls(), 0);

    // The old text where the user's language is German.
    std::filesystem::remove(folder / "scripts/walk.seq");
    // The project is back but the file is gone, so the search runs again and fails for the first
    // reason.
    object.SetProject(project.get());
    // Overrides the English setting until the end of the test; the two are then undone in reverse
    // order.
    const testsupport::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    testing::internal::CaptureStdout();
    EXPECT_THROW(object.CompileScript(false), CUserException);
    EXPECT_EQ(testing::internal::GetCapturedStdout().rfind("Script walk.seq nicht gefunden; gesucht: walk.seq", 0), 0u);
}

TEST_F(BaseObjectScript, TheParserReadsTheFoundScriptIntoTheObject) {
    WriteScript();
    // Success is silent in both modes. The object is not cleared between the passes, which the
    // count after the loop relies on.
    for (bool dialogMode : {true, false}) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(IsZero(object.CompileScript(dialogMode)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
    // Each compile adds what the script declares.
    EXPECT_EQ(object.GetNumOfFrameCtrls(), 2);
    ASSERT_NE(object.Frames("walk"), nullptr);
    EXPECT_NE(object.Paths("fly"), nullptr);
    EXPECT_TRUE(object.Frames("walk")->IsResolved());
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(BaseObjectScript, AParseErrorAnswersTheParsersRecord) {
    const testsupport::ScopedEnv english("LC_ALL", "C");
    // The first line is valid and the error lies in the third. There 'run' takes columns 4 to 8, =
    // column 10, GOTO 12 to 15 and 'x' 17 to 19. Lines and columns count from 1, the quotes belong
    // to the token, and the last column is included.
    WriteScript("'walk' = DIE\n\n   'run' = GOTO 'x'\n");
    // The parser names the file by the path the search found, so the expected message is built
    // from the same search.
    CString found;
    ASSERT_EQ(project->SearchFile("walk.seq", found), 0);
    const std::string message = Parse::DisplayName(found) + ":3: expected '(' before 'x'\n";
    for (bool dialogMode : {true, false}) {
        SCOPED_TRACE(dialogMode);
        // Boxes, debug output and printed text are collected afresh in each pass, so the counts
        // below belong to one mode.
        boxes.Clear();
        platform::DebugMonitorCapture capture;
        testing::internal::CaptureStdout();
        const Parse::PARSEERROR error = object.CompileScript(dialogMode);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.firstLine, 3);
        EXPECT_EQ(error.firstColumn, 17);
        EXPECT_EQ(error.lastLine, 3);
        EXPECT_EQ(error.lastColumn, 19);
        // Two entries in this order: first the parser's own report with the position, then the
        // object's note naming the script.
        EXPECT_EQ(capture.Entries(), (std::vector<platform::DebugMonitorCapture::Entry>{
                                         {"VodororDLL_Parse", message},
                                         {"VodororDLL_Baseobject", "Parse-Fehler in Script walk.seq"}}));
        // The mode picks one channel for the parser's message, a box or the console, and the other
        // must stay empty so that the user is not told twice.
        if (dialogMode) {
            ASSERT_EQ(boxes.Shown().size(), 1u);
            EXPECT_EQ(boxes.Shown()[0].text, message);
            EXPECT_EQ(printed, "");
        } else {
            EXPECT_TRUE(boxes.Shown().empty());
            EXPECT_EQ(printed, message) << "the parser's report is the one message";
        }
    }
    // A failed compile does not roll back: "walk" was complete before the error and remains in the
    // object, so a caller has to go by the returned record and not by whether frames exist.
    EXPECT_NE(object.Frames("walk"), nullptr) << "what came before the error stays";
}

}  // namespace
