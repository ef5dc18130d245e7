// Page-class libraries: where a library name is looked for, what a library
// answers, how it reports a failure, and that its unloading leaves block
// allocation as it was.
#include "VodororDLL/scripts/pages/DynaLib.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/process/LoadLibrary.h"
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/DObject.h"
#include "Sources/QVRegistry.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/VodororDLL/support/LibraryReports.h"
#include "tests/VodororDLL/support/TestPlugins.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

// The second test library tells when it is loaded and unloaded, and whether
// block allocation was on then.
std::vector<std::pair<std::string, int>>& PluginEvents() {
    // A local static is made on the first call, so an event can be recorded however early a
    // library sends it. The list lasts for the whole process, which is why the tests that read it
    // clear it first.
    static std::vector<std::pair<std::string, int>> events;
    return events;
}

// Stands outside the unnamed namespace and has C linkage, so a library can bind to it by its plain
// name. In the namespace below it would be invisible to the libraries.
extern "C" void OzmarTestPluginEvent(const char* event, int blockAlloc) {
    PluginEvents().emplace_back(event, blockAlloc);
}

namespace {

using namespace testing_plugins;
using testing_libraries::LibrariesTried;
using testing_projects::MakeProject;
using testsupport::TempFolder;

// "Got Library" as a library reports its loading: its full name, the address
// of its export and the chain it answered.
std::string GotLine(const std::string& path) {
    // Call this while the DynaLib under test still holds the library: the second load then shares
    // the first one's mapping and gives the same addresses. After an unload they could differ from
    // those in the recorded line.
    HMODULE library = LoadLibraryA(path.c_str());
    FARPROC address = GetProcAddress(library, "GetFirstPageClass");
    // Without the export nothing is called and the chain stays null, which the format below prints
    // as a plain 0.
    void* chain = address != nullptr ? reinterpret_cast<void* (*)()>(reinterpret_cast<void (*)()>(address))() : nullptr;
    FreeLibrary(library);
    char line[4096];
    std::snprintf(line, sizeof line, "Got Library %s, Pointer p = %lX, PageListNode * = %lX", path.c_str(),
                  reinterpret_cast<unsigned long>(address), reinterpret_cast<unsigned long>(chain));
    return line;
}

void Copy(const std::string& from, const std::string& to) {
    // copy_file makes no folders of its own, so the target's folder has to exist first.
    std::filesystem::create_directories(FolderOf(to));
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

class DynaLibTest : public testing::Test {
protected:
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const auto& [channel, message] : lines_.Entries()) {
            // Messages on other channels are dropped, because the tests compare the whole list and
            // one foreign line would fail them.
            if (channel == "VodororDLL_Dynalib") lines.push_back(message);
        }
        return lines;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes_.Shown()) texts.push_back(box.text);
        return texts;
    }
    // Empties both recorders, so that the next exact comparison sees just what follows. Rounds of
    // a loop and tests with a noisy setup need it.
    void Forget() {
        lines_.Clear();
        boxes_.Clear();
    }

    TempFolder temp_;
    platform::DebugMonitorCapture lines_;
    platform::RecordingMessageBoxes boxes_;
    // Holds the address of boxes_ and so is declared after it: members go in reverse order, and
    // the backend is gone before its recorder.
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
};

TEST_F(DynaLibTest, AnswersTheConstructorOfExactlyTheClassNameAndItsIcons) {
    DynaLib library(SecondPlugin().c_str(), PluginFolder().c_str());
    EXPECT_EQ(Lines(), std::vector<std::string>{GotLine(PluginFolder() + "/" + SecondPlugin())});
    EXPECT_TRUE(Boxes().empty());

    EXPECT_NE(library.SearchConstructor("MyPage"), nullptr);
    EXPECT_NE(library.SearchConstructor("PluginPageA"), nullptr);
    // Names compare exactly, and the chain is walked along its records, not
    // to the base record "Page" the classes name.
    for (const char* other : {"mypage", "MYPAGE", "MyPag", "MyPage ", "", "Page"}) {
        EXPECT_EQ(library.SearchConstructor(other), nullptr) << other;
    }
    EXPECT_EQ(library.SearchConstructor(nullptr), nullptr);

    EXPECT_NE(library.LoadIconA("PageIcon"), nullptr);
    EXPECT_EQ(library.LoadIconA("PluginIcon"), nullptr);  // the other library's
    EXPECT_EQ(library.LoadIconA(nullptr), nullptr);
}

TEST_F(DynaLibTest, OfTwoLibrariesWithOneClassTheFirstListedWins) {
    // Both hold "PluginPageA"; these keep them loaded at one place.
    DynaLib first(FirstPlugin().c_str(), PluginFolder().c_str());
    DynaLib second(SecondPlugin().c_str(), PluginFolder().c_str());
    // Guards the loop below: if both libraries answered the same address, comparing constructors
    // could not tell which of them was asked first.
    ASSERT_NE(first.SearchConstructor("PluginPageA"), second.SearchConstructor("PluginPageA"));
    // Both orders are tried, since a fixed preference for one of the libraries would still pass in
    // one of them.
    for (const bool firstListed : {true, false}) {
        SCOPED_TRACE(firstListed);
        auto project = MakeProject();
        project->SetProjectFolder(PluginFolder().c_str());
        project->AddLibrary("p1", (firstListed ? FirstPlugin() : SecondPlugin()).c_str(), "p1", "a1");
        project->AddLibrary("p2", (firstListed ? SecondPlugin() : FirstPlugin()).c_str(), "p2", "a2");
        // Pointers can be compared because `first` and `second` keep both libraries loaded, so the
        // project's own loads share their mappings. With firstListed false, p1 is the second
        // library and its constructor is expected.
        EXPECT_EQ(project->GetPageConstructor("PluginPageA"),
                  (firstListed ? first : second).SearchConstructor("PluginPageA"));
    }
}

TEST_F(DynaLibTest, ANameThatIsNoPlainFileNameOrIsFoundNowhereLoadsNothing) {
    // Every name below would reach a loadable copy of a test library if it
    // were taken as a path.
    const std::string project = temp_ / "project";
    // The three copies match the names below: "x/y.so" lies under the project folder, "../up.so"
    // leads from it to the folder above, and "C:up.so" is a legal file name directly in it, so
    // only the rule on names keeps that one out.
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, temp_ / "project/x/y.so");
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, temp_ / "up.so");
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, temp_ / "project/C:up.so");
    for (const std::string& name : {std::string("x/y.so"), std::string("x\\y.so"), std::string("../up.so"),
                                    std::string(".."), std::string("."), std::string(""), std::string("C:up.so"),
                                    std::string(OZMAR_TEST_PAGECLASS_LIBRARY2), std::string("missing.so")}) {
        SCOPED_TRACE(name);
        Forget();
        DynaLib library(name.c_str(), project.c_str());
        // A refused name and a file that is nowhere end in the same 7e, with the name as it was
        // given and no folder before it.
        const std::string message = "Unable to load Library " + name + " 7e";
        EXPECT_EQ(Lines(), std::vector<std::string>{message});
        EXPECT_EQ(Boxes(), std::vector<std::string>{message});
        // A failed load leaves an object that can still be asked; it answers null to both kinds of
        // lookup.
        EXPECT_EQ(library.SearchConstructor("MyPage"), nullptr);
        EXPECT_EQ(library.LoadIconA("PageIcon"), nullptr);
    }
}

TEST_F(DynaLibTest, ALibraryOnlyInTheCurrentFolderOrARelativeFolderLoadsNothing) {
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, temp_ / "here/near.so");
    const std::string elsewhere = temp_ / "project";
    std::filesystem::create_directories(elsewhere);
    // Makes near.so reachable by its bare name and, in the "." round, as ./near.so. A search that
    // used the current folder would therefore find it.
    testsupport::ScopedCurrentFolder inLibraryFolder(temp_ / "here");
    // No project folder; the project's folder elsewhere; the current folder
    // named relatively.
    for (const char* folder : {static_cast<const char*>(nullptr), elsewhere.c_str(), ".", "here/.."}) {
        SCOPED_TRACE(folder != nullptr ? folder : "(none)");
        Forget();
        DynaLib library("near.so", folder);
        EXPECT_EQ(LibrariesTried(lines_), std::vector<std::string>{"near.so"});
        EXPECT_EQ(library.SearchConstructor("MyPage"), nullptr);
    }
}

TEST_F(DynaLibTest, TheSettingsDataFolderIsSoughtAfterTheProjectsFolder) {
    // Settings of a product whose identification file lies in the current
    // folder, with the data folder named in them.
    testsupport::ScopedEnv machineStore("OZMAR_MACHINE_REGISTRY", (temp_ / "machine.reg").c_str());
    // Both stores are directed into the temporary folder before the registry object below is made.
    testsupport::ScopedEnv userStore("OZMAR_USER_REGISTRY", (temp_ / "user.reg").c_str());
    testsupport::ScopedCurrentFolder inTemp(temp_.path());
    testsupport::WriteFile(temp_ / "Ozmar.inf",
                           "[VOVuzarev]\r\nCompany=Ozmar\r\nProduct=Suite\r\nVersion=1\r\nShortId=VOV\r\n");
    QVRegistry registry;
    QVIRegistry& settings = registry;
    ASSERT_EQ(settings.Init("Ozmar", "Suite", "1", "VOV", nullptr), QVREG_OK);
    ASSERT_EQ(settings.RegisterPath(temp_.path().c_str()), QVREG_OK);
    ASSERT_EQ(settings.SetMachineKey("Locations", "Data", (temp_ / "data").c_str()), QVREG_OK);

    // The same name in both folders: the project's copy is the first test
    // library, the data folder's the second.
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY, temp_ / "project/shared.so");
    // shared.so differs by content: "PluginPageB" shows that the project's copy was loaded, while
    // "MyPage" belongs to the second library.
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, temp_ / "data/shared.so");
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, temp_ / "data/dataonly.so");
    const std::string project = temp_ / "project";
    {
        DynaLib shared("shared.so", project.c_str());
        EXPECT_NE(shared.SearchConstructor("PluginPageB"), nullptr);
        DynaLib dataOnly("dataonly.so", project.c_str());
        EXPECT_NE(dataOnly.SearchConstructor("MyPage"), nullptr);
        // One entry for each library: the full path of the copy that loaded. That dataonly.so was
        // not in the project's folder leaves no entry of its own.
        EXPECT_EQ(LibrariesTried(lines_),
                  (std::vector<std::string>{temp_ / "project/shared.so", temp_ / "data/dataonly.so"}));
    }

    // A data folder named relatively would be read from the current folder:
    // it is not searched.
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, temp_ / "DATA/relative.so");
    // The current folder is the temporary one, so DATA/relative.so does exist from here. Only the
    // refusal of a relative data folder explains the failure expected below.
    ASSERT_EQ(settings.SetMachineKey("Locations", "Data", "DATA"), QVREG_OK);
    Forget();
    DynaLib relative("relative.so", project.c_str());
    EXPECT_EQ(Lines(), std::vector<std::string>{"Unable to load Library relative.so 7e"});
}

// Reads the one project of an archive file.
testing_projects::ProjectPtr ReadProjectFile(const std::string& path) {
    SerialInit::ResetVersion();
    CFile file(path.c_str(), CFile::modeRead);
    CArchive ar(&file, CArchive::load);
    Project* project = nullptr;
    ar >> project;
    // Deselects the pool that is current after reading, so that later allocations do not come from
    // a pool belonging to the project just read, which the caller may release at any time.
    DObject::UseMemoryPool(nullptr);
    return testing_projects::ProjectPtr(project);
}

TEST_F(DynaLibTest, AProjectReadFromAFileLooksForItsLibrariesBesideThatFile) {
    // An archive naming the library "beside.so", in two folders of which
    // one holds such a library.
    const std::string withLibrary = temp_ / "with";
    const std::string without = temp_ / "without";
    Copy(OZMAR_TEST_PAGECLASS_LIBRARY2, withLibrary + "/beside.so");
    std::filesystem::create_directories(without);
    {
        auto written = MakeProject();
        written->SetProjectFolder(withLibrary.c_str());
        written->AddLibrary("p", "beside.so", "p", "a");
        SerialInit::ResetVersion();
        CFile file((withLibrary + "/project.car").c_str(), CFile::modeCreate | CFile::modeWrite);
        CArchive ar(&file, CArchive::store);
        ar << written.get();
        // Flushes the archive's buffer while the file is still open; the end of the block then
        // closes the file and releases the written project with its library. The copy below thus
        // gets a complete archive, and the reads have to load the library anew.
        ar.Close();
    }
    // The two archives are identical byte for byte, so a different outcome can come only from
    // where the file lies, not from the folder set while writing.
    std::filesystem::copy_file(withLibrary + "/project.car", without + "/project.car");

    testsupport::ScopedCurrentFolder inWithLibrary(withLibrary);  // not what counts
    // Adding the library to the written project has already reported a load, which would otherwise
    // be an extra entry in the list compared at the end.
    Forget();
    auto besideIt = ReadProjectFile(withLibrary + "/project.car");
    EXPECT_STREQ(besideIt->GetProjectFolder(), withLibrary.c_str());
    EXPECT_NE(besideIt->GetPageConstructor("MyPage"), nullptr);
    // The first project is still alive and keeps its copy loaded, yet this one must not get at it.
    auto elsewhere = ReadProjectFile(without + "/project.car");
    EXPECT_EQ(elsewhere->GetPageConstructor("MyPage"), nullptr);
    EXPECT_EQ(LibrariesTried(lines_), (std::vector<std::string>{withLibrary + "/beside.so", "beside.so"}));
}

TEST_F(DynaLibTest, ALibraryWithoutTheExportHasNoClasses) {
    DynaLib library(NoExportPlugin().c_str(), PluginFolder().c_str());
    const std::string path = PluginFolder() + "/" + NoExportPlugin();
    // Loading succeeded, so there is a "Got Library" line and no message box; a missing export
    // shows only as the two zeros.
    EXPECT_EQ(Lines(), std::vector<std::string>{"Got Library " + path + ", Pointer p = 0, PageListNode * = 0"});
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(library.SearchConstructor("Hidden"), nullptr);
}

TEST_F(DynaLibTest, AFileThatDoesNotLoadIsReportedByItsFullNameAndError) {
    testsupport::WriteFile(temp_ / "broken.so", "not a library");
    // Here the search succeeds and the loading itself fails. The message therefore carries the
    // full path and c1, unlike the bare name and 7e of a file that is not found.
    DynaLib library("broken.so", temp_.path().c_str());
    const std::string message = "Unable to load Library " + (temp_ / "broken.so") + " c1";
    EXPECT_EQ(Lines(), std::vector<std::string>{message});
    EXPECT_EQ(Boxes(), std::vector<std::string>{message});
    EXPECT_EQ(library.SearchConstructor("MyPage"), nullptr);
}

TEST_F(DynaLibTest, WhileLoadingIsOffNothingLoads) {
    // The switch is static and holds for every DynaLib, so a guard turns it back on leaving the
    // test; left on, later tests would load nothing. The libraries in the loop are made and
    // destroyed within its lifetime.
    struct DoNotLoad {
        DoNotLoad() { DynaLib::SetDoNotLoad(true); }
        ~DoNotLoad() { DynaLib::SetDoNotLoad(false); }
    } doNotLoad;
    PluginEvents().clear();
    // One name that would load and one that would fail: with loading off, neither leaves an event,
    // a line or a box.
    for (const std::string& name : {SecondPlugin(), std::string("missing.so")}) {
        DynaLib library(name.c_str(), PluginFolder().c_str());
        EXPECT_EQ(library.SearchConstructor("MyPage"), nullptr);
        EXPECT_EQ(library.LoadIconA("PageIcon"), nullptr);
    }
    EXPECT_TRUE(PluginEvents().empty());
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(Boxes().empty());
}

// Selects a pool of its own with the given block allocation, and no pool
// again when it goes.
class SelectedPool {
public:
    explicit SelectedPool(int blockAlloc) {
        DObject::UseMemoryPool(&pool_);
        DObject::SetBlockAlloc(blockAlloc);
    }
    // Runs before pool_ is destroyed, so DObject does not keep the address of a pool that is gone.
    ~SelectedPool() { DObject::UseMemoryPool(nullptr); }
    // DObject holds the address of this object's own pool_. A copy would carry a pool nobody
    // selected, and its end would deselect the original's.
    SelectedPool(const SelectedPool&) = delete;
    SelectedPool& operator=(const SelectedPool&) = delete;

private:
    MemoryPool pool_{4096};
};

bool Resident(const char* path) {
    // RTLD_NOLOAD gives a handle only if the library is already in the process and does not load
    // it otherwise.
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    // A successful dlopen adds a reference even with RTLD_NOLOAD, so without this the check itself
    // would keep the library loaded.
    if (handle != nullptr) dlclose(handle);
    return handle != nullptr;
}

TEST_F(DynaLibTest, ALibraryLoadsAndUnloadsWithBlockAllocationOffAndLeavesItAsItWas) {
    using Events = std::vector<std::pair<std::string, int>>;
    // With 1 the setting must be switched off for the load and put back; with 0 it must stay off,
    // which catches code that simply turns it on afterwards.
    for (const int blockAlloc : {1, 0}) {
        SCOPED_TRACE(blockAlloc);
        PluginEvents().clear();
        SelectedPool pool(blockAlloc);
        // The optional lets the test choose the moment of unloading, so the setting can be read
        // both between load and unload and after them.
        std::optional<DynaLib> library(std::in_place, SecondPlugin().c_str(), PluginFolder().c_str());
        EXPECT_EQ(DObject::GetBlockAlloc(), blockAlloc);
        library.reset();
        EXPECT_EQ(DObject::GetBlockAlloc(), blockAlloc);
        EXPECT_EQ(PluginEvents(), (Events{{"loaded", 0}, {"unloaded", 0}}));
        EXPECT_FALSE(Resident(OZMAR_TEST_PAGECLASS_LIBRARY2));
    }

    // A project releases its libraries with its own pool selected and block
    // allocation on.
    PluginEvents().clear();
    auto project = MakeProject();
    project->SetProjectFolder(PluginFolder().c_str());
    project->AddLibrary("p", SecondPlugin().c_str(), "p", "a");
    project.reset();
    // Nothing is looked up between AddLibrary and the release, so the "loaded" event shows that a
    // library is loaded without waiting for a first request.
    EXPECT_EQ(PluginEvents(), (Events{{"loaded", 0}, {"unloaded", 0}}));
    EXPECT_FALSE(Resident(OZMAR_TEST_PAGECLASS_LIBRARY2));
    // The project's pool goes with the project, so it must not stay selected.
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
}

}  // namespace
