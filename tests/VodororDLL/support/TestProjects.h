#pragma once
// Projects for the engine's tests.  A project is made as the loader makes
// one (its own memory pool, selected by EObject::operator new, then no pool
// selected again) and deleted with its pool.  ProjectTestAccess sets the
// archive form that saving (a CAS project with its string pool) would set.
#include <memory>

#include "Sources/DObject.h"
#include "VodororDLL/runtime/Project.h"
#include "VodororDLL/runtime/StringPool.h"

struct ProjectTestAccess {
    static void SetCAS(Project& project, int cas, StringPool* pool) {
        project.m_bCAS = static_cast<short>(cas);
        project.m_pStringPool = pool;
    }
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

}  // namespace testing_projects
