// The project's compile steps through the compiler's entry: console mode
// against dialog mode, the selection dialogs, the geometry cache and the
// string tables, seen in the files the compile writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ui/ProgressBar.h"
#include "Sources/Dib.h"
#include "VodororDLL/compiler/Parse.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"
#include "tests/support/ScopedEnv.h"

namespace {

using compile_tests::CompileRun;

// The progress dialog's caption each time its bar gets a range, recorded by
// the bar's window procedure put in front of its own.
std::vector<std::string>* g_captions = nullptr;
LONG_PTR g_barProcedure = 0;

// Window procedure placed in front of the bar's own. It notes the caption once per PBM_SETRANGE32,
// so a caption that changes without a new range leaves no entry, and two ranges under one caption
// leave two.
LRESULT RecordingBar(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == PBM_SETRANGE32 && g_captions != nullptr) {
        char text[256] = "";
        GetWindowTextA(GetParent(bar), text, sizeof text);
        g_captions->emplace_back(text);
    }
    // Every message goes on, the recorded one too; without this the bar would keep its old range
    // and stop painting.
    return CallWindowProcA(reinterpret_cast<LRESULT (*)(HWND, UINT, WPARAM, LPARAM)>(g_barProcedure), bar, message,
                           wParam, lParam);
}

// Records the captions into the list from now on (until the dialog ends).
void RecordCaptions(CProgressDlg* dialog, std::vector<std::string>& captions) {
    HWND bar = GetDlgItem(dialog->m_hWnd, CProgressDlg::IDC_PROGDLG_PROGRESS);
    // The list's address is kept, not a copy: the list must live as long as messages can reach the
    // bar, or g_captions must be set back to null first.
    g_captions = &captions;
    g_barProcedure = SetWindowLongPtrA(bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&RecordingBar));
}

// Builds a small project that the tests compile in console or dialog mode. The two paths are told
// apart by the files under out/: hero.WYC for a full compile of the base object, demo.PIN for the
// geometry cache, .WYA files for screens.
class ProjectCompileSteps : public compile_tests::ProjectCompile {
protected:
    // The screen archives written under out/.
    std::vector<std::string> ScreenArchives() const {
        std::vector<std::string> found;
        // directory_iterator throws on a folder that does not exist, and out/ may be missing when
        // a compile wrote nothing.
        if (!std::filesystem::exists(folder / "out")) return found;
        for (const auto& entry : std::filesystem::directory_iterator(folder / "out"))
            if (entry.path().extension() == ".WYA") found.push_back(entry.path().filename().string());
        return found;
    }
    // A project "demo" (out/demo.car) with a page on a screen, a string
    // table, an own base object "hero" with a grey 4 x 4 picture and, when
    // asked, the compiled base object "ball" of out/ball.boc.
    CompileRun CompileDemo(bool dialog, const std::string& more = "", bool withBall = false) {
        std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> dot(DibCreate(24, 4, 4));
        std::memset(dib::Pixels(dot.get()), 0x80, dib::ImageSize(dot.get()));
        testing_bmp::WriteBmp(folder / "src/dot.bmp", dot.get());
        Write("src/main.pag", "PAGE('main') = FILENAME('main')");
        Write("src/texts.str", "HELLO = ENGLISH('Hello'), GERMAN('Hallo'); ENDOFFILE");
        // The archive must exist before Compile takes its list of archives: ball.boc then counts
        // as old and shows up in run.saved only if the compile writes it again.
        if (withBall) {
            std::filesystem::create_directories(folder / "out");
            WriteBaseObjectArchive("out/ball.boc", "ball", "roll");
        }
        // `more` is put straight after the last project parameter, so it has to begin with a
        // comma; the hero's definition follows on a line of its own.
        Write("p.car", "PROJECT('demo') = FILENAME('demo.car'), DESTDIR('" + out + "'), PATH('" + src +
                           "'), PAGE('main.pag'), STRINGS('texts.str')" + (withBall ? ", BASEOBJECT('ball')" : "") +
                           more + "\nBASEOBJECT('hero') = FILENAME('hero'), {'dot', 'dot.bmp'}\n");
        return Compile("p.car", dialog);
    }
};

TEST_F(ProjectCompileSteps, ConsoleModeCompilesEveryOwnBaseObjectFullyWithoutDialogOrQuickPath) {
    const CompileRun run = CompileDemo(false, "", true);
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_TRUE(Exists("out/hero.WYC")) << "the own base object compiled fully";
    EXPECT_FALSE(Exists("out/ball.WYC")) << "the loaded base object keeps its own archive";
    EXPECT_TRUE(ScreenArchives().empty()) << "no screen archive built";
    EXPECT_FALSE(Exists("out/demo.PIN")) << "no geometry cache";
    // Archives() returns a map sorted by name, so demo.car comes before demo.cas whatever order
    // they were written in.
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));
}

TEST_F(ProjectCompileSteps, DialogModeWithNothingChosenTakesTheQuickPathInTheCaptionsOrder) {
    std::vector<std::string> given;
    std::vector<std::string> captions;
    int shown = 0;
    AnswerSelections([&](const compile_tests::Selection& selection) {
        // The first showing is the screen dialog. The recorder goes in there, so a range set
        // before it is not in the list. This answer does not end the dialog, so the hook presses
        // GO! with nothing selected.
        if (shown++ == 0 && selection.progress != nullptr) RecordCaptions(selection.progress, captions);
        if (!selection.Screens() && selection.objects != nullptr)
            for (BaseObject* object : *selection.objects) given.emplace_back(object->GetName());
    });
    const CompileRun run = CompileDemo(true, "", true);
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(shown, 2) << "the screen dialog, then the base-object dialog";
    EXPECT_EQ(given, (std::vector<std::string>{"ball", "hero"})) << "the loaded base objects go to the dialog";
    EXPECT_FALSE(Exists("out/hero.WYC")) << "checked, not compiled";
    EXPECT_TRUE(ScreenArchives().empty());
    EXPECT_TRUE(Exists("out/demo.PIN")) << "the geometry cache written anew";
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));
    // Recording ends before the local list does; g_captions would otherwise keep the address of a
    // vector that is gone after this test.
    g_captions = nullptr;
    EXPECT_EQ(captions,
              (std::vector<std::string>{"Gathering Screenfile information", "Gathering BaseObject information",
                                        "Gathering remaining picture geometry information"}));
}

TEST_F(ProjectCompileSteps, DialogModeCompilesTheChosenFully) {
    // One answer serves both dialogs, since their select-all button has the same id. SelectAll
    // does not end a dialog, so the hook then presses GO! with the entries chosen.
    AnswerSelections([](const compile_tests::Selection& selection) { selection.SelectAll(); });
    const CompileRun run = CompileDemo(true);
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_TRUE(Exists("out/hero.WYC"));
    EXPECT_TRUE(Exists("out/demo.PIN"));
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));
}

TEST_F(ProjectCompileSteps, CancelInEitherDialogEndsTheCompileUnsaved) {
    // First round: the screen dialog is cancelled. Second round: it is answered with everything
    // selected and GO!, and the base-object dialog is cancelled.
    for (const bool inBaseObjectDialog : {false, true}) {
        std::filesystem::remove_all(folder / "out");
        AnswerSelections([&](const compile_tests::Selection& selection) {
            if (selection.Screens() && inBaseObjectDialog) {
                selection.SelectAll();
                return;
            }
            selection.Cancel();
        });
        const CompileRun run = CompileDemo(true);
        EXPECT_EQ(run.result, 1) << inBaseObjectDialog;
        EXPECT_TRUE(run.saved.empty()) << inBaseObjectDialog;
        EXPECT_FALSE(Exists("out/hero.WYC"));
        EXPECT_FALSE(Exists("out/demo.PIN")) << "the cache is written last";
    }
}

TEST_F(ProjectCompileSteps, AMissingStringTableIsPrintedInConsoleModeAndStopsInDialogMode) {
    const testsupport::ScopedEnv english("LC_ALL", "C");
    // The report is compared as a prefix, because the text goes on with the current folder, which
    // depends on where the test runs: rfind(report, 0) tries position 0 alone and returns 0 on a
    // match.
    const std::string report =
        "String file nowhere.str not found; looked for: nowhere.str, " + src + "nowhere.str (relative names are "
        "taken from the current folder ";
    const CompileRun console = CompileDemo(false, ", STRINGS('nowhere.str')");
    EXPECT_EQ(console.printed.rfind(report, 0), 0u) << console.printed;
    EXPECT_EQ(std::count(console.printed.begin(), console.printed.end(), '\n'), 1) << console.printed;
    // The compile goes on, and fails: what it wrote is not kept.
    EXPECT_TRUE(console.saved.empty());
    EXPECT_FALSE(Exists("out/hero.WYC"));

    const CompileRun dialog = CompileDemo(true, ", STRINGS('nowhere.str')");
    // In dialog mode the report and the closing count come as two boxes. This report begins with
    // no file position, and the count reads "1 error" without a number of files.
    ASSERT_EQ(dialog.boxes.size(), 2u);
    EXPECT_EQ(dialog.boxes[0].rfind(report, 0), 0u) << dialog.boxes[0];
    EXPECT_EQ(dialog.boxes[1], "1 error; nothing written");
    EXPECT_TRUE(dialog.saved.empty());
    EXPECT_FALSE(Exists("out/demo.PIN")) << "stopped before the base objects and the cache";

    Write("src/broken.str", "X = ");
    const CompileRun broken = CompileDemo(false, ", STRINGS('broken.str')");
    // The parser's report is the one message: no second line says it again.
    EXPECT_EQ(broken.printed, Parse::DisplayName((src + "broken.str").c_str()) + ":1: the file ends too early\n");
    EXPECT_EQ(broken.result, 1);

    // The old texts where the user's language is German.
    const testsupport::ScopedEnv german("LC_ALL", "de_DE.UTF-8");
    EXPECT_EQ(CompileDemo(false, ", STRINGS('nowhere.str')")
                  .printed.rfind("Project.cpp String File nowhere.str nicht gefunden; gesucht: nowhere.str, ", 0),
              0u);
}

TEST_F(ProjectCompileSteps, TheCacheStemCutsOnlyTheFileNamesExtension) {
    std::filesystem::create_directories(folder / "D.1/out");
    // The dot in D.1 is the point of the case: a stem cut at the first dot of the whole path would
    // end in D, while cutting the file name alone turns p.car into p.PIN inside out. This DESTDIR
    // has no trailing backslash, unlike `out`.
    const std::string dotted = folder.SystemName("D.1") + "\\out";
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> dot(DibCreate(24, 2, 2));
    std::memset(dib::Pixels(dot.get()), 0x80, dib::ImageSize(dot.get()));
    testing_bmp::WriteBmp(folder / "src/dot.bmp", dot.get());
    Write("p.car", "PROJECT('demo') = FILENAME('p.car'), DESTDIR('" + dotted + "'), PATH('" + src + "')\n" +
                       "BASEOBJECT('hero') = FILENAME('hero'), {'dot', 'dot.bmp'}\n");
    // Dialog mode, because console mode writes no geometry cache.
    const CompileRun run = Compile("p.car", true);
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_TRUE(Exists("D.1/out/p.PIN")) << run.printed;
}

}  // namespace
