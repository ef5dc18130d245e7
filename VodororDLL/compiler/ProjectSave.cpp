// Saving a compiled project: the CAR archive, then the CAS archive the
// player loads, written from the CAR archive reloaded and prepared for the
// compact form.
#include <cctype>
#include <cstring>
#include <utility>

#include "Platform/mfc/Archive.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/DObject.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/compiler/CompileOutputs.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/scripts/pages/DynaLib.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// True when the text ends in the suffix, compared without regard to case.
bool EndsWithNoCase(const CString& text, const char* suffix) {
    const size_t length = std::strlen(suffix);
    if (static_cast<size_t>(text.GetLength()) < length) return false;
    const char* end = static_cast<const char*>(text) + text.GetLength() - length;
    for (size_t i = 0; i < length; ++i) {
        if (std::tolower(static_cast<unsigned char>(end[i])) != std::tolower(static_cast<unsigned char>(suffix[i])))
            return false;
    }
    return true;
}

// Writes the project as one archive object into a new file (during a
// compile under the file's temporary name).
void WriteArchive(const char* path, Project* project) {
    CFile file(CompileOutputs::WriteName(path), CFile::modeCreate | CFile::modeWrite);
    SerialInit::ResetVersion();
    CArchive ar(&file, CArchive::store, 4096);
    ar.WriteObject(project);
    ar.Close();
    file.Close();
}

// Puts back on every exit of the CAS step what it changed: the reloaded
// project is deleted, the current project and the memory-saved flag are
// restored, and the project lock is released when this step took it.
class CasStepExit {
public:
    CasStepExit(Project* reloaded, Project* current, int memSaved)
        : reloaded_(reloaded), current_(current), memSaved_(memSaved) {}
    ~CasStepExit() {
        delete reloaded_;
        Project::SetCurrentProject(current_);
        DObject::SetMemSaved(memSaved_);
        if (locked_) Project::UnlockProject();
    }
    CasStepExit(const CasStepExit&) = delete;
    CasStepExit& operator=(const CasStepExit&) = delete;
    void Locked() { locked_ = true; }

private:
    Project* reloaded_;
    Project* current_;
    int memSaved_;
    bool locked_ = false;
};

// Keeps page-class libraries from loading while it lives, and restores the
// setting afterwards.
class ReloadWithoutLibraries {
public:
    ReloadWithoutLibraries() : before_(DynaLib::GetDoNotLoad()) { DynaLib::SetDoNotLoad(true); }
    ~ReloadWithoutLibraries() { DynaLib::SetDoNotLoad(before_); }
    ReloadWithoutLibraries(const ReloadWithoutLibraries&) = delete;
    ReloadWithoutLibraries& operator=(const ReloadWithoutLibraries&) = delete;

private:
    bool before_;
};

}  // namespace

void Project::Save(const char* path) {
    CString target = path;
    if (target.IsEmpty()) {
        target = static_cast<const char*>(m_DestDir);
        target += static_cast<const char*>(m_FileName);
    }
    WriteArchive(target, this);
    if (EndsWithNoCase(target, ".boc")) return;

    // The archive just written, under the name it has until the compile
    // puts it in place.  Its page-class libraries are not loaded again: this
    // project has them from beside the project file, and the archive's
    // folder (the destination) need not hold them.
    Project* reloaded = nullptr;
    {
        const ReloadWithoutLibraries noLibraries;
        reloaded = VodororLoad(GetName(), CompileOutputs::ReadName(target), 0);
    }
    if (reloaded == nullptr) {
        VuzMessageBox("Project::Save() - VodororLoad() failed");
        AfxThrowUserException();
    }
    CString casPath = target;
    if (EndsWithNoCase(casPath, ".car")) {
        casPath.SetAt(casPath.GetLength() - 1, 's');
    } else {
        casPath += ".cas";
    }
    SaveReloaded(reloaded, casPath);
}

void Project::SaveReloaded(Project* reloaded, const char* casPath) {
    CasStepExit exit(reloaded, sm_pProject, DObject::MemSaved());
    if (!LockProject()) {
        VuzMessageBox("Project::Save() - LockProject() failed");
        VuzThrowLockException();
    }
    exit.Locked();
    SetCurrentProject(reloaded);
    reloaded->SaveMemory();
    DObject::SetMemSaved(1);
    WriteArchive(casPath, reloaded);
    DObject::SetMemSaved(0);
}

void Project::SaveMemory() {
    DObject::SetBlockAlloc(1);
    // Made for writing, as the compact form names go through one.
    m_pStringPool = new StringPool(1);
    m_bCAS = 1;
    try {
        for (BaseObject* object : m_BaseObjects) object->SaveMemory();
        for (POSITION at = m_Pages.GetHeadPosition(); at != nullptr;) {
            static_cast<DynaPage*>(m_Pages.GetNext(at))->SaveMemory();
        }
    } catch (...) {
        DObject::Kill(std::exchange(m_pStringPool, nullptr));
        DObject::SetBlockAlloc(0);
        throw;
    }
    DObject::Kill(std::exchange(m_pStringPool, nullptr));
    DObject::SetBlockAlloc(0);
}
