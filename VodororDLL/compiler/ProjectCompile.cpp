// The project's compile steps: the geometry cache, the string tables and the
// pages; in dialog mode the screens and base objects the user chooses for a
// full compile, the others checked quickly; last the geometry cache written
// anew.  In console mode every own base object is compiled fully and no
// screen archive is built or checked.
#include <string>
#include <utility>

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/CObString.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/EngineChannels.h"
#include "VodororDLL/compiler/CompileMessages.h"
#include "VodororDLL/compiler/CompileScreen.h"
#include "VodororDLL/compiler/PageScriptParsers.h"
#include "VodororDLL/compiler/ScreenSelect.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/compiler/ReferenceCheck.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// The stem of the geometry cache: the directory, a backslash when it does
// not end in one, and the file name without the extension after its last
// ".".  An empty directory stays empty (the current folder, as the archive
// and the dependency fragment use it).
CString CacheStem(const CString& directory, const char* fileName) {
    CString stem = directory;
    if (!stem.IsEmpty() && stem[stem.GetLength() - 1] != '\\') stem += '\\';
    std::string name = fileName != nullptr ? fileName : "";
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    stem += name.c_str();
    return stem;
}

// A report about a string table: the old text to the debug channel, the
// report in the compile's language in a message box and CUserException in
// dialog mode, a printed line in console mode.
void StringFileReport(const char* format, const char* file, const std::string& text, bool dialogMode) {
    QVDebugMonitor(kEngineErrorChannel, "%s", compiler_reports::Format(format, file).c_str());
    compiler_reports::Stop(text, dialogMode);
}

void SetTitle(CProgressDlg* dialog, const char* title) {
    if (dialog != nullptr) dialog->SetWindowTextA(title);
}

void StartRange(CProgressDlg* dialog, const char* title, int count) {
    if (dialog == nullptr) return;
    dialog->SetWindowTextA(title);
    dialog->SetRange(0, count);
    dialog->SetPos(0);
}

// Kills every screen of the list on every exit of the compile.
class KillScreens {
public:
    explicit KillScreens(CList<CompileScreen*, CompileScreen*>& screens) : screens_(screens) {}
    ~KillScreens() {
        while (!screens_.IsEmpty()) screens_.RemoveHead()->Kill();
    }
    KillScreens(const KillScreens&) = delete;
    KillScreens& operator=(const KillScreens&) = delete;

private:
    CList<CompileScreen*, CompileScreen*>& screens_;
};

}  // namespace

bool Project::IsBaseObjectOfSlave(BaseObject* object) const {
    for (const Project* slave : m_Slaves) {
        if (!slave->m_BaseObjects.empty() && slave->m_BaseObjects.front() == object) return true;
    }
    return false;
}

int Project::Compile(CProgressDlg* dialog, const char* path) {
    if (path != nullptr) SetDestDir(path);
    const CString destDir = GetDestDir() != nullptr ? GetDestDir() : "";

    CompileScreenList allScreens;
    const KillScreens killScreens(allScreens);
    CompileScreenList chosenScreens;
    CompileScreenList quickScreens;
    BaseObjectList chosenObjects;
    BaseObjectList quickObjects;

    const unsigned errorsBefore = compiler_reports::ErrorCount();
    CompilePart1(dialog, destDir);
    // Every script has been read: a name that does not resolve stops the
    // compile before any archive is written (ReferenceCheck.h), and so does
    // a script that did not parse (its error has been reported).
    ReferenceCheck* check = ReferenceCheck::Current();
    if (check != nullptr && check->Resolve(this, true, dialog != nullptr) > 0) return 0;
    if (check != nullptr && compiler_reports::ErrorCount() != errorsBefore) return 0;

    if (dialog != nullptr) {
        for (POSITION at = m_Pages.GetHeadPosition(); at != nullptr;) {
            static_cast<DynaPage*>(m_Pages.GetNext(at))->AddCSToList(allScreens);
        }
        {
            CScreenSelect select(&allScreens, &chosenScreens, &quickScreens, nullptr, nullptr, nullptr, 0, dialog);
            if (select.DoModal() != IDOK) return 0;
        }
        for (POSITION at = chosenScreens.GetHeadPosition(); at != nullptr;) {
            chosenScreens.GetNext(at)->Compile(dialog, destDir, this);
        }
        CScreenSelect select(nullptr, nullptr, nullptr, &m_BaseObjects, &chosenObjects, &quickObjects, 1, dialog);
        if (select.DoModal() != IDOK) return 0;
    } else {
        for (BaseObject* object : m_BaseObjects) {
            if (!IsBaseObjectOfSlave(object)) chosenObjects.AddTail(object);
        }
    }

    for (POSITION at = chosenObjects.GetHeadPosition(); at != nullptr;) {
        chosenObjects.GetNext(at)->Compile16M(dialog, destDir, this);
    }

    CompilePart2(dialog, destDir, &quickScreens, &quickObjects);
    return 1;
}

void Project::CompilePart1(CProgressDlg* dialog, const char* destDir) {
    const bool dialogMode = dialog != nullptr;
    if (dialogMode && !m_BaseObjects.empty()) {
        // The cache gives the pictures of the own base objects the geometry
        // an earlier compile found; the BetaAnim sets the progress range.
        BetaAnim anim(dialog);
        for (BaseObject* object : m_BaseObjects) {
            if (!IsBaseObjectOfSlave(object)) object->Add2BetaAnim(&anim);
        }
        anim.QuickCompile(CacheStem(destDir, m_FileName));
    }

    if (m_pStringFiles != nullptr) {
        for (POSITION at = m_pStringFiles->GetHeadPosition(); at != nullptr;) {
            const char* file = *static_cast<CObString*>(m_pStringFiles->GetNext(at));
            CString found;
            if (SearchFile(file, found) != 0) {
                const std::string looked = compile_messages::LookedFor(this, file);
                StringFileReport("Project.cpp String File %s nicht gefunden", file,
                                 compile_messages::InGerman()
                                     ? compiler_reports::Format("Project.cpp String File %s nicht gefunden; %s", file,
                                                                looked.c_str())
                                     : compiler_reports::Format("String file %s not found; %s", file, looked.c_str()),
                                 dialogMode);
                continue;
            }
            strings parser;
            parser.m_bErrorBox = dialogMode ? 1 : 0;
            parser.SetInfile(found, nullptr);
            parser.SetProject(this);
            if (parser.yyparse() != 0) {
                // The parser has reported the error.  The pages are read all the
                // same, so that their own errors are told in this compile; the
                // keys the table would have defined after the error are not
                // reported as unknown (ReferenceCheck), and nothing is compiled.
                QVDebugMonitor(kEngineErrorChannel, "Project.cpp Parse-Fehler in String File %s", file);
                ReferenceCheck* check = ReferenceCheck::Current();
                if (check != nullptr) check->DefinitionsLost(ReferenceCheck::Kind::kStringKey);
            }
        }
    }

    for (POSITION at = m_Pages.GetHeadPosition(); at != nullptr;) {
        static_cast<DynaPage*>(m_Pages.GetNext(at))->Compile(dialogMode);
    }
}

void Project::CompilePart2(CProgressDlg* dialog, const char* destDir, CompileScreenList* quickScreens,
                           BaseObjectList* quickBaseObjects) {
    if (!quickScreens->IsEmpty()) {
        StartRange(dialog, "Gathering Screenfile information", static_cast<int>(quickScreens->GetCount()));
        for (POSITION at = quickScreens->GetHeadPosition(); at != nullptr;) {
            quickScreens->GetNext(at)->QuickCompile(dialog, destDir, this);
        }
    }
    if (!quickBaseObjects->IsEmpty()) {
        StartRange(dialog, "Gathering BaseObject information", static_cast<int>(quickBaseObjects->GetCount()));
        for (POSITION at = quickBaseObjects->GetHeadPosition(); at != nullptr;) {
            quickBaseObjects->GetNext(at)->QuickCompile(dialog, destDir, this);
        }
    }
    if (dialog != nullptr && !m_BaseObjects.empty()) {
        BetaAnim anim(dialog);
        for (BaseObject* object : m_BaseObjects) {
            if (!IsBaseObjectOfSlave(object)) object->Add2BetaAnim(&anim);
        }
        SetTitle(dialog, "Gathering remaining picture geometry information");
        anim.QuickCompile1(CacheStem(destDir, m_FileName));
    }
    SetTitle(dialog, "Compilation Progress");
}
