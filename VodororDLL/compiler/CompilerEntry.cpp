#include "VodororDLL/compiler/CompilerEntry.h"

#include <memory>
#include <string>
#include <system_error>

#include "Platform/mfc/Exceptions.h"
#include "Sources/DObject.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/compiler/BaseObjectFileParser.h"
#include "VodororDLL/compiler/CompileMessages.h"
#include "VodororDLL/compiler/CompileNotes.h"
#include "VodororDLL/compiler/CompileOutputs.h"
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
                if (file->m_lOsError > 0) {
                    return name + ": access denied (" +
                           std::generic_category().message(static_cast<int>(file->m_lOsError)) + ").";
                }
                return name + ": access denied.";
            case CFileException::diskFull:
                return "There is not enough space on the disk for " + name + ".";
            default:
                if (file->m_lOsError > 0) {
                    return "An error occurred while accessing " + name + ": " +
                           std::generic_category().message(static_cast<int>(file->m_lOsError)) + ".";
                }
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

// A message box in dialog mode, a printed line in console mode.
void ShowCompilerBox(const std::string& text, bool dialogMode) { compiler_reports::Show(text, dialogMode); }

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

int CompileFile(const char* path, bool showProgress, bool noteBoxes, CompileOutcome* outcome) {
    if (path == nullptr) path = "";
    std::unique_ptr<CProgressDlg> dialog;
    if (showProgress) dialog = std::make_unique<CProgressDlg>(kCaptionId);
    const bool dialogMode = dialog != nullptr;
    CompileOutputs outputs(dialogMode);
    CompileNotes notes(noteBoxes);
    // Console mode goes on after most errors (a page or a sequence script
    // that does not parse, a missing string table): any error counted during
    // the compile fails it.
    const unsigned errorsBefore = compiler_reports::ErrorCount();
    compiler_reports::StartSummary();
    bool succeeded = false;
    bool stopped = false;
    try {
        succeeded = IsBaseObjectFileName(path) ? Compile<basisobjekte>(path, dialog.get())
                                               : Compile<projekte>(path, dialog.get());
    } catch (CLockException&) {
        // The lock's holder has reported it.
    } catch (CUserException&) {
        Project::UnlockProject();
        // The report that stopped the compile came before; the summary
        // below is the compile's last word.
        stopped = true;
    } catch (CException& exception) {
        Project::UnlockProject();
        compiler_reports::CountError();
        ShowCompilerBox(ExceptionText(exception), dialogMode);
    }
    compile_messages::ForgetScriptLines();
    dialog.reset();

    succeeded = succeeded && compiler_reports::ErrorCount() == errorsBefore;
    if (succeeded) {
        std::string failure;
        if (!outputs.Commit(failure)) {
            compiler_reports::CountError();
            ShowCompilerBox(failure, dialogMode);
            succeeded = false;
        }
    } else {
        outputs.Abandon();
    }
    std::string failure;
    if (!succeeded) failure = compiler_reports::FailureSummary(compiler_reports::ErrorCount() - errorsBefore, outputs.Committed());
    if (outcome != nullptr) {
        outcome->written = outputs.Committed();
        outcome->madeFolders = outputs.MadeFolders();
        outcome->notes = notes.Summary();
        outcome->failure = failure;
    } else {
        if (!dialogMode && !notes.Summary().empty()) compiler_reports::Print(notes.Summary());
        // A compile that a report stopped ends with one line that says so.
        if (stopped) ShowCompilerBox(failure, dialogMode);
    }
    return succeeded ? 0 : 1;
}

extern "C" {

int CompileAnimationEx(const char* path, bool showProgress) { return CompileFile(path, showProgress, true, nullptr); }

void CompileAnimation(const char* path, bool showProgress) { CompileAnimationEx(path, showProgress); }

}  // extern "C"
