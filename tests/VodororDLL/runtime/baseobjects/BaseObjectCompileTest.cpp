// The base object's compile entry points: the picture archive's path and
// the data size kept from the picture compilers, the progress shown, and
// the sequence script found, parsed into the object or reported.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/Dialog.h"
#include "Platform/ui/RecordingMessageBoxes.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "tests/VodororDLL/doubles/PictureCompilersDouble.h"
#include "tests/VodororDLL/doubles/ScriptParserDouble.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace {

using Strings = std::vector<std::string>;

std::string Caption(HWND window) {
    char text[256] = "";
    GetWindowTextA(window, text, sizeof text);
    return text;
}

std::string Status(const CProgressDlg& dialog) {
    char text[256] = "";
    GetDlgItemTextA(dialog.m_hWnd, CProgressDlg::IDC_STATUS, text, sizeof text);
    return text;
}

int BarPosition(const CProgressDlg& dialog) {
    return static_cast<int>(SendDlgItemMessageA(dialog.m_hWnd, CProgressDlg::IDC_PROGDLG_PROGRESS, PBM_GETPOS, 0, 0));
}

ObjectPicture* Dot(const char* name) {
    auto* picture = new ObjectPicture(nullptr, name, "dot.bmp", nullptr);
    picture->SetPicGeometry(1, 1, 0, 0, 1, 1);
    return picture;
}

// The base object "Things" with the picture archive "things" and two
// pictures.
class BaseObjectCompile : public testing::Test {
protected:
    BaseObjectCompile() {
        doubles::RecordedCompilerCalls() = {};
        object.SetFileName(&fileName);
        object.AddPicture(first);
        object.AddPicture(second);
        dialog.Create(nullptr);
    }
    ~BaseObjectCompile() override { doubles::RecordedCompilerCalls() = {}; }

    CObString fileName{"things"};
    BaseObject object{"Things"};
    ObjectPicture* first = Dot("first");
    ObjectPicture* second = Dot("second");
    CProgressDlg dialog;
};

TEST_F(BaseObjectCompile, TheArchivePathGetsABackslashOnlyWhenTheDirectoryLacksOne) {
    struct Case {
        const char* directory;
        const char* path;
    };
    for (const Case& c :
         {Case{"C:\\out", "C:\\out\\things"}, Case{"C:\\out\\", "C:\\out\\things"}, Case{"out/", "out/\\things"}}) {
        doubles::RecordedCompilerCalls() = {};
        object.Compile16M(nullptr, c.directory, nullptr);
        object.QuickCompile(nullptr, c.directory, nullptr);
        EXPECT_EQ(doubles::RecordedCompilerCalls().compressed, Strings{c.path}) << c.directory;
        EXPECT_EQ(doubles::RecordedCompilerCalls().quickCompiled, Strings{c.path}) << c.directory;
    }
}

TEST_F(BaseObjectCompile, Compile16MCompilesThePicturesAndKeepsTheSize) {
    doubles::RecordedCompilerCalls().compressedSize = 4711;
    platform::DebugMonitorCapture capture;
    object.Compile16M(&dialog, "out", nullptr);
    const doubles::CompilerCalls& calls = doubles::RecordedCompilerCalls();
    EXPECT_EQ(calls.gammaDialogs, std::vector<CProgressDlg*>{&dialog});
    EXPECT_EQ(calls.gamma, (std::vector<ObjectPicture*>{first, second}));
    EXPECT_EQ(Caption(dialog.m_hWnd), "Compilation Progress, Compiling BaseObject Things");
    EXPECT_EQ(object.GetDatSize(), 4711u);
    EXPECT_EQ(capture.Entries(),
              (std::vector<platform::DebugMonitorCapture::Entry>{{"VodororDLL_Baseobject", "Compiling Things"}}));

    // Without a dialog nothing is shown; the compiler gets none.
    doubles::RecordedCompilerCalls() = {};
    dialog.SetWindowTextA("before");
    object.Compile16M(nullptr, "out", nullptr);
    EXPECT_EQ(doubles::RecordedCompilerCalls().gammaDialogs, std::vector<CProgressDlg*>{nullptr});
    EXPECT_EQ(Caption(dialog.m_hWnd), "before");
    EXPECT_EQ(object.GetDatSize(), 0u);
}

TEST_F(BaseObjectCompile, QuickCompileReadsTheSizeOfTheArchiveThere) {
    doubles::RecordedCompilerCalls().quickSize = 96;
    object.QuickCompile(&dialog, "out", nullptr);
    const doubles::CompilerCalls& calls = doubles::RecordedCompilerCalls();
    EXPECT_EQ(calls.betaDialogs, std::vector<CProgressDlg*>{&dialog});
    EXPECT_TRUE(calls.beta.empty());  // no picture is compiled again
    EXPECT_EQ(BarPosition(dialog), 1);
    EXPECT_EQ(Status(dialog), "Checking things");
    EXPECT_EQ(object.GetDatSize(), 96u);
}

// A base object whose script "walk.seq" may lie in a search folder of its
// project.
class BaseObjectScript : public testing::Test {
protected:
    BaseObjectScript() {
        doubles::ScriptParser() = {};
        std::filesystem::create_directory(folder / "scripts");
        project->AddFilePath(folder.SystemName("scripts").c_str());
        object.SetProject(project.get());
        object.SetScriptName(&scriptName);
    }
    ~BaseObjectScript() override { doubles::ScriptParser() = {}; }
    void WriteScript() { testsupport::WriteFile(folder / "scripts/walk.seq", "walk {}\n"); }

    testsupport::TempFolder folder;
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    CObString scriptName{"walk.seq"};
    BaseObject object{"Walker"};
    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend backend{&boxes};
};

bool IsZero(const Parse::PARSEERROR& e) {
    return e.code == 0 && e.firstLine == 0 && e.firstColumn == 0 && e.lastLine == 0 && e.lastColumn == 0;
}

TEST_F(BaseObjectScript, WithoutAScriptNameNothingIsLookedFor) {
    BaseObject unscripted("Plain");  // no project either
    EXPECT_TRUE(IsZero(unscripted.CompileScript(false)));
    EXPECT_EQ(doubles::ScriptParser().parsers, 0);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(BaseObjectScript, AMissingScriptIsShownAndThrows) {
    platform::DebugMonitorCapture capture;
    EXPECT_THROW(object.CompileScript(true), CUserException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Script walk.seq nicht gefunden");
    EXPECT_EQ(capture.Entries(), (std::vector<platform::DebugMonitorCapture::Entry>{
                                     {"VodororDLL_Baseobject", "Script walk.seq nicht gefunden"}}));
    EXPECT_EQ(doubles::ScriptParser().parsers, 0);

    // Without a project there is nowhere to look.
    WriteScript();
    object.SetProject(nullptr);
    EXPECT_THROW(object.CompileScript(false), CUserException);
    EXPECT_EQ(boxes.Shown().size(), 2u);
}

TEST_F(BaseObjectScript, TheParserReadsTheFoundScriptIntoTheObject) {
    WriteScript();
    CString found;
    ASSERT_EQ(project->SearchFile("walk.seq", found), 0);
    for (bool quiet : {true, false}) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(IsZero(object.CompileScript(quiet)));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(doubles::ScriptParser().infile, std::string(found));
        EXPECT_EQ(doubles::ScriptParser().object, &object);
        EXPECT_EQ(doubles::ScriptParser().errorBox, quiet ? 1 : 0);
    }
    EXPECT_EQ(doubles::ScriptParser().parsers, 2);
    EXPECT_TRUE(boxes.Shown().empty());
}

TEST_F(BaseObjectScript, AParseErrorAnswersTheParsersRecord) {
    WriteScript();
    doubles::ScriptParser().result = 1;
    doubles::ScriptParser().error = {1, 3, 4, 3, 9};
    for (bool quiet : {true, false}) {
        platform::DebugMonitorCapture capture;
        testing::internal::CaptureStdout();
        const Parse::PARSEERROR error = object.CompileScript(quiet);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(error.code, 1);
        EXPECT_EQ(error.firstLine, 3);
        EXPECT_EQ(error.firstColumn, 4);
        EXPECT_EQ(error.lastLine, 3);
        EXPECT_EQ(error.lastColumn, 9);
        EXPECT_EQ(capture.Entries(), (std::vector<platform::DebugMonitorCapture::Entry>{
                                         {"VodororDLL_Baseobject", "Parse-Fehler in Script walk.seq"}}));
        EXPECT_EQ(printed, quiet ? "" : "Parse-Fehler in Script walk.seq\n") << quiet;
    }
}

}  // namespace
