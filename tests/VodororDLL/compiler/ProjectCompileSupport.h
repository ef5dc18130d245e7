#pragma once
// Compiles of project and base-object files for the compiler's tests: the
// sources and outputs in a temporary folder, the compile through the
// exported entry, what it printed, the message boxes it showed, and the
// archives it saved.  A look at the project while it compiles runs when the
// base-object selection dialog shows (a dialog-mode compile).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <list>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/File.h"
#include "Platform/ui/ListView.h"
#include "Platform/ui/ModalDialog.h"
#include "Platform/ui/MessageBox.h"
#include "Platform/testing/RecordingMessageBoxes.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/CompilerEntry.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ScreenSelect.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "tests/support/TempFolder.h"

namespace compile_tests {

// One showing of the compiler's selection dialog as a test answers it: the
// dialog, its mode, the progress dialog it belongs to and what it lists.
// Unless the answer ends the dialog, it is ended with "GO!".
struct Selection {
    HWND dialog = nullptr;
    int mode = CScreenSelect::kScreens;
    CProgressDlg* progress = nullptr;
    std::vector<std::string> listed;           // the list's item texts
    std::list<BaseObject*>* objects = nullptr;  // base-object mode: what the dialog was given

    bool Screens() const { return mode == CScreenSelect::kScreens; }
    void SelectAll() const { Press(CScreenSelect::IDC_SELALLSCREENS); }
    void Press(int id) const { platform::ui::PressDialogButton(dialog, id); }
    void Cancel() const { Press(IDCANCEL); }
};
using SelectionAnswer = std::function<void(const Selection&)>;

// The selection dialog's mode and base objects, read through the members it
// keeps.
struct SelectionPeek : CScreenSelect {
    static constexpr auto kObjects = &SelectionPeek::m_pObjects;
    static constexpr auto kMode = &SelectionPeek::m_nMode;
};

// The modal dialog hook that hands each selection dialog to the answer.
inline platform::ui::ModalDialogHook Answering(SelectionAnswer answer) {
    return [answer = std::move(answer)](HWND dialog) {
        auto* select = static_cast<CScreenSelect*>(CWnd::FromHandlePermanent(dialog));
        Selection shown;
        shown.dialog = dialog;
        if (select != nullptr) {
            shown.mode = select->*SelectionPeek::kMode;
            shown.objects = select->*SelectionPeek::kObjects;
            shown.progress = static_cast<CProgressDlg*>(select->m_pParentWnd);
        }
        HWND list = GetDlgItem(dialog, CScreenSelect::IDC_SCREENLIST);
        for (int i = 0; i < ListView_GetItemCount(list); ++i) {
            char text[256] = "";
            ListView_GetItemText(list, i, 0, text, sizeof text);
            shown.listed.emplace_back(text);
        }
        answer(shown);
        if (!platform::ui::IsDialogEnded(dialog, nullptr)) shown.Press(IDOK);
    };
}

struct CompileRun {
    int result = -1;                        // CompileAnimationEx
    std::string printed;                    // standard output
    std::vector<std::string> boxes;         // message-box texts
    std::vector<std::string> saved;         // archives (.car, .cas, .boc) written, by relative name
};

class ProjectCompile : public testing::Test {
protected:
    ProjectCompile() {
        std::filesystem::create_directories(folder / "src");
        src = folder.SystemName("src") + "\\";
        out = folder.SystemName("out") + "\\";
    }

    // Writes a file (path relative to the folder).
    void Write(const std::string& name, const std::string& text = "x") { testsupport::WriteFile(folder / name, text); }
    std::string Read(const std::string& name) const { return testsupport::ReadFile(folder / name); }
    bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }

    // Compiles the source file (relative to the folder) through the entry;
    // in dialog mode when asked or when a look at the project is set.
    CompileRun Compile(const std::string& name, bool dialog = false) {
        dialog = dialog || looking_;
        const auto before = Archives();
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
        for (const auto& [archive, time] : Archives()) {
            const auto old = before.find(archive);
            if (old == before.end() || old->second != time) run.saved.push_back(archive);
        }
        return run;
    }

    // The archives in the folder and its subfolders by relative name, with
    // their times of last change.
    std::map<std::string, std::filesystem::file_time_type> Archives() const {
        std::map<std::string, std::filesystem::file_time_type> found;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path())) {
            std::string extension = entry.path().extension().string();
            std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
            if (extension == ".car" || extension == ".cas" || extension == ".boc")
                found[std::filesystem::relative(entry.path(), folder.path()).string()] = entry.last_write_time();
        }
        return found;
    }

    // Looks at the project while it compiles: the next compiles run in
    // dialog mode, and the look runs when the base-object dialog shows,
    // which then answers "GO!" with nothing selected.  The project is found
    // through the pictures of its base objects (a project without pictures
    // is not looked at).
    void WhileCompiling(std::function<void(Project&)> look) {
        looking_ = true;
        AnswerSelections([look](const Selection& shown) {
            if (shown.Screens() || shown.objects == nullptr) return;  // the screen dialog: nothing chosen
            {
                Project* project = nullptr;
                for (BaseObject* object : *shown.objects) {
                    CObList* pictures = object->GetPictures();
                    if (project == nullptr && !pictures->IsEmpty())
                        project = static_cast<ObjectPicture*>(pictures->GetHead())->GetProject();
                }
                while (project != nullptr && project->GetMasterProject() != nullptr)
                    project = project->GetMasterProject();
                if (project != nullptr) look(*project);
            }
        });
    }

    // Answers the selection dialogs of the next compiles (until the test
    // ends or sets another answer).  Without an answer each dialog is
    // answered "GO!" with nothing selected.
    void AnswerSelections(SelectionAnswer answer) { answering_.emplace(Answering(std::move(answer))); }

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

    std::optional<platform::ui::ScopedModalDialogHook> answering_;
    bool looking_ = false;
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
