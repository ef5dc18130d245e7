// The project's compile steps through the compiler's entry: console mode
// against dialog mode, the selection dialogs, the progress captions, the
// geometry cache and the string tables.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Sources/Dib.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"
#include "tests/VodororDLL/doubles/CompileScreenDouble.h"
#include "tests/VodororDLL/doubles/PictureCompilersDouble.h"

namespace {

using compile_tests::CompileRun;

class ProjectCompileSteps : public compile_tests::ProjectCompile {
protected:
    ProjectCompileSteps() {
        doubles::ScreenCompiles().clear();
        doubles::RecordedCacheCalls().clear();
        doubles::ScreenCaptions().clear();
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
        if (withBall) {
            std::filesystem::create_directories(folder / "out");
            WriteBaseObjectArchive("out/ball.boc", "ball", "roll");
        }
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
    EXPECT_TRUE(doubles::ScreenCompiles().empty()) << "no screen archive built or checked";
    EXPECT_TRUE(doubles::RecordedCacheCalls().empty()) << "no geometry cache";
    EXPECT_TRUE(doubles::RecordedCompilerCalls().quickCompiled.empty());
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));
}

TEST_F(ProjectCompileSteps, DialogModeWithNothingChosenTakesTheQuickPathInTheCaptionsOrder) {
    std::vector<std::string> listed;
    doubles::SetScreenSelectHook([&](const doubles::ScreenSelection& shown) -> long {
        if (shown.screens != nullptr) {
            for (POSITION at = shown.screens->GetHeadPosition(); at != nullptr;)
                shown.otherScreens->AddTail(shown.screens->GetNext(at));
        } else {
            // The dialog lists those with a file name.
            for (BaseObject* object : *shown.baseObjects) {
                listed.emplace_back(object->GetName());
                if (object->GetFileName()[0] != '\0') shown.otherBaseObjects->AddTail(object);
            }
        }
        return 1;
    });
    const CompileRun run = CompileDemo(true, "", true);
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(listed, (std::vector<std::string>{"ball", "hero"})) << "the loaded base objects are listed";
    EXPECT_EQ(doubles::ScreenCompiles(), (std::vector<std::string>{"QuickCompile main " + out + " dialog"}));
    EXPECT_EQ(doubles::RecordedCompilerCalls().quickCompiled,
              (std::vector<std::string>{out + "hero"}));
    // The cache covers the own base objects only: the ball's picture stays out.
    EXPECT_EQ(doubles::RecordedCacheCalls(), (std::vector<std::string>{"QuickCompile " + out + "demo 1 pictures",
                                                                       "QuickCompile1 " + out + "demo 1 pictures"}));
    EXPECT_EQ(doubles::ScreenCaptions(),
              (std::vector<std::string>{"Gathering Screenfile information", "Gathering BaseObject information",
                                        "Gathering remaining picture geometry information"}));
    EXPECT_FALSE(Exists("out/hero.WYC"));
    EXPECT_EQ(run.saved, (std::vector<std::string>{"out/demo.car", "out/demo.cas"}));
}

TEST_F(ProjectCompileSteps, DialogModeCompilesTheChosenFully) {
    doubles::SetScreenSelectHook([](const doubles::ScreenSelection& shown) -> long {
        if (shown.screens != nullptr) {
            for (POSITION at = shown.screens->GetHeadPosition(); at != nullptr;)
                shown.chosenScreens->AddTail(shown.screens->GetNext(at));
        } else {
            for (BaseObject* object : *shown.baseObjects) shown.chosenBaseObjects->AddTail(object);
        }
        return 1;
    });
    const CompileRun run = CompileDemo(true);
    EXPECT_EQ(run.result, 0) << run.printed;
    EXPECT_EQ(doubles::ScreenCompiles(), (std::vector<std::string>{"Compile main " + out + " dialog"}));
    EXPECT_TRUE(Exists("out/hero.WYC"));
    EXPECT_TRUE(doubles::RecordedCompilerCalls().quickCompiled.empty());
}

TEST_F(ProjectCompileSteps, CancelInEitherDialogEndsTheCompileUnsaved) {
    for (const bool inBaseObjectDialog : {false, true}) {
        doubles::ScreenCompiles().clear();
        doubles::SetScreenSelectHook([&](const doubles::ScreenSelection& shown) -> long {
            if (shown.screens != nullptr && inBaseObjectDialog) {
                for (POSITION at = shown.screens->GetHeadPosition(); at != nullptr;)
                    shown.chosenScreens->AddTail(shown.screens->GetNext(at));
                return 1;
            }
            return 2;
        });
        const CompileRun run = CompileDemo(true);
        EXPECT_EQ(run.result, 1) << inBaseObjectDialog;
        EXPECT_TRUE(run.saved.empty()) << inBaseObjectDialog;
        EXPECT_FALSE(Exists("out/hero.WYC"));
        EXPECT_EQ(doubles::ScreenCompiles().size(), inBaseObjectDialog ? 1u : 0u);
        EXPECT_TRUE(doubles::CompileScreens().empty()) << "every screen killed";
    }
}

TEST_F(ProjectCompileSteps, AMissingStringTableIsPrintedInConsoleModeAndStopsInDialogMode) {
    const std::string report = "Project.cpp String File nowhere.str nicht gefunden";
    const CompileRun console = CompileDemo(false, ", STRINGS('nowhere.str')");
    EXPECT_EQ(console.printed, report + "\n");
    EXPECT_TRUE(Exists("out/hero.WYC")) << "the compile goes on";
    EXPECT_EQ(console.saved.size(), 2u);

    const CompileRun dialog = CompileDemo(true, ", STRINGS('nowhere.str')");
    EXPECT_EQ(dialog.boxes, (std::vector<std::string>{report, "Some operation failed"}));
    EXPECT_TRUE(dialog.saved.empty());
    EXPECT_TRUE(doubles::ScreenCompiles().empty()) << "stopped before the screens";

    Write("src/broken.str", "X = ");
    const CompileRun broken = CompileDemo(false, ", STRINGS('broken.str')");
    EXPECT_NE(broken.printed.find("Project.cpp Parse-Fehler in String File broken.str\n"), std::string::npos)
        << broken.printed;
}

TEST_F(ProjectCompileSteps, TheCacheStemCutsOnlyTheFileNamesExtension) {
    std::filesystem::create_directories(folder / "D.1/out");
    const std::string dotted = folder.SystemName("D.1") + "\\out";
    Write("p.car", "PROJECT('demo') = FILENAME('p.car'), DESTDIR('" + dotted + "')\n" +
                       "BASEOBJECT('hero') = FILENAME('hero')\n");
    const CompileRun run = Compile("p.car", true);
    ASSERT_EQ(doubles::RecordedCacheCalls().size(), 2u) << run.printed;
    EXPECT_EQ(doubles::RecordedCacheCalls()[0], "QuickCompile " + dotted + "\\p 0 pictures");
}

}  // namespace
