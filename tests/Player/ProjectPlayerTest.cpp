// The player build reads the compact project archive (and only that kind)
// and stores nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/testing/DebugMonitorCapture.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/LibraryReports.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testing_projects::ArchiveText;
using testing_projects::Texts;

// The one project of the archive.
testing_projects::ProjectPtr Load(const std::string& bytes) {
    // The list that LoadProjects yields owns the project, so the pointer is moved out of its first
    // element before the list goes. An archive with no project would leave front() without an
    // element.
    return std::move(testing_projects::LoadProjects(bytes).front());
}

// A compact project archive of the version, as the authoring build of that
// version wrote it, with one element in each list.
std::string CompactArchive(int version, bool cas = true) {
    // The calls append fields in the order the reader takes them, so a call moved or left out
    // shifts the rest. The version conditions decide which fields exist: version 16 has the
    // source, picture, destination and file slots and no pair list, while version 20 has the pair
    // list and none of those four.
    ArchiveText b;
    b.Project(version, cas);
    if (version >= 20) b.NameList({"pair-p"});
    b.NameList({"lib16.dll"});
    b.BubbleList("bubble", cas);
    if (version < 19) b.Name("src.prj");
    if (version < 18) b.Null();  // the pictures of old archives
    b.Pooled("First");
    b.Null();
    b.NameList({"play.dll"});
    b.CursorList("cursor", cas);
    b.PageList("First", cas);
    b.Loc("hello", cas);
    b.Null();
    b.TextFieldList("field", cas);
    if (version < 19) b.String("dest");
    b.String("name");
    if (version < 19) b.String("file");
    b.Null();
    b.BaseObjectList("objects", cas);
    b.Null();
    return b.str();
}

TEST(ProjectPlayerBuild, ReadsCompactArchivesOfEveryVersionAndLoadsThePlayerLibraries) {
    for (const int version : {16, 17, 18, 19, 20}) {
        SCOPED_TRACE(version);
        // The capture has to stand before Load, because the libraries tried are read back from the
        // debug lines written during loading.
        platform::DebugMonitorCapture libraryLines;
        auto project = Load(CompactArchive(version));
        EXPECT_TRUE(project->IsCAS());
        EXPECT_STREQ(project->GetFirstPage(), "First");
        EXPECT_STREQ(project->GetName(), "name");
        EXPECT_EQ(testing_libraries::LibrariesTried(libraryLines), std::vector<std::string>{"play.dll"});
        EXPECT_EQ(project->GetLibraries()->GetCount(), 1);
        // Archives before version 20 carry no pair list, and the paired names then equal the
        // library names: version 19 gives "play.dll", version 20 gives "pair-p".
        EXPECT_EQ(Texts(project->GetPairedPlayerNames()),
                  std::vector<std::string>{version < 20 ? "play.dll" : "pair-p"});
        EXPECT_EQ(Texts(project->GetLibrary16Names()), std::vector<std::string>{"lib16.dll"});
        EXPECT_EQ(project->GetOldPictures() != nullptr, version < 18);
        ASSERT_EQ(project->GetPages()->GetCount(), 1);
        EXPECT_STREQ(static_cast<DynaPage*>(project->GetPages()->GetHead())->GetPageName(), "First");
        EXPECT_EQ(project->GetLocStringListPtr()->count("hello"), 1u);
        EXPECT_EQ(project->GetCollectionListPtr()->size(), 1u);
        // Destroying the project inside the loop lets the next line check that its memory pool is
        // no longer selected before another version loads.
        project.reset();
        EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
    }
}

TEST(ProjectPlayerBuild, RefusesTheAuthoringKindAndStoresNothing) {
    // The same version 20 layout is refused once cas is false. The throw must also undo what
    // loading had begun: a pool or current project left behind would affect later tests.
    EXPECT_THROW(Load(CompactArchive(20, false)), CNotSupportedException);
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
    EXPECT_EQ(Project::GetCurrentProject(), nullptr);

    auto project = testing_projects::MakeProject();
    SerialInit::ResetVersion();
    // Storing still writes the class record that the archive puts before an object, but no field
    // after it, so the sizes are equal.
    EXPECT_EQ(testsupport::Stored([&](CArchive& ar) { ar << project.get(); }).size(),
              testsupport::ClassRecord("Project").size());
}

}  // namespace
