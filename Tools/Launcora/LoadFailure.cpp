/*
 * Turns a failed load or run into a message box in the user's language. For a failed load the file
 * is opened once more, and what that shows is combined with the exception, which arrives as an
 * exception_ptr and is rethrown so that its type picks the reason. Trouble with a companion file
 * names that file as well. Building a message is kept apart from showing it, and the wording comes
 * from the registered string resources.
 */
#include "Tools/Launcora/LoadFailure.h"

#include <new>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/ui/DialogTemplate.h"
#include "Platform/ui/MessageBox.h"

namespace {

// The archive as given, opened again for reading.
struct FileCheck {
    bool opened = false;
    // Stays false when the file did not open or its length could not be read.
    bool empty = false;
    LoadFailureString openFailure = kLoadFailedUnreadable;  // when it did not open
};

FileCheck CheckFile(const std::string& path) {
    FileCheck check;
    CFile file;
    CFileException error;
    // Open reports its cause through error; shareDenyNone lets other programs keep the file open
    // meanwhile.
    check.opened = file.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, &error) != FALSE;
    if (!check.opened) {
        if (error.m_cause == CFileException::fileNotFound || error.m_cause == CFileException::badPath) {
            check.openFailure = kLoadFailedNotFound;
        } else if (error.m_cause == CFileException::accessDenied) {
            check.openFailure = kLoadFailedNoAccess;
        }
        return check;
    }
    try {
        check.empty = file.GetLength() == 0;
    } catch (CException&) {
        // A length beyond 32 bits: not empty.
    }
    return check;
}

std::string LauncherString(UINT id) {
    // A text over 1023 characters is cut; an id that is not registered gives an empty string.
    char text[1024] = "";
    LoadStringA(nullptr, id, text, sizeof text);
    return text;
}

}  // namespace

LoadFailureString LoadFailureReason(const std::string& path, const std::exception_ptr& thrown) {
    const FileCheck file = CheckFile(path);
    // Tested before the exception, since an empty file could otherwise be reported as cut short or
    // as no project.
    if (file.empty) return kLoadFailedEmpty;
    if (!thrown) {
        // Null from the loader: found nowhere, or an archive without a project.
        return file.opened ? kLoadFailedNotProject : file.openFailure;
    }
    try {
        // The type behind an exception_ptr is found by throwing it again. Where the exception
        // carries a cause, that is asked too: an end of file means a truncated archive, whether
        // CArchiveException or CFileException reports it.
        std::rethrow_exception(thrown);
    } catch (CArchiveException& e) {
        return e.m_cause == CArchiveException::endOfFile ? kLoadFailedTruncated : kLoadFailedNotProject;
    } catch (CNotSupportedException&) {
        return kLoadFailedUnsupported;
    } catch (CFileException& e) {
        if (e.m_cause == CFileException::endOfFile) return kLoadFailedTruncated;
        return e.m_cause == CFileException::accessDenied ? kLoadFailedNoAccess : kLoadFailedUnreadable;
    } catch (CMemoryException&) {
        return kLoadFailedNoMemory;
    } catch (std::bad_alloc&) {
        return kLoadFailedNoMemory;
    } catch (...) {
        // The engine's own reports (CUserException) come from damaged data.
        return kLoadFailedNotProject;
    }
}

std::string LoadFailureMessage(const std::string& path, const std::exception_ptr& thrown) {
    return LauncherString(kLoadFailedHeadline) + "\n" + path + "\n" + LauncherString(LoadFailureReason(path, thrown));
}

void ReportLoadFailure(HWND owner, const std::string& caption, const std::string& path,
                       const std::exception_ptr& thrown) {
    MessageBoxA(owner, LoadFailureMessage(path, thrown).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}

std::string CompanionFailureMessage(LoadFailureString headline, const std::string& path,
                                    const CompanionProblem& problem) {
    // Stands for the faults that the switch does not list.
    LoadFailureString reason = kLoadFailedDamaged;
    switch (problem.fault) {
        case CompanionProblem::kMissing: reason = kLoadFailedNotFound; break;
        case CompanionProblem::kNoAccess: reason = kLoadFailedNoAccess; break;
        case CompanionProblem::kUnreadable: reason = kLoadFailedUnreadable; break;
        case CompanionProblem::kEmpty: reason = kLoadFailedEmpty; break;
        default: break;
    }
    // Five lines: headline, project path, the "needs" line, the companion file, and the reason,
    // which speaks of the companion file and not of the project.
    return LauncherString(headline) + "\n" + path + "\n" + LauncherString(kLoadFailedNeededFile) + "\n" + problem.file +
           "\n" + LauncherString(reason);
}

void ReportCompanionFailure(HWND owner, const std::string& caption, const std::string& path,
                            const CompanionProblem& problem) {
    MessageBoxA(owner, CompanionFailureMessage(kLoadFailedHeadline, path, problem).c_str(), caption.c_str(),
                MB_OK | MB_ICONERROR);
}

std::string RunFailureMessage(const std::string& path, const std::exception_ptr& thrown) {
    LoadFailureString reason = kLoadFailedDamaged;
    try {
        // A null pointer throws nothing and leaves the reason at kLoadFailedDamaged. Unlike
        // LoadFailureReason, this function does not open the file again.
        if (thrown) std::rethrow_exception(thrown);
    } catch (const CompanionArchiveException& e) {
        return CompanionFailureMessage(kRunFailedHeadline, path, e.problem);
    } catch (const CMemoryException&) {
        reason = kLoadFailedNoMemory;
    } catch (const std::bad_alloc&) {
        reason = kLoadFailedNoMemory;
    } catch (...) {
        // The engine's own report came first; the project's data did not fit.
    }
    return LauncherString(kRunFailedHeadline) + "\n" + path + "\n" + LauncherString(reason);
}

void ReportRunFailure(HWND owner, const std::string& caption, const std::string& path,
                      const std::exception_ptr& thrown) {
    MessageBoxA(owner, RunFailureMessage(path, thrown).c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
}
