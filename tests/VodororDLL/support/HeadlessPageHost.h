#pragma once
// What a test of running pages sets up before its first page: the headless
// screen (1024 x 768) and a project in 16M colours, a host window for the
// pages, message boxes recorded instead of shown and message waits that
// never wait.  A fixture takes it as a base beside its test base; the page
// scripts it adds belong to the project.
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Platform/ui/Window.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace testing_pages {

class HeadlessPageHost {
protected:
    HeadlessPageHost() {
        platform::SetHeadlessScreenSize(1024, 768);
        project_->SetColorMode(Project::kColor16M);
    }

    // Adds the script of a page of the size in colour mode 2, of the page
    // class when one is named.
    DynaPage* AddPageScript(const char* name, short width, short height, const char* className = "") {
        auto* script = new DynaPage(name);
        script->SetSize(width, height);
        script->SetColorMode(static_cast<DynaPage::ColorMode>(2));
        script->SetClassName(className);
        script->SetProject(project_.get());
        project_->AddPage(script);
        return script;
    }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    RECT hostRect_{0, 0, 640, 480};
    AniWindow host_{nullptr, WS_POPUP, &hostRect_, nullptr, 0};
    platform::RecordingMessageBoxes boxes_;
    platform::ScopedMessageBoxBackend boxBackend_{&boxes_};
    platform::ScopedMessageWaitLimit noWaiting_{0};
    Page* slot_ = nullptr;
};

}  // namespace testing_pages
