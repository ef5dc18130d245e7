// The sample presentation's scripts parse with the compiler's grammars: the
// walker's base-object file and its sequences, then the project with its
// pages, string table and sequences, in dialog mode (the pictures are
// small grey stand-ins of the drawn ones: only their names count).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <filesystem>
#include <string>
#include <vector>

#include "Sources/Dib.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/scripts/pages/DynaLib.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ScopedEnv.h"

namespace {

class SampleSources : public compile_tests::ProjectCompile {};

TEST_F(SampleSources, TheSampleScriptsParseAndTheProjectSaves) {
    std::filesystem::create_directories(folder / "scripts");
    std::filesystem::create_directories(folder / "pictures");
    std::filesystem::create_directories(folder / "out");
    for (const char* script : {"sample.prj", "walker.bo", "walker.seq", "scene.seq", "ground.seq", "start.pag",
                               "walk.pag", "texts.str"}) {
        std::filesystem::copy_file(std::filesystem::path(OZMAR_SAMPLE_FOLDER) / script, folder / (std::string("scripts/") + script));
    }
    std::vector<std::string> pictures = {"background.png", "ball.png",   "button.bmp",   "button-mask.bmp",
                                         "caret.png",      "tip.png",    "arrow.png",    "shadow.png",
                                         "ground.png",     "fieldbox.png"};
    for (const int direction : {2, 3, 7, 25, 29, 30, 31}) {
        char name[32];
        std::snprintf(name, sizeof name, "stand-%02d.png", direction);
        pictures.emplace_back(name);
    }
    for (int direction = -8; direction <= 8; ++direction) {
        for (const char step : {'a', 'b'}) {
            char name[32];
            std::snprintf(name, sizeof name, "walk-%02d-%c.png", (direction + 32) % 32, step);
            pictures.emplace_back(name);
        }
    }
    for (const char* range : {"AZ", "az", "  ", ",,", "!!"}) {
        for (char letter = range[0]; letter <= range[1]; ++letter) {
            char name[32];
            std::snprintf(name, sizeof name, "glyph-%02x.png", static_cast<unsigned char>(letter));
            pictures.emplace_back(name);
        }
    }
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> grey(DibCreate(24, 2, 2));
    std::memset(dib::Pixels(grey.get()), 0x80, dib::ImageSize(grey.get()));
    for (const std::string& picture : pictures) testing_bmp::WriteBmp(folder / ("pictures/" + picture), grey.get());

    // The sample's page-class library links the engine library and is not
    // built into this folder: the project's LIBRARY is read but not loaded.
    DynaLib::SetDoNotLoad(true);
    struct LoadAgain {
        ~LoadAgain() { DynaLib::SetDoNotLoad(false); }
    } loadAgain;
    const testsupport::ScopedCurrentFolder here(folder.path());
    const compile_tests::CompileRun walker = Compile("scripts/walker.bo", true);
    EXPECT_EQ(walker.result, 0) << walker.printed;
    EXPECT_TRUE(walker.boxes.empty()) << walker.boxes.front();
    EXPECT_EQ(walker.saved, (std::vector<std::string>{"out/walker.boc"}));

    // The project: its base objects' sequences, the string table and the
    // pages parse; with nothing chosen in the dialogs it is saved.  Its page
    // texts and its bubble use the picture font before the font list in the
    // archive: the CAR archive still reads back into the CAS archive.
    const compile_tests::CompileRun project = Compile("scripts/sample.prj", true);
    EXPECT_EQ(project.result, 0) << project.printed;
    for (const std::string& box : project.boxes) ADD_FAILURE() << box;
    EXPECT_EQ(project.saved, (std::vector<std::string>{"out/sample.car", "out/sample.cas"}));
    const testing_projects::ProjectPtr loaded(VodororLoad(nullptr, (folder / "out/sample.cas").c_str(), 0));
    DObject::SetMemSaved(0);  // loading a CAS archive leaves it on
    ASSERT_NE(loaded, nullptr);
    EXPECT_STREQ(loaded->GetFirstPage(), "start");
    EXPECT_NE(loaded->SearchFont("title"), nullptr);
}

}  // namespace
