#pragma once
// Compiles of project and base-object files for the compiler's tests: the
// sources and outputs in a temporary folder, the compile through the
// exported entry, what it printed, the message boxes it showed, and what it
// asked the project to compile and save (the project's compile and save are
// recording stand-ins; a hook looks at the project while it compiles).
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/ui/RecordingMessageBoxes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/CompilerEntry.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "fixtures/runtime/ProjectAuthoringStandIn.h"
#include "tests/support/TempFolder.h"

namespace compile_tests {

struct CompileRun {
    int result = -1;                        // CompileAnimationEx
    std::string printed;                    // standard output
    std::vector<std::string> boxes;         // message-box texts
    std::vector<std::string> projectCalls;  // "Compile <path> console|dialog", "Save <path>"
};

class ProjectCompile : public testing::Test {
protected:
    ProjectCompile() {
        std::filesystem::create_directories(folder / "src");
        src = folder.SystemName("src") + "\\";
        out = folder.SystemName("out") + "\\";
        doubles::TakeProjectSaves();
    }
    ~ProjectCompile() override {
        doubles::SetProjectCompileHook(nullptr);
    }

    // Writes a file (path relative to the folder).
    void Write(const std::string& name, const std::string& text = "x") { testsupport::WriteFile(folder / name, text); }
    std::string Read(const std::string& name) const { return testsupport::ReadFile(folder / name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

    // Compiles the source file (relative to the folder) through the entry.
    CompileRun Compile(const std::string& name, bool dialog = false) {
        platform::RecordingMessageBoxes boxes;
        platform::ScopedMessageBoxBackend scoped(&boxes);
        CompileRun run;
        const bool failedBefore = HasFailure();
        testing::internal::CaptureStdout();
        run.result = CompileAnimationEx((folder / name).c_str(), dialog);
        run.printed = testing::internal::GetCapturedStdout();
        // Failures of a hook were reported into the captured output.
        if (!failedBefore && HasFailure()) std::cerr << run.printed;
        for (const auto& box : boxes.Shown()) run.boxes.push_back(box.text);
        run.projectCalls = doubles::TakeProjectSaves();
        return run;
    }

    // Looks at the project while it compiles; the compile answers 1.
    void WhileCompiling(std::function<void(Project&)> look) {
        doubles::SetProjectCompileHook([look](Project& project, CProgressDlg*) {
            look(project);
            return 1;
        });
    }

    // A compiled base-object project "<name>.boc" as the engine's archive
    // writer stores it: one base object of that name with one picture.
    void WriteBaseObjectArchive(const std::string& file, const char* name, const char* picture) {
        Project* project = new Project;
        DObject::UseMemoryPool(nullptr);
        auto* object = new BaseObject;
        const CObString text(name);
        object->SetName(&text);
        object->AddPicture(new ObjectPicture(project, picture, "p.bmp", nullptr));
        project->AddBaseObject(object);
        {
            CFile stored((folder / file).c_str(), CFile::modeCreate | CFile::modeWrite);
            SerialInit::ResetVersion();
            CArchive ar(&stored, CArchive::store);
            ar << project;
            ar.Close();
        }
        delete project;
    }

    testsupport::TempFolder folder;
    std::string src;  // the folders as the system names them, with a trailing backslash
    std::string out;
};

inline bool Contains(const std::vector<std::string>& texts, const std::string& text) {
    for (const auto& t : texts)
        if (t == text) return true;
    return false;
}

inline int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

}  // namespace compile_tests
