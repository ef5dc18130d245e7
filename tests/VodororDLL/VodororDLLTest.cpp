// The engine's C interface: loading a project from the places a host names,
// its search paths and colour mode, the project lock, damaged archives, and
// the calls on texts, language and pictures.
#include "VodororDLL/VodororDLLAuthoring.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/gdi/Gdi.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "Sources/Dib.h"
#include "Sources/FilePath.h"
#include "Sources/QVRegistry.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ScopedLanguage.h"
#include "tests/VodororDLL/support/SoundTestRig.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

// The archive of a project as saving writes it.
std::string StoredProject(Project::ColorMode mode) {
    // Gives the bytes of a fresh project in the given colour mode, so that each test can place
    // them under the name and folder it needs, or cut them short.
    auto project = testing_projects::MakeProject();
    project->SetColorMode(mode);
    SerialInit::ResetVersion();
    Project* written = project.get();
    const std::string bytes = testsupport::Stored([&](CArchive& ar) { ar << written; });
    // This state belongs to the class and not to the project, so it is put back before a test goes
    // on to load.
    DObject::SetMemSaved(0);
    return bytes;
}

// Copies the paths out in list order, so the result stays good after the project is unloaded. A
// project without a file path gives an empty list.
std::vector<std::string> SearchPaths(Project* project) {
    std::vector<std::string> paths;
    if (project->GetFilePath() == nullptr) return paths;
    CObList* list = project->GetFilePath()->GetPathList();
    for (POSITION pos = list->GetHeadPosition(); pos != nullptr;) {
        paths.emplace_back(static_cast<const char*>(*static_cast<const CObString*>(list->GetNext(pos))));
    }
    return paths;
}

// Keeps the text of each box in place of showing it, and answers 1 (IDOK), so no test stops to
// wait for a person.
class RecordingBoxes : public platform::MessageBoxBackend {
public:
    int Show(HWND, const char* text, const char*, UINT) override {
        texts.emplace_back(text);
        return 1;
    }
    std::vector<std::string> texts;
};

// A product whose settings live in the test's folder, run from its folder
// "cwd", with a "QuickRead" folder of its own.
class VodororLoadTest : public testing::Test {
protected:
    // The members are set up before this body runs: the registry variables already point into the
    // temporary folder, so the settings written here stay out of the real stores.
    VodororLoadTest() {
        std::filesystem::create_directories(temp_ / "cwd");
        std::filesystem::create_directories(temp_ / "quick");
        testsupport::WriteFile(temp_ / "cwd/Ozmar.inf",
                               "[VOVuzarev]\r\nCompany=Ozmar\r\nProduct=Suite\r\nVersion=1\r\nShortId=VOV\r\n");
        QVRegistry registry;
        QVIRegistry& settings = registry;
        EXPECT_EQ(settings.Init("Ozmar", "Suite", "1", "VOV", nullptr), QVREG_OK);
        EXPECT_EQ(settings.RegisterPath(temp_.path().c_str()), QVREG_OK);
        EXPECT_EQ(settings.SetMachineKey("Locations", "QuickRead", (temp_ / "quick").c_str()), QVREG_OK);
        cwd_ = temp_.path() + "/cwd";
    }
    // Runs after the test body, whose projects have been unloaded by then; a memory pool still set
    // here means that a load or unload left one behind.
    ~VodororLoadTest() override { EXPECT_EQ(DObject::GetMemoryPool(), nullptr); }

    // Lets a unique_ptr give the project back through the C interface, also when an assertion ends
    // the test early.
    struct Unload {
        void operator()(Project* project) const { VodororUnload(project); }
    };
    using Loaded = std::unique_ptr<Project, Unload>;
    // Mode 2 keeps the colour mode stored in the archive, so tests that don't care about it can
    // leave it out.
    Loaded Load(const char* file, int mode = 2) { return Loaded(VodororLoad("VOVuzarev", file, mode)); }

    // The order of these members matters: the ones below build their paths from this folder, and
    // they are destroyed before it, so the current folder is left before it is removed.
    testsupport::TempFolder temp_;
    testsupport::ScopedEnv machine_{"OZMAR_MACHINE_REGISTRY", (temp_ / "machine.reg").c_str()};
    testsupport::ScopedEnv user_{"OZMAR_USER_REGISTRY", (temp_ / "user.reg").c_str()};
    // The comma expression creates the folder first, because this member enters it before the
    // constructor's body has run.
    testsupport::ScopedCurrentFolder inCwd_{(std::filesystem::create_directories(temp_ / "cwd"), temp_ / "cwd")};
    std::string cwd_;
};

TEST_F(VodororLoadTest, ABareNameFoundOnlyInTheQuickReadFolderLoadsFromThere) {
    testsupport::WriteFile(temp_ / "quick/game.car", StoredProject(Project::kColor256));
    Loaded project = Load("game.car");
    ASSERT_NE(project, nullptr);
    // The current directory, the sound and data folders; no folder of the file.
    EXPECT_EQ(SearchPaths(project.get()),
              (std::vector<std::string>{cwd_ + "\\", cwd_ + "\\SOUND\\", cwd_ + "\\DATA\\"}));
}

TEST_F(VodororLoadTest, TheFolderOfTheFileIsTheLastSearchPath) {
    std::filesystem::create_directories(temp_ / "cwd/sub");
    testsupport::WriteFile(temp_ / "cwd/sub/game.car", StoredProject(Project::kColor256));
    // This second copy is for "C:game.car", which names no folder and is found in the current one;
    // its search path is still "C:\".
    testsupport::WriteFile(temp_ / "cwd/game.car", StoredProject(Project::kColor256));
    const struct {
        const char* file;
        const char* folder;
    } cases[] = {{"sub\\game.car", "sub\\"}, {"sub/game.car", "sub\\"}, {"C:game.car", "C:\\"}};
    for (const auto& c : cases) {
        Loaded project = Load(c.file);
        ASSERT_NE(project, nullptr) << c.file;
        const auto paths = SearchPaths(project.get());
        ASSERT_EQ(paths.size(), 4u) << c.file;
        EXPECT_EQ(paths.back(), c.folder) << c.file;
    }
}

// The archive stores kColor256. Mode 1 replaces it with kColor16M, while 2 and -1 leave it. Each
// project is unloaded at the end of its statement, before the next load.
TEST_F(VodororLoadTest, ColourModesZeroAndOneSetTheDefaultOthersKeepTheLoadedOne) {
    testsupport::WriteFile(temp_ / "cwd/game.car", StoredProject(Project::kColor256));
    EXPECT_EQ(Load("game.car", 1)->GetDefaultColorMode(), Project::kColor16M);
    EXPECT_EQ(Load("game.car", 0)->GetDefaultColorMode(), Project::kColor256);
    EXPECT_EQ(Load("game.car", 2)->GetDefaultColorMode(), Project::kColor256);
    EXPECT_EQ(Load("game.car", -1)->GetDefaultColorMode(), Project::kColor256);
}

TEST_F(VodororLoadTest, AFileFoundNowhereGivesNullWithoutABox) {
    RecordingBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    EXPECT_EQ(Load("missing.car"), nullptr);
    EXPECT_EQ(VodororLoad(nullptr, nullptr, 0), nullptr);
    EXPECT_TRUE(boxes.texts.empty());
}

// The test holds the lock itself, so the load is refused although the file is there. Once it is
// released the same call succeeds, which shows that the refused load left the lock free.
TEST_F(VodororLoadTest, AHeldProjectLockShowsTheBoxAndGivesNull) {
    testsupport::WriteFile(temp_ / "cwd/game.car", StoredProject(Project::kColor256));
    RecordingBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    ASSERT_EQ(Project::LockProject(), 1);
    EXPECT_EQ(Load("game.car"), nullptr);
    Project::UnlockProject();
    EXPECT_EQ(boxes.texts, std::vector<std::string>{"VodororLoad() - LockProject failed"});
    EXPECT_NE(Load("game.car"), nullptr);
}

TEST_F(VodororLoadTest, ADamagedArchiveThrowsAndTheNextLoadSucceeds) {
    const std::string whole = StoredProject(Project::kColor256);
    // Three bytes short, so reading starts well and fails at the very end, when most of the
    // project has been built. The pool and the current project must still be cleared, or the next
    // load would meet them.
    testsupport::WriteFile(temp_ / "cwd/cut.car", whole.substr(0, whole.size() - 3));
    testsupport::WriteFile(temp_ / "cwd/game.car", whole);
    EXPECT_THROW(Load("cut.car"), CArchiveException);
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
    EXPECT_EQ(Project::GetCurrentProject(), nullptr);
    EXPECT_NE(Load("game.car"), nullptr);
}

// A host may pass on the null of a failed call: the functions that return something answer null, 0
// or, for a run, -1, and the others return without effect.
TEST(VodororCalls, NullHandlesDoNothing) {
    EXPECT_EQ(VodororRun(nullptr, nullptr, "Main", nullptr), -1);
    VodororUnload(nullptr);
    EXPECT_EQ(VodororCreatePDibPicture(nullptr, nullptr, 1), nullptr);
    VodororKillPDibPicture(nullptr);
    EXPECT_EQ(VodororGetObjectAt(nullptr, 0, 0), nullptr);
    EXPECT_EQ(VodororGetTextAt(nullptr, 0, 0), nullptr);
    EXPECT_EQ(VodororGetFont(nullptr, "f"), nullptr);
    VodororKillTextObject(nullptr);
    VodororSetText(nullptr, "x", 0, 0, 0);
    EXPECT_EQ(VodororGetHPal(nullptr), nullptr);
    EXPECT_EQ(VodororGetFrameCtrlName(nullptr), nullptr);
    EXPECT_EQ(VodororGetNumOfPicturesOfBaseObject(nullptr), 0);
    EXPECT_EQ(VodororGetPageName(nullptr), nullptr);
    VodororSave(nullptr, "x");
}

TEST(VodororCalls, SaveGoesToTheProject) {
    testsupport::TempFolder folder;
    auto project = testing_projects::MakeProject();
    VodororSave(project.get(), (folder / "out.car").c_str());
    EXPECT_TRUE(std::filesystem::exists(folder / "out.car"));
    EXPECT_TRUE(std::filesystem::exists(folder / "out.cas"));
    // Saving to memory writes no name of its own, but it marks the project, as IsCAS() then shows.
    VodororSaveMemory(project.get());
    EXPECT_EQ(project->IsCAS(), 1);
}

TEST(VodororCalls, TheLanguageIsChosenByTheCodesFirstLetter) {
    testing_language::ScopedLanguage restore(0);
    const struct {
        const char* code;
        int language;
    } cases[] = {{"german", 2}, {"G", 2}, {"x", -1}, {"X", -1}, {"", 0},  {nullptr, 0}, {"d", 6},
                 {"F", 1},      {"i", 3}, {"p", 5},  {"S", 4},  {"e", 0}, {"q", 0}};
    for (const auto& c : cases) {
        // Starts from 7, which no code gives, so a call that left the language alone would be
        // noticed. Case does not matter, as "x" and "X" show, and an unknown letter such as "q"
        // gives 0, like an empty or null code.
        LocString::SetLanguage(7);
        VodororSetLanguage(c.code);
        EXPECT_EQ(LocString::GetLanguage(), c.language) << (c.code != nullptr ? c.code : "(null)");
    }
}

TEST(VodororCalls, APictureOfHostDibsWrapsThemOrCopiesThem) {
    PDIB picture = DibCreate(24, 4, 4);
    PDIB mask = DibCreate(8, 4, 4);
    for (int copy : {0, 1}) {
        PDibPicture* made = VodororCreatePDibPicture(picture, mask, copy);
        ASSERT_NE(made, nullptr) << copy;
        // The host's DIBs stay the host's either way.
        VodororKillPDibPicture(made);
    }
    // Both DIBs are freed here once, after a picture that wrapped them and one that copied them
    // were killed; had either kill freed them, this would be a second free.
    DibFree(mask);
    DibFree(picture);
}

// A host drawing pictures while a screen loads keeps the sound going: the
// draw call fills the sound blocks also when there is nothing to draw.
TEST(VodororCalls, DrawingANullDibStillFeedsTheSound) {
    soundtest::SoundRig rig;
    ASSERT_EQ(rig.Start(), 0);
    LPWAVEHDREX wave = soundtest::MemoryWave(std::vector<int16_t>(64, 1));
    SetLoadStrategy(1);
    ASSERT_NE(PlayMemoryWaveLooped(wave), 0);
    // Under this load strategy starting the sound queues nothing yet, so the 22 blocks counted
    // below come from the draw call. That call returns 0, as there is no DIB to draw.
    ASSERT_EQ(rig.fake().Queued(), 0u);
    EXPECT_EQ(DIBLDraw(nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(rig.fake().Queued(), 22u);
    FreeMemoryWave(wave);
}

TEST(VodororCalls, TheDibGroupTakesNullAndKeepsTheHostsPointer) {
    EXPECT_EQ(DIBLDraw(nullptr, nullptr, 0, 0), 0);
    EXPECT_EQ(DIBLHeight(nullptr), 0);
    EXPECT_EQ(DIBLWidth(nullptr), 0);
    EXPECT_EQ(CreateDIBPalette(nullptr), nullptr);
    DIBLFree(nullptr);
    DIBLMirror256(nullptr);
    DIBLDibMapToPalette(nullptr, nullptr);

    // The arguments are bits per pixel, width and height: 8 bits, 5 wide, 3 high.
    PDIB dib = DibCreate(8, 5, 3);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(DIBLWidth(dib), 5);
    EXPECT_EQ(DIBLHeight(dib), 3);
    // Mapping to a palette works in the host's block: the pointer stays good.
    HPALETTE palette = CreateDIBPalette(dib);
    ASSERT_NE(palette, nullptr);
    DIBLDibMapToPalette(dib, palette);
    EXPECT_EQ(DIBLWidth(dib), 5);
    // The palette and the DIB both belong to the caller, and each is released by its own call.
    DeleteObject(palette);
    DIBLFree(dib);
}

// A page with a screen and a font of one letter, the least a text object needs here to be created
// and measured.
class VodororTexts : public testing::Test {
protected:
    VodororTexts() {
        rig.Add({'a', 10, 8, 0, 0, 10});
        font = rig.MakeFont();
        page.m_pScreen = &screen;
    }
    // Makes the page's screen pointer reachable, so that the fixture can set it without a project.
    struct Page_ : testing_pages::BarePage {
        using testing_pages::BarePage::m_pScreen;
    };
    testing_fonts::PictureFontRig rig{false};
    Font* font = nullptr;
    // Declared before the page that points to it, so it is destroyed after the page.
    LiveScreen16M screen{nullptr, 64, 64, nullptr};
    Page_ page;
};

TEST_F(VodororTexts, AnAlignmentOutsideZeroToTwoCreatesNothing) {
    for (int alignment : {3, -1}) EXPECT_EQ(VodororCreateTextObject(&page, font, "a", 20, 20, alignment, 1), nullptr);
    EXPECT_EQ(VodororCreateTextObject(nullptr, font, "a", 20, 20, 0, 1), nullptr);
    EXPECT_EQ(VodororCreateTextObject(&page, nullptr, "a", 20, 20, 0, 1), nullptr);

    // Alignment 0 puts the left edge at the anchor, so minX is 20. The later 7 is ignored and the
    // text stays left-aligned at 40; with 2 the right edge moves to the anchor and maxX becomes
    // 40.
    TextObject* text = VodororCreateTextObject(&page, font, "a", 20, 20, 0, 1);
    ASSERT_NE(text, nullptr);
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    text->GetArea(&minX, &maxX, &minY, &maxY);
    EXPECT_EQ(minX, 20);
    // Alignment 1 and 2 are taken, any other value is left.
    VodororSetText(text, "a", 40, 20, 7);
    text->GetArea(&minX, &maxX, &minY, &maxY);
    EXPECT_EQ(minX, 40);
    VodororSetText(text, "a", 40, 20, 2);
    text->GetArea(&minX, &maxX, &minY, &maxY);
    EXPECT_EQ(maxX, 40);  // right-aligned: the text ends at the anchor
    // The text object is the caller's to release, and goes while its page and font still exist.
    VodororKillTextObject(text);
}

}  // namespace
