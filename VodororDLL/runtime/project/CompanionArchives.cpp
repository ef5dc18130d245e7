#include "VodororDLL/runtime/project/CompanionArchives.h"

#include <list>
#include <set>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/Io.h"
#include "Platform/mfc/File.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

namespace {

// The names a page's screen archive can have: one for a plain name, one per
// language or per choice of a page function; a name computed by a page
// function gives none.
std::set<std::string> ScreenArchiveNames(const SimpString* name) {
    std::set<std::string> names;
    if (name == nullptr) return names;
    switch (name->GetStringKind()) {
        case SimpString::kLoc: {
            const auto* translated = static_cast<const LocString*>(name);
            for (int i = 0; i < translated->GetNumberOfChoices(); ++i) {
                names.insert(static_cast<const char*>(translated->GetChoice(i)));
            }
            break;
        }
        case SimpString::kProcChoice: {
            const auto* choice = static_cast<const ProcChoiceString*>(name);
            for (int i = 0; i < choice->GetNumberOfChoices(); ++i) {
                names.insert(static_cast<const char*>(choice->GetChoice(i, nullptr)));
            }
            break;
        }
        case SimpString::kProc: break;
        default: names.insert(static_cast<const char*>(SimpString::Char(name, nullptr, nullptr))); break;
    }
    names.erase(std::string());
    return names;
}

// A name as the system shows it: '/' separators, the letter case on disk.
std::string CompanionShownName(const std::string& name) { return platform::SystemPath(platform::NativePath(name)); }

// The companion `name` along the project's search paths, checked.
CompanionProblem CheckCompanionAlongPaths(Project& project, const std::string& name) {
    CString found;
    if (project.SearchFile(name.c_str(), found) != 0) return MissingCompanion(&project, name.c_str());
    return CheckCompanionFile(found);
}

}  // namespace

CompanionProblem CheckCompanionFile(const char* path) {
    CompanionProblem problem;
    problem.file = CompanionShownName(path != nullptr ? path : "");
    if (GetFileAttributesA(problem.file.c_str()) == FILE_ATTRIBUTE_DIRECTORY) {
        problem.fault = CompanionProblem::kUnreadable;
        return problem;
    }
    CFile file;
    CFileException error;
    if (!file.Open(problem.file.c_str(), CFile::modeRead | CFile::shareDenyNone, &error)) {
        switch (error.m_cause) {
            case CFileException::fileNotFound:
            case CFileException::badPath: problem.fault = CompanionProblem::kMissing; break;
            case CFileException::accessDenied: problem.fault = CompanionProblem::kNoAccess; break;
            default: problem.fault = CompanionProblem::kUnreadable; break;
        }
        return problem;
    }
    try {
        if (file.GetLength() == 0) problem.fault = CompanionProblem::kEmpty;
    } catch (const CException&) {
        problem.fault = CompanionProblem::kUnreadable;
    }
    return problem;
}

CompanionProblem DiagnoseCompanionFailure(const char* path) {
    CompanionProblem problem = CheckCompanionFile(path);
    if (!problem) problem.fault = CompanionProblem::kDamaged;
    return problem;
}

CompanionProblem MissingCompanion(const Project* project, const char* name) {
    CompanionProblem problem;
    problem.fault = CompanionProblem::kMissing;
    const std::string folder = project != nullptr ? static_cast<const char*>(project->GetProjectFolder()) : "";
    problem.file = CompanionShownName(folder.empty() ? std::string(name) : folder + "/" + name);
    return problem;
}

// The base objects in list order, then the pages.  A name computed by a page
// function when the page runs is not known before and not checked.
CompanionProblem Project::FindCompanionProblem() {
    std::set<std::string> checked;
    const auto check = [&](const std::string& name) {
        if (!checked.insert(name).second) return CompanionProblem{};
        return CheckCompanionAlongPaths(*this, name);
    };
    // A base object without pictures has no picture archive.
    for (BaseObject* object : m_BaseObjects) {
        const char* file = object->GetFileName();
        if (*file == '\0' || object->GetPictures()->IsEmpty()) continue;
        if (CompanionProblem problem = check(std::string(file) + ".WYC")) return problem;
    }
    // A page that asks for true colour has no screen archive.
    for (POSITION pos = m_Pages.GetHeadPosition(); pos != nullptr;) {
        const auto* page = static_cast<const DynaPage*>(m_Pages.GetNext(pos));
        if (page->GetColorMode() == DynaPage::kColorModeTrueColor) continue;
        for (const std::string& name : ScreenArchiveNames(page->GetWYAFileName())) {
            if (CompanionProblem problem = check(name + ".WYA")) return problem;
        }
    }
    return {};
}
