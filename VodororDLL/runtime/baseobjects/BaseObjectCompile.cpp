// The base object's compile entry points of the authoring build: its
// picture archive and its sequence script.
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/CompileMessages.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/compiler/ReferenceCheck.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

constexpr const char* kBaseObjectCompileChannel = "VodororDLL_Baseobject";

// The directory, a backslash unless it ends in one, and the file name; no
// directory: the current folder (a lone backslash would be the root).
CString ArchivePath(const char* directory, const char* fileName) {
    CString path = directory != nullptr ? directory : "";
    if (!path.IsEmpty() && path[path.GetLength() - 1] != '\\') path += '\\';
    path += fileName;
    return path;
}

}  // namespace

void BaseObject::Compile16M(CProgressDlg* progress, const char* directory, Project*) {
    const char* name = GetName() != nullptr ? GetName() : "";
    QVDebugMonitor(kBaseObjectCompileChannel, "Compiling %s", name);
    if (progress != nullptr) {
        CString title;
        title.Format("Compilation Progress, Compiling BaseObject %s", name);
        progress->SetWindowTextA(title);
    }
    GammaAnim anim(progress);
    Add2GammaAnim(&anim);
    m_dwDatSize = anim.CompressCompile(ArchivePath(directory, GetFileName()));
}

void BaseObject::QuickCompile(CProgressDlg* progress, const char* directory, Project*) {
    if (progress != nullptr) {
        progress->StepIt();
        CString status;
        status.Format("Checking %s", GetFileName());
        progress->SetStatus(status);
    }
    BetaAnim anim(progress);
    m_dwDatSize = anim.QuickCompile3(ArchivePath(directory, GetFileName()));
}

Parse::PARSEERROR BaseObject::CompileScript(bool dialogMode) {
    Parse::PARSEERROR result{};
    if (m_ScriptName.IsEmpty()) return result;
    const CString script = m_ScriptName;
    CString path;
    // Without a project there are no search paths: the script is not found.
    if (m_pProject == nullptr || m_pProject->SearchFile(script, path) != 0) {
        QVDebugMonitor(kBaseObjectCompileChannel, "Script %s nicht gefunden", static_cast<const char*>(script));
        // Where it was looked for, in the compile's language.
        const std::string report = compile_messages::ScriptNotFound(this, m_pProject, script);
        compiler_reports::CountError(report);
        compiler_reports::Show(report, dialogMode);
        AfxThrowUserException();
    }
    sequenzen parser;
    parser.m_bErrorBox = dialogMode ? 1 : 0;
    parser.SetInfile(path, nullptr);
    parser.SetBaseObject(this);
    if (parser.yyparse() != 0) {
        result = parser.GetLastError();
        QVDebugMonitor(kBaseObjectCompileChannel, "Parse-Fehler in Script %s", static_cast<const char*>(script));
        // The parser has reported the error.  The sequences and paths the
        // script would have defined after it are not reported as unknown.
        ReferenceCheck* check = ReferenceCheck::Current();
        if (check != nullptr) check->DefinitionsLost(ReferenceCheck::Kind::kSequence);
    }
    return result;
}
