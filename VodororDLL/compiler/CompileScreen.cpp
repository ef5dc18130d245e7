/*
 * Gathers the base objects of one screen and turns them into its archive, or only takes the data
 * length from an archive that exists. Both ways find the archive through ArchivePath, so the file
 * name must be set first, and both end by handing the length to the project, if there is one.
 */
#include "VodororDLL/compiler/CompileScreen.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/compiler/BetaAnim.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/baseobjects/PictureCompilers.h"
#include "VodororDLL/runtime/project/Project.h"

CompileScreen::CompileScreen() = default;

CompileScreen::~CompileScreen() = default;

void CompileScreen::SetName(CString name) { m_Name = name; }

void CompileScreen::SetFileName(CString name) { m_FileName = name; }

void CompileScreen::SetDynaPage(DynaPage* page) { m_pDynaPage = page; }

int CompileScreen::AddBaseObject(BaseObject* object) {
    // Only the pointer is kept, so the object must stay alive until Compile has used it.
    m_BaseObjects.AddTail(object);
    return 1;
}

// "out" with the file name "a.wya" gives "out\a.wya"; a null or empty path gives just "a.wya".
CString CompileScreen::ArchivePath(const char* path) const {
    CString archive = path != nullptr ? path : "";
    // No folder: the current one (a lone backslash would be the root).
    if (!archive.IsEmpty() && archive[archive.GetLength() - 1] != '\\') archive += '\\';
    archive += m_FileName;
    return archive;
}

void CompileScreen::Compile(CProgressDlg* dialog, const char* path, Project* project) {
    QVDebugMonitor("VodororDLL_Info", "Compiling %s", static_cast<const char*>(m_Name));
    if (dialog != nullptr) {
        CString caption;
        caption.Format("Compilation Progress, Compiling Screen %s", static_cast<const char*>(m_Name));
        dialog->SetWindowTextA(caption);
    }
    AlphaAnim anim(dialog);
    // GetNext answers the current object and moves pos on. Every object has to be in the animation
    // before CompressCompile runs.
    for (POSITION pos = m_BaseObjects.GetHeadPosition(); pos != nullptr;) {
        m_BaseObjects.GetNext(pos)->Add2AlphaAnim(&anim);
    }
    const DWORD length = anim.CompressCompile(ArchivePath(path), this);
    if (project != nullptr) project->SetADatLen(length);
}

void CompileScreen::QuickCompile(CProgressDlg* dialog, const char* path, Project* project) {
    if (dialog != nullptr) {
        dialog->StepIt();
        CString status;
        status.Format("Checking %s", static_cast<const char*>(m_FileName));
        dialog->SetStatus(status);
    }
    // No base objects are added here: the length comes from the archive alone.
    BetaAnim anim(dialog);
    const DWORD length = anim.QuickCompile2(ArchivePath(path));
    if (project != nullptr) project->SetADatLen(length);
}
