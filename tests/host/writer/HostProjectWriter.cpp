// Writes the small project that the host test loads: a compact (CAS)
// project archive, which both engine libraries read, named "HostProject"
// with the first page "Main", a true-colour compiled page of 160 x 120 of
// the class "HostPage" (which the host test's stand-in library serves).
// Usage: ozmar_host_project_writer <file>.
#include <cstdio>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Sources/DObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

// The archive form that saving a compact project sets.
struct ProjectTestAccess {
    static void SetCAS(Project& project) {
        project.m_bCAS = 1;
        project.m_pStringPool = nullptr;
    }
};

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <file>\n", argv[0]);
        return 2;
    }
    Project* project = new Project;
    DObject::UseMemoryPool(nullptr);
    project->SetName("HostProject");
    project->SetFirstPage("Main");
    auto* main = new DynaPage("Main");
    main->SetClassName("HostPage");
    main->SetSize(160, 120);
    main->SetColorMode(DynaPage::kColorModeTrueColor);
    main->SetProject(project);
    project->AddPage(main);
    ProjectTestAccess::SetCAS(*project);
    try {
        CFile file(argv[1], CFile::modeCreate | CFile::modeWrite);
        SerialInit::ResetVersion();
        CArchive ar(&file, CArchive::store);
        ar << project;
        ar.Close();
    } catch (CException&) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        delete project;
        return 1;
    }
    DObject::SetMemSaved(0);
    delete project;
    return 0;
}
