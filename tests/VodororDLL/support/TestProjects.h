#pragma once
// Projects for the engine's tests.  A project is made as the loader makes
// one (its own memory pool, selected by EObject::operator new, then no pool
// selected again) and deleted with its pool.  ProjectTestAccess sets the
// archive form that saving (a CAS project with its string pool) would set.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "fixtures/runtime/PageRunStandIn.h"
#include "tests/support/ArchiveBytes.h"

struct ProjectTestAccess {
    static void SetCAS(Project& project, int cas, StringPool* pool) {
        project.m_bCAS = static_cast<short>(cas);
        project.m_pStringPool = pool;
    }
    // The slot of the project's main page, whose screen the project draws.
    static Page** MainPageSlot(Project& project) { return &project.m_pMainPage; }
    // The recorded size of the shared sprite-data buffer.
    static unsigned long DatBufSize(const Project& project) { return project.m_nDatBufSize; }
#ifndef VODOROR_PLAYER
    // The step of saving after the reload: lock, CAS archive, clean-up.
    static void SaveReloaded(Project* reloaded, const char* casPath) { Project::SaveReloaded(reloaded, casPath); }
#endif
};

namespace testing_projects {

struct DeleteProject {
    void operator()(Project* project) const { delete project; }
};
using ProjectPtr = std::unique_ptr<Project, DeleteProject>;

// A new empty project, with no memory pool selected afterwards.
inline ProjectPtr MakeProject() {
    ProjectPtr project(new Project);
    DObject::UseMemoryPool(nullptr);
    return project;
}

// Makes the project the current one, in the CAS form with the pool (null:
// the CAR form), for its lifetime; then neither again.
class ScopedCurrentProject {
public:
    ScopedCurrentProject(Project& project, StringPool* pool) : project_(project) {
        ProjectTestAccess::SetCAS(project, pool != nullptr, pool);
        Project::SetCurrentProject(&project);
    }
    ~ScopedCurrentProject() {
        ProjectTestAccess::SetCAS(project_, 0, nullptr);
        Project::SetCurrentProject(nullptr);
    }
    ScopedCurrentProject(const ScopedCurrentProject&) = delete;
    ScopedCurrentProject& operator=(const ScopedCurrentProject&) = delete;

private:
    Project& project_;
};

// The compact (CAS) form: `write` runs with a test project current whose
// strings go through a fresh pool, then `check` gets those bytes with the
// project current again, reading through a pool of its own.  Answers the
// bytes.
template <typename Write, typename Check>
std::string CompactRoundTrip(Write write, Check check) {
    auto project = MakeProject();
    std::string bytes;
    {
        StringPool pool(1);
        ScopedCurrentProject current(*project, &pool);
        bytes = write();
    }
    StringPool pool(0);
    ScopedCurrentProject current(*project, &pool);
    check(bytes);
    return bytes;
}

// Reads `count` projects as the loader does (each into its own pool, no
// pool selected afterwards), the objects `mapped` known to the archive
// first, and checks that nothing is left unread.
inline std::vector<ProjectPtr> LoadProjects(const std::string& bytes, int count = 1,
                                            const std::vector<CObject*>& mapped = {}) {
    SerialInit::ResetVersion();
    testsupport::Loading in(bytes);
    for (CObject* object : mapped) in.ar().MapObject(object);
    std::vector<ProjectPtr> projects;
    for (int i = 0; i < count; ++i) {
        Project* project = nullptr;
        try {
            in.ar() >> project;
        } catch (...) {
            DObject::SetMemSaved(0);
            throw;
        }
        DObject::UseMemoryPool(nullptr);
        projects.emplace_back(project);
    }
    DObject::SetMemSaved(0);
    BYTE more = 0;
    EXPECT_THROW(in.ar() >> more, CArchiveException) << "bytes left after the projects";
    return projects;
}

// The texts of a list of name strings; none for a null list.
inline std::vector<std::string> Texts(const CObList* names) {
    std::vector<std::string> texts;
    if (names == nullptr) return texts;
    for (POSITION pos = names->GetHeadPosition(); pos != nullptr;) {
        texts.emplace_back(static_cast<const char*>(*static_cast<const CObString*>(names->GetNext(pos))));
    }
    return texts;
}

// Runs the project from a main page "Main" whose one turn does `body` and
// ends the page; the result of Run.
inline int RunOneTurn(Project& project, const std::function<void(doubles::ScriptedPage&)>& body) {
    doubles::PageRunServices services;
    services.pages["Main"] = [&body](doubles::ScriptedPage& page, int) {
        body(page);
        page.End();
        return 0;
    };
    doubles::ScopedPageRuns runs(std::move(services));
    doubles::PreparePages(project);
    return project.Run(nullptr, "Main", nullptr);
}

}  // namespace testing_projects
