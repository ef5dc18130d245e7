// Saving a project: the CAR archive and the CAS archive beside it, their
// names, the project lock, and the CAS archive loading into the project the
// CAR archive holds.  Also the authoring cursors over the loaded projects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/Dib.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "tests/VodororDLL/compiler/ProjectCompileSupport.h"
#include "tests/VodororDLL/support/BmpFiles.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testing_projects::ProjectPtr;

// Fixture for saving and reloading in one directory. The helpers work on the inherited folder: a
// test saves or compiles into it, lists what was written with Files(), and loads an archive back
// with Load(), whose ProjectPtr owns the result. Clear() goes through Files(), so anything under
// src or out survives it.
class ProjectSave : public compile_tests::ProjectCompile {
protected:
    // The files in the folder (not in subfolders), sorted.
    std::vector<std::string> Files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
            if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
        // The directory iterator gives no fixed order; sorting lets the tests compare against
        // literal lists.
        std::sort(names.begin(), names.end());
        return names;
    }
    void Clear() {
        for (const std::string& name : Files()) std::filesystem::remove(folder / name);
    }
    ProjectPtr Load(const std::string& name) {
        return ProjectPtr(VodororLoad(nullptr, (folder / name).c_str(), 0));
    }
};

// The CAS name comes from the path given to Save. X.CAR becomes X.CAs: the last letter turns into
// a small s and the others keep their case. An extension of another kind gets .cas appended, as in
// Z.dat.cas, and a .BoC path writes no second archive.
TEST_F(ProjectSave, TheCasArchiveIsNamedAfterTheCarArchive) {
    const struct {
        const char* path;
        std::vector<std::string> written;
    } cases[] = {
        {"X.CAR", {"X.CAR", "X.CAs"}},
        {"w.car", {"w.car", "w.cas"}},
        {"Y.BoC", {"Y.BoC"}},
        {"Z.dat", {"Z.dat", "Z.dat.cas"}},
    };
    for (const auto& c : cases) {
        // Without this the listing would still hold the files of the previous row.
        Clear();
        auto project = testing_projects::MakeProject();
        // The project name differs from the paths on purpose: it must not show up in the file
        // names.
        project->SetName("named");
        project->Save((folder / c.path).c_str());
        EXPECT_EQ(Files(), c.written) << c.path;
    }

    // Without a path: the destination directory (no backslash added) and the
    // file name.
    Clear();
    auto project = testing_projects::MakeProject();
    // The directory has no trailing separator, so "out" and "p.car" join to outp.car, which lands
    // in the folder itself where Files() sees it.
    project->SetDestDir(folder.SystemName("out").c_str());
    project->SetFilename("p.car");
    project->Save(nullptr);
    EXPECT_EQ(Files(), (std::vector<std::string>{"outp.car", "outp.cas"}));
}

TEST_F(ProjectSave, AHeldLockStopsTheCasArchiveAndTheCarArchiveStays) {
    auto project = testing_projects::MakeProject();
    const std::string car = folder / "held.car";
    const std::string cas = folder / "held.cas";
    project->Save(car.c_str());
    // The first save wrote both archives. With this one gone, the later checks that it is absent
    // show that the failed saves did not write it.
    std::filesystem::remove(cas);

    platform::RecordingMessageBoxes boxes;
    platform::ScopedMessageBoxBackend scoped(&boxes);
    // The reload has to come before LockProject below, because VodororLoad takes the lock itself
    // and would fail on a held one.
    Project* reloaded = VodororLoad(nullptr, car.c_str(), 0);
    ASSERT_NE(reloaded, nullptr);
    auto current = testing_projects::MakeProject();
    // A known current project, distinct from the reloaded one, makes the restore after the failure
    // visible.
    Project::SetCurrentProject(current.get());
    DObject::SetMemSaved(0);
    ASSERT_EQ(Project::LockProject(), 1);
    // The step after the reload: the lock is held (the reloaded project is
    // deleted, which the leak check sees).
    EXPECT_THROW(ProjectTestAccess::SaveReloaded(reloaded, cas.c_str()), CLockException);
    ASSERT_EQ(boxes.Shown().size(), 1u);
    EXPECT_EQ(boxes.Shown()[0].text, "Project::Save() - LockProject() failed");
    EXPECT_EQ(Project::GetCurrentProject(), current.get()) << "the current project restored";
    EXPECT_EQ(DObject::MemSaved(), 0);
    EXPECT_FALSE(std::filesystem::exists(cas));
    // LockProject answers 1 when it takes the lock and 0 when it is already held. The 0 here shows
    // that the failed save did not release a lock it had not taken.
    EXPECT_EQ(Project::LockProject(), 0) << "the lock stays with its holder";

    // The whole save with the lock held: the reload already finds it held.
    EXPECT_THROW(project->Save(car.c_str()), CUserException);
    // Two more boxes join the first: one from the loader that could not lock, then one from the
    // save that got no project back.
    ASSERT_EQ(boxes.Shown().size(), 3u);
    EXPECT_EQ(boxes.Shown()[1].text, "VodororLoad() - LockProject failed");
    EXPECT_EQ(boxes.Shown()[2].text, "Project::Save() - VodororLoad() failed");
    EXPECT_TRUE(std::filesystem::exists(car));
    EXPECT_FALSE(std::filesystem::exists(cas));
    Project::UnlockProject();
    // The current project is static state, so it is cleared before the local project it points to
    // is destroyed.
    Project::SetCurrentProject(nullptr);
}

TEST_F(ProjectSave, TheCasArchiveLoadsIntoTheProjectOfTheCarArchive) {
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> dot(DibCreate(24, 2, 2));
    std::memset(dib::Pixels(dot.get()), 0x40, dib::ImageSize(dot.get()));
    testing_bmp::WriteBmp(folder / "src/a.bmp", dot.get());
    testing_bmp::WriteBmp(folder / "src/b.bmp", dot.get());
    Write("src/one.pag", "PAGE('one') = IGNOREKEYBOARD");
    Write("src/two.pag", "PAGE('two') = FILENAME('two'), BASEOBJECT('hero')");
    Write("src/texts.str", "HELLO = ENGLISH('Hello'), GERMAN('Hallo'); ENDOFFILE");
    Write("p.car", "PROJECT('demo') = FILENAME('demo.car'), DESTDIR('" + out + "'), PATH('" + src +
                       "'), PAGE('one.pag'), PAGE('two.pag'), STRINGS('texts.str'), FIRSTPAGE('one')\n"
                       "BASEOBJECT('hero') = FILENAME('hero'), {'a', 'a.bmp'}, {'b', 'b.bmp'}\n");
    const compile_tests::CompileRun run = Compile("p.car");
    ASSERT_EQ(run.result, 0) << run.printed;

    ProjectPtr car = Load("out/demo.car");
    ProjectPtr cas = Load("out/demo.cas");
    ASSERT_TRUE(car && cas);
    EXPECT_EQ(car->IsCAS(), 0);
    EXPECT_EQ(cas->IsCAS(), 1);
    // Both archives must answer alike; apart from IsCAS the same expectations hold for either.
    for (Project* project : {car.get(), cas.get()}) {
        SCOPED_TRACE(project == car.get() ? "CAR" : "CAS");
        EXPECT_STREQ(project->GetName(), "demo");
        EXPECT_STREQ(project->GetFirstPage(), "one");
        // The cursors: a null after the last page, then the first again.
        EXPECT_STREQ(project->GetNextPage(), "one");
        // The project keeps the cursor between calls, so the order of these calls matters: one,
        // two, null, one. An extra call in between would shift the answers after it.
        EXPECT_STREQ(project->GetNextPage(), "two");
        EXPECT_EQ(project->GetNextPage(), nullptr);
        EXPECT_STREQ(project->GetNextPage(), "one");
        EXPECT_STREQ(project->GetNextBaseObject(), "hero");
        EXPECT_EQ(project->GetNextBaseObject(), nullptr);
        BaseObject* hero = project->GetNextBaseObjectPointer();
        ASSERT_NE(hero, nullptr);
        EXPECT_STREQ(hero->GetName(), "hero");
        EXPECT_STREQ(project->GetNextPicture(hero), "a");
        EXPECT_STREQ(project->GetNextPicture(hero), "b");
        EXPECT_EQ(project->GetNextPicture(hero), nullptr);
        // The picture cursor wraps in the same way: a, b, null, then a again.
        EXPECT_STREQ(project->GetNextPicture(hero), "a");
        LocString* hello = project->GetLocString("HELLO");
        ASSERT_NE(hello, nullptr);
        EXPECT_STREQ(hello->GetEnglish(), "Hello");
        EXPECT_STREQ(hello->GetGerman(), "Hallo");
    }

    // Written again in its own form, the CAS-loaded project gives the same
    // bytes: nothing was lost or added on the way.
    const std::string written = testsupport::Stored([&](CArchive& ar) {
        SerialInit::ResetVersion();
        ar.WriteObject(cas.get());
    });
    DObject::SetMemSaved(0);
    EXPECT_EQ(written, Read("out/demo.cas"));
}

TEST_F(ProjectSave, AnArchiveCutAnywhereFailsToLoadAndLeavesNothingBehind) {
    std::unique_ptr<BITMAPINFOHEADER, dib::Deleter> dot(DibCreate(24, 2, 2));
    std::memset(dib::Pixels(dot.get()), 0x40, dib::ImageSize(dot.get()));
    testing_bmp::WriteBmp(folder / "src/a.bmp", dot.get());
    Write("src/one.pag", "PAGE('one') = FILENAME('one'), BASEOBJECT('hero')");
    Write("src/texts.str", "HELLO = ENGLISH('Hello'), GERMAN('Hallo'); ENDOFFILE");
    Write("p.car", "PROJECT('demo') = FILENAME('demo.car'), DESTDIR('" + out + "'), PATH('" + src +
                       "'), PAGE('one.pag'), STRINGS('texts.str'), FIRSTPAGE('one')\n"
                       "BASEOBJECT('hero') = FILENAME('hero'), {'a', 'a.bmp'}\n");
    ASSERT_EQ(Compile("p.car").result, 0);
    for (const char* name : {"out/demo.car", "out/demo.cas"}) {
        const std::string whole = Read(name);
        // Samples the cut positions of a large archive: 970 bytes give a step of 10 and 97 cuts,
        // from 0 to 960. Below 194 bytes the step is 1 and every shorter length is tried; the
        // minimum of 1 keeps the loop moving.
        const size_t step = std::max<size_t>(1, whole.size() / 97);
        for (size_t size = 0; size < whole.size(); size += step) {
            SCOPED_TRACE(std::string(name) + " cut at " + std::to_string(size));
            Write("cut.car", whole.substr(0, size));
            // Declared outside the try block so that it is still null after a throw. The unload
            // and the checks below then run for either outcome.
            Project* loaded = nullptr;
            try {
                loaded = VodororLoad(nullptr, (folder / "cut.car").c_str(), 0);
            } catch (const CException&) {
                // A damaged archive throws; it must leave nothing behind.
            }
            VodororUnload(loaded);
            EXPECT_EQ(DObject::GetMemoryPool(), nullptr);
            ASSERT_EQ(Project::LockProject(), 1) << "the lock released";
            // Released at once, or the load of the next cut would find the lock held.
            Project::UnlockProject();
        }
    }
    DObject::SetMemSaved(0);
}

TEST_F(ProjectSave, TheNodeCursorOfAFrameControlWithoutANodeAnswersNull) {
    auto project = testing_projects::MakeProject();
    FrameCtrl empty(CObString("idle"));
    EXPECT_EQ(project->GetNextNode(&empty), nullptr);
    // The second call shows that the null is no end marker before a restart, as it is with the
    // page cursor: without a node there is nothing to start again from.
    EXPECT_EQ(project->GetNextNode(&empty), nullptr);
    EXPECT_EQ(project->GetNextNode(nullptr), nullptr);
}

}  // namespace
