#include "VodororDLL/compiler/CompilerEntry.h"

#include <memory>
#include <string>

#include "Platform/mfc/Exceptions.h"
#include "Sources/DObject.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/BaseObjectFileParser.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"
#include "VodororDLL/compiler/ProjectFileParser.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

// The caption of the progress dialog: string resource 1.
constexpr unsigned kCaptionId = 1;

// The message an exception gives of itself.
std::string ExceptionText(const CException& exception) {
    if (const auto* file = dynamic_cast<const CFileException*>(&exception)) {
        const std::string name = file->m_strFileName.IsEmpty() ? std::string("an unnamed file")
                                                                 : static_cast<const char*>(file->m_strFileName);
        switch (file->m_cause) {
            case CFileException::fileNotFound:
                return name + " was not found.";
            case CFileException::badPath:
                return "All or part of the path " + name + " is not valid.";
            case CFileException::accessDenied:
                return name + ": access denied.";
            case CFileException::diskFull:
                return "There is not enough space on the disk for " + name + ".";
            default:
                return "An error occurred while accessing " + name + ".";
        }
    }
    if (dynamic_cast<const CArchiveException*>(&exception) != nullptr) return "Unexpected file format.";
    if (dynamic_cast<const CMemoryException*>(&exception) != nullptr) return "Out of memory.";
    if (dynamic_cast<const CNotSupportedException*>(&exception) != nullptr) {
        return "An unsupported operation was attempted.";
    }
    return "An unknown error occurred.";
}

// A message box; in console mode the text is printed too.
void Box(const std::string& text, bool dialogMode) {
    VuzMessageBox(text.c_str());
    if (!dialogMode) compiler_reports::Print(text);
}

// Runs one compile; true when the archive was saved without a report.
template <typename Parser>
bool Compile(const char* path, CProgressDlg* dialog) {
    Parser parser;
    // The dialog first, so that a source that cannot be opened is reported
    // in the mode of the compile.
    parser.SetProgressDlg(dialog);
    parser.SetInfile(path, nullptr);
    parser.yyparse();
    return parser.Succeeded();
}

}  // namespace

extern "C" {

int CompileAnimationEx(const char* path, bool showProgress) {
    if (path == nullptr) path = "";
    std::unique_ptr<CProgressDlg> dialog;
    if (showProgress) dialog = std::make_unique<CProgressDlg>(kCaptionId);
    const bool dialogMode = dialog != nullptr;
    // Console mode goes on after most errors (a page or a sequence script
    // that does not parse, a missing string table): any error counted during
    // the compile fails it.
    const unsigned errorsBefore = compiler_reports::ErrorCount();
    bool succeeded = false;
    try {
        succeeded = IsBaseObjectFileName(path) ? Compile<basisobjekte>(path, dialog.get())
                                               : Compile<projekte>(path, dialog.get());
    } catch (CLockException&) {
        // The lock's holder has reported it.
    } catch (CUserException&) {
        Project::UnlockProject();
        Box("Some operation failed", dialogMode);
    } catch (CException& exception) {
        Project::UnlockProject();
        Box(ExceptionText(exception), dialogMode);
    }
    dialog.reset();
    return succeeded && compiler_reports::ErrorCount() == errorsBefore ? 0 : 1;
}

void CompileAnimation(const char* path, bool showProgress) { CompileAnimationEx(path, showProgress); }

}  // extern "C"
