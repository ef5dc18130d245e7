#pragma once
// Super pages for test page scripts: a project of their own holds them, and
// a script that takes one names it and looks it up in that project.
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace testing_scripts {

class SuperPages {
public:
    // A new page script of that name, owned here, which `page` takes as its
    // super page.
    DynaPage* For(DynaPage& page, const char* name) {
        auto* super = project_->GetPage(name);
        if (super == nullptr) {
            super = new DynaPage(name);
            super->SetProject(project_.get());
            project_->AddPage(super);
        }
        page.SetProject(project_.get());
        page.SetSuperPageName(name);
        return super;
    }

private:
    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
};

}  // namespace testing_scripts
