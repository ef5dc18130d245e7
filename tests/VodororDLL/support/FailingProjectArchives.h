#pragma once
// Compact (CAS) project archives whose load must fail, for the tests of both
// engine builds: a project record inside another object, and a localised
// string that a holder made on the heap and the project's list takes over,
// cut short right after that list.  The folder of the archives that fuzzing
// found is OZMAR_FAILING_ARCHIVES.
#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"

namespace testing_projects {

// Where a project record stands in NestedProjectArchive: inside the source
// file of an old archive's picture, or inside the source file of the first
// letter of a font that a bubble line names (a reference read).
enum class NestedProject { kInOldPicture, kInBubbleFontLetter };

// A picture of version 12 with no flags, size or name whose picture source
// file (version 2, "pic.bmp") holds a new project: the archive ends there.
inline void PictureWithNestedProject(ArchiveText& b) {
    b.Object("ObjectPicture");
    b.Version("ObjectPicture", 12).Word(0).Word(0).Word(0).Word(0).Word(0).PooledNull();
    b.Object("SourceFile");
    b.Version("SourceFile", 2).String("pic.bmp");
    b.Object("Project");
}

// A version-17 CAS project whose nested project record is the last thing in
// the archive: a reader that accepts it runs into the archive's end inside
// it.
inline std::string NestedProjectArchive(NestedProject where) {
    ArchiveText b;
    b.Project(17, true);
    b.Null();  // 16-bit libraries
    if (where == NestedProject::kInBubbleFontLetter) {
        b.Object("Bubble");
        b.Version("Bubble", 3).Pooled("tip").PooledNull().PooledNull().Dword(0);
        b.Object("BubbleLine");
        b.Version("BubbleLine", 2);
        b.Object("Font");
        b.Version("Font", 6).Word(24).Word(6).Word(1).Raw(testsupport::Bytes({0})).Word(0);
        PictureWithNestedProject(b);
        return b.str();
    }
    b.Null();  // bubbles
    b.Null();  // source file name
    PictureWithNestedProject(b);
    return b.str();
}

// A version-20 CAS project whose localised strings list the object at index
// 1 (a string the test maps into the archive first, as a page's script
// would have introduced it); the archive ends after that list.
inline std::string CutAfterHeldStringArchive() {
    ArchiveText b(2);
    b.Project(20, true);
    b.Null().Null().Null();  // player library pairs, 16-bit libraries, bubbles
    b.PooledNull().Null();   // first page, string files
    b.Null().Null().Null();  // player libraries, cursors, pages
    b.Ref(1).Null();         // localised strings
    return b.str();
}

// After a failed load: no pool selected, no project current, the project
// lock free.
inline void ExpectNothingLeftSetUp() {
    EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
    EXPECT_EQ(Project::GetCurrentProject(), nullptr);
    EXPECT_EQ(Project::LockProject(), 1) << "the project lock released";
    Project::UnlockProject();
}

// The cause of the archive exception that `load` throws; -1 for none.
template <typename Load>
int ArchiveExceptionCause(Load load) {
    try {
        load();
    } catch (const CArchiveException& e) {
        return e.m_cause;
    }
    return -1;
}

}  // namespace testing_projects
