// Loads that must fail, and what they leave: project archives that fuzzing
// found (a project record inside a picture, inside a font's letter, a font
// that no list owns, an owner that refers to a font's letter as an object of
// another class, a new node as a node's father) and hand-made ones of the
// same kinds.  Each load throws an archive exception, leaves no pool
// selected, no project current and the project lock free, and frees what it
// made: AddressSanitizer stops a release to the wrong allocator and
// LeakSanitizer reports what is lost.
#include <gtest/gtest.h>

#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/DObject.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/VodororDLL/support/FailingProjectArchives.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

using testing_projects::ExpectNothingLeftSetUp;
using testing_projects::NestedProject;
using testing_projects::ArchiveExceptionCause;

TEST(FailedProjectLoad, TheFuzzedArchivesAreRefusedAndLeaveNothingBehind) {
    const struct {
        const char* file;
        int cause;
    } cases[] = {
        // A project inside a picture of a base object.
        {"car_badfree_nested_project.car", CArchiveException::badClass},
        // A project inside a letter of a font that a bubble line names.
        {"car_uaf_project_stringpool.car", CArchiveException::badClass},
        // A bubble line's font that no font list holds.
        {"car_leak_failed_project.car", CArchiveException::badIndex},
        // A picture's name, and an edit field's sequence, that refer to a
        // font's letter no base object has claimed yet.
        {"car_leak_owned_read_of_wrong_class.car", CArchiveException::badClass},
        {"cas_leak_owned_read_of_wrong_class.cas", CArchiveException::badClass},
        // A new node where a sequence node's father reference stands.
        {"car_leak_new_node_as_father.car", CArchiveException::badIndex},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::string path = std::string(OZMAR_FAILING_ARCHIVES) + "/" + c.file;
        Project* loaded = nullptr;
        EXPECT_EQ(ArchiveExceptionCause([&] { loaded = VodororLoad(nullptr, path.c_str(), 0); }), c.cause);
        EXPECT_EQ(loaded, nullptr);
        VodororUnload(loaded);
        ExpectNothingLeftSetUp();
    }
}

TEST(FailedProjectLoad, AProjectRecordInsideAnotherObjectIsRefused) {
    for (const NestedProject where : {NestedProject::kInOldPicture, NestedProject::kInBubbleFontLetter}) {
        SCOPED_TRACE(static_cast<int>(where));
        const std::string bytes = testing_projects::NestedProjectArchive(where);
        EXPECT_EQ(ArchiveExceptionCause([&] { testing_projects::LoadProjects(bytes); }), CArchiveException::badClass);
        ExpectNothingLeftSetUp();
    }
}

TEST(FailedProjectLoad, AHeapStringTheProjectTookOverGoesBackToTheHeap) {
    // Freed into the project's pool, the string would count the pool down
    // for an object it never gave: the pool would free its blocks, and the
    // project in them, while the project still cleans up.
    auto* held = new LocString("held");
    const std::string bytes = testing_projects::CutAfterHeldStringArchive();
    EXPECT_EQ(ArchiveExceptionCause([&] { testing_projects::LoadProjects(bytes, 1, {held}); }), CArchiveException::endOfFile);
    ExpectNothingLeftSetUp();
}

}  // namespace
