// The player build's loads that must fail: the archives of the faults that
// fuzzing found (a project record inside a
// picture or a font's letter, a font that no list owns, an owner that refers
// to a font's letter as an object of another class) and a heap string
// handed to a load that fails.  Each throws, leaves no pool selected, no
// project current and the lock free, and frees what it made (the sanitizers
// check the releases and the leaks).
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

TEST(FailedProjectLoadPlayer, TheFuzzedArchivesAreRefusedAndLeaveNothingBehind) {
    const std::string folder = OZMAR_FAILING_ARCHIVES;
    // The compact ones: a bubble line's font that no font list holds, and an
    // edit field's sequence that refers to a font's letter no base object
    // has claimed yet.
    const struct {
        const char* file;
        int cause;
    } cases[] = {
        {"car_leak_failed_project.car", CArchiveException::badIndex},
        {"cas_leak_owned_read_of_wrong_class.cas", CArchiveException::badClass},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Project* loaded = nullptr;
        EXPECT_EQ(ArchiveExceptionCause([&] { loaded = VodororLoad(nullptr, (folder + "/" + c.file).c_str(), 0); }),
                  c.cause);
        EXPECT_EQ(loaded, nullptr);
        ExpectNothingLeftSetUp();
    }
    // The player reads no authoring archive.
    for (const char* file : {"car_badfree_nested_project.car", "car_uaf_project_stringpool.car",
                             "car_leak_owned_read_of_wrong_class.car"}) {
        SCOPED_TRACE(file);
        EXPECT_THROW(VodororLoad(nullptr, (folder + "/" + file).c_str(), 0), CNotSupportedException);
        ExpectNothingLeftSetUp();
    }
}

TEST(FailedProjectLoadPlayer, AProjectRecordInsideAnotherObjectIsRefused) {
    for (const NestedProject where : {NestedProject::kInOldPicture, NestedProject::kInBubbleFontLetter}) {
        SCOPED_TRACE(static_cast<int>(where));
        const std::string bytes = testing_projects::NestedProjectArchive(where);
        EXPECT_EQ(ArchiveExceptionCause([&] { testing_projects::LoadProjects(bytes); }), CArchiveException::badClass);
        ExpectNothingLeftSetUp();
    }
}

TEST(FailedProjectLoadPlayer, AHeapStringTheProjectTookOverGoesBackToTheHeap) {
    auto* held = new LocString("held");
    const std::string bytes = testing_projects::CutAfterHeldStringArchive();
    EXPECT_EQ(ArchiveExceptionCause([&] { testing_projects::LoadProjects(bytes, 1, {held}); }), CArchiveException::endOfFile);
    ExpectNothingLeftSetUp();
}

}  // namespace
