// The sample presentation after its compile step: the files it wrote, the
// CAS archive loaded back, and a second compile with nothing selected that
// takes the quick path and writes the same CAR.  The sample's build folder
// (scripts\, pictures\, out\) is the program's one argument.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/fs/Io.h"
#include "Platform/ui/ModalDialog.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/compiler/CompilerEntry.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

std::filesystem::path g_folder;

std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of out/ with the given extension (any case), by name.
std::set<std::string> OutFiles(const std::string& extension) {
    std::set<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(g_folder / "out")) {
        std::string ext = entry.path().extension().string();
        for (char& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (ext == extension) found.insert(entry.path().filename().string());
    }
    return found;
}

std::map<std::string, std::filesystem::file_time_type> Times(const std::set<std::string>& names) {
    std::map<std::string, std::filesystem::file_time_type> times;
    for (const auto& name : names) times[name] = std::filesystem::last_write_time(g_folder / "out" / name);
    return times;
}

class SampleOutput : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(SetCurrentDirectoryA(g_folder.c_str())) << g_folder; }
};

TEST_F(SampleOutput, TheCompileWroteEveryArchiveAndFragment) {
    EXPECT_TRUE(std::filesystem::exists(g_folder / "out/sample.car"));
    EXPECT_TRUE(std::filesystem::exists(g_folder / "out/sample.cas"));
    EXPECT_EQ(OutFiles(".WYA").size(), 1u) << "one screen archive: the 256-colour page";
    EXPECT_EQ(OutFiles(".WYC"), (std::set<std::string>{"glyphs.WYC", "ground.WYC", "scene.WYC", "walker.WYC"}));
    EXPECT_EQ(OutFiles(".PIN"), (std::set<std::string>{"sample.PIN"}));
    EXPECT_EQ(OutFiles(".DEP"), (std::set<std::string>{"sample.dep", "walker.dep"}));
}

TEST_F(SampleOutput, TheCasLoadsWithItsPagesAndBaseObjects) {
    Project* project = VodororLoad(nullptr, "out\\sample.cas", 0);
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->GetPages()->GetCount(), 2);
    std::set<std::string> objects;
    for (BaseObject* object : *project->GetCollectionListPtr()) objects.insert(object->GetName());
    EXPECT_EQ(objects, (std::set<std::string>{"glyphs", "ground", "scene", "walker"}));
    VodororUnload(project);
}

// Cut anywhere, the sample's archives fail to load and leave nothing behind:
// a font met in a page text before its base object made letters that no
// owner claimed yet, and the sanitizer's leak check sees whatever is lost.
TEST_F(SampleOutput, AnArchiveCutAnywhereFailsToLoadAndLeavesNothingBehind) {
    for (const char* name : {"out/sample.car", "out/sample.cas"}) {
        const std::string whole = ReadAll(g_folder / name);
        ASSERT_FALSE(whole.empty());
        const size_t step = std::max<size_t>(1, whole.size() / 250);
        for (size_t size = 0; size < whole.size(); size += step) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(size));
            {
                std::ofstream cut(g_folder / "out/cut.car", std::ios::binary | std::ios::trunc);
                cut.write(whole.data(), static_cast<std::streamsize>(size));
            }
            Project* loaded = nullptr;
            try {
                loaded = VodororLoad(nullptr, "out\\cut.car", 0);
            } catch (const CException&) {
                // A damaged archive may throw; it must leave nothing behind.
            }
            EXPECT_EQ(loaded, nullptr);
            VodororUnload(loaded);
            ASSERT_EQ(Project::LockProject(), 1) << "the lock released";
            Project::UnlockProject();
        }
    }
    std::filesystem::remove(g_folder / "out/cut.car");
}

TEST_F(SampleOutput, CompilingAgainWithNothingSelectedTakesTheQuickPath) {
    const std::string car = ReadAll(g_folder / "out/sample.car");
    ASSERT_FALSE(car.empty());
    const auto screens = Times(OutFiles(".WYA"));
    const auto objects = Times(OutFiles(".WYC"));
    {
        // Both selection dialogs answered "GO!" only.
        const platform::ui::ScopedModalDialogHook answer(platform::ui::PressButtonsHook({IDOK}));
        ASSERT_EQ(CompileAnimationEx("scripts\\sample.prj", true), 0);
    }
    EXPECT_EQ(Times(OutFiles(".WYA")), screens) << "no screen archive compiled again";
    EXPECT_EQ(Times(OutFiles(".WYC")), objects) << "no base-object archive compiled again";
    EXPECT_TRUE(ReadAll(g_folder / "out/sample.car") == car) << "the same CAR bytes";
}

}  // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <sample build folder>\n", argv[0]);
        return 2;
    }
    g_folder = std::filesystem::absolute(argv[1]);
    return RUN_ALL_TESTS();
}
