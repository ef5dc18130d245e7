// The project archive: the item order of both kinds, the versions read, the
// one-owner rule of its lists, and the project's memory pool.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "VodororDLL/richtext/TextField.h"
#include "tests/VodororDLL/support/LibraryReports.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testing_projects::ArchiveText;
using testing_projects::LoadProjects;
using testing_projects::MakeProject;
using testing_projects::ProjectPtr;
using testing_projects::Texts;
using testsupport::Bytes;
using testsupport::ClassRecord;

// The archive of the projects, as saving writes one (versions reset first).
std::string Store(const std::vector<Project*>& projects) {
    SerialInit::ResetVersion();
    const std::string bytes = testsupport::Stored([&](CArchive& ar) {
        for (Project* project : projects) ar << project;
    });
    DObject::SetMemSaved(0);
    return bytes;
}

ProjectPtr LoadOne(const std::string& bytes) { return std::move(LoadProjects(bytes).front()); }

void SetCas(Project& project) { ProjectTestAccess::SetCAS(project, 1, nullptr); }

std::vector<std::string> PageNames(Project& project) {
    std::vector<std::string> names;
    for (POSITION pos = project.GetPages()->GetHeadPosition(); pos != nullptr;) {
        names.emplace_back(static_cast<const DynaPage*>(project.GetPages()->GetNext(pos))->GetPageName());
    }
    return names;
}

std::string Text(const char* text) { return text != nullptr ? text : "(null)"; }

// After an archive, loaded or failed: no pool selected, no project current.
void ExpectArchiveStateReset() {
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
    EXPECT_EQ(Project::GetCurrentProject(), nullptr);
}

// ---- The item order ----------------------------------------------------------

const std::string kProjectClass = ClassRecord("Project");

TEST(ProjectArchive, AnEmptyCarProjectIsFortyFiveBytesAndReadsBack) {
    auto project = MakeProject();
    const std::string bytes = Store({project.get()});
    const std::string items = Bytes({0x14, 0, 0, 0,              // version 20, CAR
                                     0, 0, 0, 0,                 // items 3, 4
                                     0xFF, 0xFF, 0, 0, 0, 0}) +  // JPEG quality -1, no undo
                              std::string(2 * 11, '\0') +        // items 6 to 16: null tags
                              std::string(3, '\0') +             // three empty strings
                              std::string(2 * 3, '\0');          // search paths, base objects, fonts
    EXPECT_EQ(bytes, kProjectClass + items);
    EXPECT_EQ(items.size(), 45u);

    auto loaded = LoadOne(bytes);
    ExpectArchiveStateReset();
    EXPECT_FALSE(loaded->IsCAS());
    EXPECT_EQ(loaded->GetJPegQuality(), -1);
    EXPECT_EQ(loaded->GetFirstPage(), nullptr);
    EXPECT_EQ(loaded->GetSourceFileName(), nullptr);
    EXPECT_EQ(loaded->GetStringFiles(), nullptr);
    EXPECT_EQ(loaded->GetFilePath(), nullptr);
    EXPECT_EQ(loaded->GetOldPictures(), nullptr);
    EXPECT_EQ(Store({loaded.get()}), bytes);
}

TEST(ProjectArchive, TwoProjectsInOneArchiveCarryOneVersionWordAndAFlagEach) {
    auto car = MakeProject();
    auto cas = MakeProject();
    SetCas(*cas);
    const std::string bytes = Store({car.get(), cas.get()});
    const std::string first = Store({car.get()});
    const std::string second = Bytes({0x01, 0x80}) +              // the class by reference, no version word
                               Bytes({1, 0}) +                    // CAS
                               std::string(2 * 3, '\0') +         // items 4, 7, 8
                               Bytes({0xFF, 0xFF, 0xFF, 0xFF}) +  // no first page, pooled
                               std::string(2 * 6, '\0') +         // item 11 (the null object only) to 16
                               std::string(1, '\0') +             // the name
                               std::string(2 * 3, '\0');          // items 20 to 22
    EXPECT_EQ(bytes, first + second);

    const auto loaded = LoadProjects(bytes, 2);
    EXPECT_FALSE(loaded[0]->IsCAS());
    EXPECT_TRUE(loaded[1]->IsCAS());
    EXPECT_EQ(loaded[1]->GetStringPool(), nullptr);  // the pool goes with the archive
}

// A project with one element in each list that the exact item tests name.
void FillForItems(Project& project) {
    project.SetName("Demo");
    project.SetFirstPage("Start");
    project.SetDestDir("C:\\out");
    project.SetFilename("demo.car");
    project.SetSourceFileName("demo.prj");
    project.SetJPegQuality(80);
    project.SetUndoAntialiasing(1);
    project.AddStringFile("strings.txt");
    project.AddLibrary("pf.dll", "af.dll", "pp", "pa");
    project.AddLibrary16("old16.dll");
    auto* page = new DynaPage("Start");
    page->SetProject(&project);
    project.AddPage(page);
    project.AddString(new LocString("hello"));
}

TEST(ProjectArchive, EachKindWritesItsItemsInOrder) {
    ArchiveText car;
    car.Project(20, false);
    car.NameList({"pa"});                 // 3 paired authoring names
    car.NameList({"pp"});                 // 4 paired player names
    car.Raw(Bytes({80, 0, 1, 0, 0, 0}));  // 5 JPEG quality, undo antialiasing
    car.NameList({"af.dll"});             // 6 authoring library files
    car.NameList({"old16.dll"});          // 7 16-bit libraries
    car.Null();                           // 8 bubbles
    car.Name("demo.prj");                 // 9 source file name
    car.Name("Start");                    // 10 first page
    car.NameList({"strings.txt"});        // 11 string files
    car.NameList({"pf.dll"});             // 12 player library files
    car.Null();                           // 13 cursors
    car.PageList("Start", false);         // 14 pages
    car.Loc("hello", false);              // 15 localised strings
    car.Null();
    car.Null();  // 16 text fields
    car.String("C:\\out").String("Demo").String("demo.car").Null().Null().Null();

    // The compact kind leaves out items 3, 5, 6, 9, 17 and 19, writes item
    // 11 as the null object and pools its names.
    ArchiveText cas;
    cas.Project(20, true);
    cas.NameList({"pp"});
    cas.NameList({"old16.dll"});
    cas.Null();
    cas.Pooled("Start");
    cas.Null();
    cas.NameList({"pf.dll"});
    cas.Null();
    cas.PageList("Start", true);
    cas.Loc("hello", true);
    cas.Null();
    cas.Null();
    cas.String("Demo").Null().Null().Null();

    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "CAS" : "CAR");
        auto project = MakeProject();
        FillForItems(*project);
        if (compact) SetCas(*project);
        const std::string bytes = Store({project.get()});
        EXPECT_EQ(bytes, (compact ? cas : car).str());
        EXPECT_EQ(project->GetStringPool(), nullptr);
        EXPECT_EQ(Store({LoadOne(bytes).get()}), bytes);
        ExpectArchiveStateReset();
    }
}

// A project with elements in every list.
void FillEverything(Project& project) {
    FillForItems(project);
    project.AddStringFile("more.txt");
    project.AddLibrary("pf2.dll", "af2.dll", "pp2", "pa2");
    project.AddBubble(new Bubble("bubble"));
    project.AddCursor(new DynaCursor("cursor"));
    project.AddPage(new DynaPage("Second"));
    project.AddString(new LocString("bye"));
    project.AddString(new LocString("hello"));  // the first "hello" goes to "hello alt"
    project.AddTextField(new TextField("field"));
    project.AddFilePath("C:\\data");
    auto* letters = new BaseObject("letters");
    project.AddBaseObject(letters);
    project.AddBaseObject(new BaseObject(nullptr));
    project.AddFont(new Font(letters, "Sans", "s", 0, 10, 2, 12));
}

// The full archive of such a project, of either kind.
std::string FullArchive(bool compact) {
    auto project = MakeProject();
    FillEverything(*project);
    if (compact) SetCas(*project);
    return Store({project.get()});
}

TEST(ProjectArchive, AProjectWithElementsInEveryListReadsBackEqual) {
    for (const bool compact : {false, true}) {
        SCOPED_TRACE(compact ? "CAS" : "CAR");
        const std::string bytes = FullArchive(compact);
        platform::DebugMonitorCapture libraryLines;

        auto loaded = LoadOne(bytes);
        ExpectArchiveStateReset();
        EXPECT_EQ(loaded->IsCAS(), compact ? 1 : 0);
        EXPECT_STREQ(loaded->GetName(), "Demo");
        EXPECT_STREQ(loaded->GetFirstPage(), "Start");
        EXPECT_EQ(PageNames(*loaded), (std::vector<std::string>{"Start", "Second"}));
        EXPECT_EQ(Texts(loaded->GetPlayerLibraryFiles()), (std::vector<std::string>{"pf.dll", "pf2.dll"}));
        EXPECT_EQ(Texts(loaded->GetPairedPlayerNames()), (std::vector<std::string>{"pp", "pp2"}));
        EXPECT_EQ(loaded->GetLocStringListPtr()->size(), 3u);
        EXPECT_EQ(loaded->GetCollectionListPtr()->size(), 2u);
        EXPECT_EQ(loaded->GetFontListPtr()->GetCount(), 1);
        ASSERT_NE(loaded->GetFilePath(), nullptr);
        if (compact) {
            // The authoring items stay behind; the authoring build loads no
            // library from a compact archive.
            EXPECT_EQ(loaded->GetJPegQuality(), -1);
            EXPECT_EQ(loaded->GetSourceFileName(), nullptr);
            EXPECT_EQ(loaded->GetStringFiles(), nullptr);
            EXPECT_STREQ(loaded->GetDestDir(), "");
            EXPECT_TRUE(testing_libraries::LibrariesTried(libraryLines).empty());
        } else {
            EXPECT_EQ(loaded->GetJPegQuality(), 80);
            EXPECT_EQ(loaded->GetUndoAntialiasing(), 1);
            EXPECT_STREQ(loaded->GetSourceFileName(), "demo.prj");
            EXPECT_EQ(Texts(loaded->GetStringFiles()), (std::vector<std::string>{"strings.txt", "more.txt"}));
            EXPECT_EQ(Texts(loaded->GetPairedAuthoringNames()), (std::vector<std::string>{"pa", "pa2"}));
            EXPECT_STREQ(loaded->GetDestDir(), "C:\\out");
            EXPECT_STREQ(loaded->GetScriptName(), "demo.car");
            EXPECT_EQ(testing_libraries::LibrariesTried(libraryLines), (std::vector<std::string>{"af.dll", "af2.dll"}));
            EXPECT_EQ(loaded->GetLibraries()->GetCount(), 2);
        }
        EXPECT_EQ(Store({loaded.get()}), bytes);
    }
}

TEST(ProjectArchive, WritingPutsItsNamesThroughItsOwnPoolWhicheverProjectIsCurrent) {
    auto project = MakeProject();
    FillEverything(*project);
    SetCas(*project);
    const std::string alone = Store({project.get()});
    // A project of the other kind is current: the names still go through
    // the pool of the project written, and the caller's project is current
    // again afterwards.
    auto other = MakeProject();
    testing_projects::ScopedCurrentProject current(*other, nullptr);
    EXPECT_EQ(Store({project.get()}), alone);
    EXPECT_EQ(Project::GetCurrentProject(), other.get());
}

TEST(ProjectArchive, LoadedSlavesAreFreedInTheirOwnPools) {
    const std::string bytes = FullArchive(false);
    auto master = LoadOne(bytes);
    for (int i = 0; i < 2; ++i) LoadOne(bytes).release()->Add2MasterProject(master.get());
    EXPECT_EQ(master->GetPages()->GetCount(), 6);
    master.reset();
    ExpectArchiveStateReset();
}

// ---- Versions ------------------------------------------------------------------

TEST(ProjectArchive, VersionsOutsideSixteenToTwentyAreRefusedBeforeAnyList) {
    for (const int version : {0, 15, 21}) {
        SCOPED_TRACE(version);
        // An unknown class follows: reading any list would fail differently.
        const std::string bytes = kProjectClass + Bytes({version, 0, 0, 0}) + ClassRecord("NoSuchClass");
        EXPECT_THROW(LoadProjects(bytes), CNotSupportedException);
        ExpectArchiveStateReset();
        EXPECT_EQ(DObject::GetBlockAlloc(), 0);
    }
}

// The archive indices of the page and the localised string WriteVersion
// writes.
struct Written {
    unsigned page = 0;
    unsigned string = 0;
};

// Elements added to items 14 (pages) and 15 (localised strings).
struct Extra {
    std::function<void(ArchiveText&, const Written&)> pages;
    std::function<void(ArchiveText&, const Written&)> strings;
};

// A project archive of the version and kind with one element in each list,
// written as that version wrote it.
Written WriteVersion(ArchiveText& b, int version, bool cas, const Extra& extra = {}) {
    Written written;
    const bool authoringNames = !cas || version < 19;
    b.Project(version, cas);
    if (version >= 20) {
        if (!cas) b.NameList({"pair-a"});
        b.NameList({"pair-p"});
    }
    if (!cas && version >= 17) b.Raw(Bytes({75, 0, 1, 0, 0, 0}));
    if (!cas) b.NameList({"auth.dll"});
    b.NameList({"lib16.dll"});
    b.BubbleList("bubble", cas);
    if (authoringNames) b.Name("src.prj");
    if (version < 18) b.Null();  // the pictures of old archives
    b.NameOf("First", cas);
    if (!cas) b.Name("strings.txt");
    b.Null();
    b.NameList({"play.dll"});
    b.CursorList("cursor", cas);
    written.page = b.Page("First", cas);
    if (extra.pages) extra.pages(b, written);
    b.Null();
    written.string = b.Loc("hello", cas);
    if (extra.strings) extra.strings(b, written);
    b.Null();
    b.TextFieldList("field", cas);
    if (authoringNames) b.String("dest");
    b.String("name");
    if (authoringNames) b.String("file");
    b.Null();
    b.BaseObjectList("objects", cas);
    b.Null();
    return written;
}

std::string VersionArchive(int version, bool cas, const Extra& extra = {}) {
    ArchiveText b;
    WriteVersion(b, version, cas, extra);
    return b.str();
}

TEST(ProjectArchive, EachVersionIsReadWithItsItems) {
    using Names = std::vector<std::string>;
    for (const int version : {16, 17, 18, 19, 20}) {
        for (const bool cas : {false, true}) {
            SCOPED_TRACE(std::to_string(version) + (cas ? " CAS" : " CAR"));
            platform::DebugMonitorCapture libraryLines;
            auto project = LoadOne(VersionArchive(version, cas));
            ExpectArchiveStateReset();
            const bool authoringNames = !cas || version < 19;

            EXPECT_EQ(project->IsCAS(), cas ? 1 : 0);
            EXPECT_EQ(project->GetJPegQuality(), !cas && version >= 17 ? 75 : -1);
            EXPECT_EQ(project->GetUndoAntialiasing(), !cas && version >= 17 ? 1 : 0);
            // Before version 20 every library file is its own pair.
            EXPECT_EQ(Texts(project->GetAuthoringLibraryFiles()), cas ? Names{} : Names{"auth.dll"});
            EXPECT_EQ(Texts(project->GetPairedAuthoringNames()),
                      cas ? Names{} : Names{version < 20 ? "auth.dll" : "pair-a"});
            EXPECT_EQ(Texts(project->GetPlayerLibraryFiles()), Names{"play.dll"});
            EXPECT_EQ(Texts(project->GetPairedPlayerNames()), Names{version < 20 ? "play.dll" : "pair-p"});
            EXPECT_EQ(testing_libraries::LibrariesTried(libraryLines), cas ? Names{} : Names{"auth.dll"});
            EXPECT_EQ(Texts(project->GetLibrary16Names()), Names{"lib16.dll"});
            EXPECT_EQ(Text(project->GetSourceFileName()), authoringNames ? "src.prj" : "(null)");
            EXPECT_EQ(project->GetOldPictures() != nullptr, version < 18);
            EXPECT_STREQ(project->GetFirstPage(), "First");
            EXPECT_EQ(Texts(project->GetStringFiles()), cas ? Names{} : Names{"strings.txt"});
            EXPECT_STREQ(project->GetDestDir(), authoringNames ? "dest" : "");
            EXPECT_STREQ(project->GetName(), "name");
            EXPECT_STREQ(project->GetScriptName(), authoringNames ? "file" : "");
            EXPECT_EQ(PageNames(*project), Names{"First"});
            EXPECT_EQ(project->GetCursors()->GetCount(), 1);
            EXPECT_EQ(project->GetBubbles()->GetCount(), 1);
            EXPECT_EQ(project->GetTextFields()->GetCount(), 1);
            EXPECT_EQ(project->GetLocStringListPtr()->count("hello"), 1u);
            EXPECT_EQ(project->GetCollectionListPtr()->size(), 1u);
        }
    }
}

// ---- One owner per object ------------------------------------------------------

int Cause(const std::function<void()>& load) {
    try {
        load();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

TEST(ProjectArchive, AListNeverOwnsAnObjectTwice) {
    const struct {
        const char* what;
        Extra extra;
    } cases[] = {
        {"a page listed twice", {[](ArchiveText& b, const Written& w) { b.Ref(w.page); }, {}}},
        {"a localised string listed twice", {{}, [](ArchiveText& b, const Written& w) { b.Ref(w.string); }}},
        {"a page among the localised strings", {{}, [](ArchiveText& b, const Written& w) { b.Ref(w.page); }}},
    };
    for (const auto& c : cases) {
        for (const bool cas : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (cas ? " CAS" : " CAR"));
            const std::string bytes = VersionArchive(20, cas, c.extra);
            EXPECT_EQ(Cause([&] { LoadProjects(bytes); }), CArchiveException::badIndex);
            ExpectArchiveStateReset();
        }
    }
}

TEST(ProjectArchive, ALocalisedStringIsOwnedByOneProjectOfTheArchive) {
    // The second project lists the first one's string again: refused, so
    // that the two projects do not both delete it.
    ArchiveText b;
    const Written first = WriteVersion(b, 20, false);
    WriteVersion(b, 20, false, {{}, [&](ArchiveText& t, const Written&) { t.Ref(first.string); }});
    EXPECT_EQ(Cause([&] { LoadProjects(b.str(), 2); }), CArchiveException::badIndex);
    ExpectArchiveStateReset();
}

TEST(ProjectArchive, TheListTakesOverALocalisedStringAHolderIntroduced) {
    // A page's script may name a localised string before the list does; the
    // archive then lists it by reference, and the project owns it.
    auto* held = new LocString("held");
    ArchiveText b(2);  // index 1: the string, entered as a holder would
    WriteVersion(b, 20, false, {{}, [](ArchiveText& t, const Written&) { t.Ref(1); }});
    auto project = std::move(LoadProjects(b.str(), 1, {held}).front());
    const auto entry = project->GetLocStringListPtr()->find("held");
    ASSERT_NE(entry, project->GetLocStringListPtr()->end());
    EXPECT_EQ(entry->second, held);
    project.reset();  // deletes the string (ASan reports a leak or a double delete)
}

// ---- Failures and the memory pool ----------------------------------------------

TEST(ProjectArchive, AnArchiveCutShortAnywhereLeavesNothingBehind) {
    // Every way out of a failed load deletes what was read, the string pool
    // and the project with its memory pool (LeakSanitizer checks the rest).
    for (const bool cas : {false, true}) {
        SCOPED_TRACE(cas ? "CAS" : "CAR");
        const std::string bytes = FullArchive(cas);
        for (std::size_t length = 0; length < bytes.size(); ++length) {
            SCOPED_TRACE(length);
            EXPECT_THROW(LoadProjects(bytes.substr(0, length)), CArchiveException);
            ExpectArchiveStateReset();
        }
    }
}

TEST(ProjectArchive, AProjectLivesInAPoolOfItsOwn) {
    Project* project = new Project;
    MemoryPool* pool = DObject::GetMemoryPool();
    ASSERT_NE(pool, nullptr);
    EXPECT_EQ(project->GetMemoryPool(), pool);
    EXPECT_EQ(DObject::GetBlockAlloc(), 1);
    EXPECT_TRUE(pool->Owns(project));
    // What is read while the pool is selected comes from it.
    auto* name = new CObString("pooled");
    EXPECT_TRUE(pool->Owns(name));
    project->AddStringFile("x");
    delete name;
    DObject::UseMemoryPool(nullptr);

    // Objects made on the heap and handed to the project go back to the heap.
    project->AddPage(new DynaPage("heap"));
    delete project;
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
}

}  // namespace
