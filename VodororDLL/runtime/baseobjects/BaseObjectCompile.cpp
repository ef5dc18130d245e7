// The base object's compile entry points of the authoring build: its
// picture archive and its sequence script.
#include <cstdio>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/String.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/text/Cp1252.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/SequenceScriptParser.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

constexpr const char* kChannel = "VodororDLL_Baseobject";

// The directory, a backslash unless it ends in one, and the file name.
CString ArchivePath(const char* directory, const char* fileName) {
    CString path = directory != nullptr ? directory : "";
    if (path.IsEmpty() || path[path.GetLength() - 1] != '\\') path += '\\';
    path += fileName;
    return path;
}

}  // namespace

void BaseObject::Compile16M(CProgressDlg* progress, const char* directory, Project*) {
    const char* name = GetName() != nullptr ? GetName() : "";
    QVDebugMonitor(kChannel, "Compiling %s", name);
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
        CString text;
        text.Format("Script %s nicht gefunden", static_cast<const char*>(script));
        QVDebugMonitor(kChannel, "%s", static_cast<const char*>(text));
        VuzMessageBox(text);
        AfxThrowUserException();
    }
    sequenzen parser;
    parser.m_bErrorBox = dialogMode ? 1 : 0;
    parser.SetInfile(path, nullptr);
    parser.SetBaseObject(this);
    if (parser.yyparse() != 0) {
        result = parser.GetLastError();
        QVDebugMonitor(kChannel, "Parse-Fehler in Script %s", static_cast<const char*>(script));
        if (!dialogMode) {
            CString text;
            text.Format("Parse-Fehler in Script %s\n", static_cast<const char*>(script));
            // Standard output is the terminal: UTF-8 there.
            std::fputs(platform::Cp1252ToUtf8(static_cast<const char*>(text)).c_str(), stdout);
        }
    }
    return result;
}
