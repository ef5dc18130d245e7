// The state and actions the project-file and base-object-file grammars
// share.
#include "VodororDLL/compiler/CompileFileParser.h"

#include <utility>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/Io.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/CompileMessages.h"
#include "VodororDLL/compiler/CompileOutputs.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"

// Covers a run that was left by an exception before its own EndProject; after a normal run there
// is no project left and the call frees nothing more.
CompileFileParser::~CompileFileParser() { EndProject(); }

// SetProgressDlg sets the same flag, so the later of the two calls decides.
void CompileFileParser::ParseCon() { m_bErrorBox = 0; }

void CompileFileParser::SetProgressDlg(CProgressDlg* dialog) {
    m_pDialog = dialog;
    // Console mode's box is the printed line: a box as well would show the
    // report twice where boxes are lines too (the compile command).
    m_bErrorBox = dialog != nullptr ? 1 : 0;
}

void CompileFileParser::yyerror(const char* text) {
    // Set before the base class reports, so that the flag holds even if that call leaves by an
    // exception.
    m_bReported = true;
    Parse::yyerror(text);
}

void CompileFileParser::yyerror_FileNotFound(const char* name) {
    m_bReported = true;
    Parse::yyerror_FileNotFound(name);
}

void CompileFileParser::MissingName(const char* keyword) {
    yyerror(compiler_reports::Format("%s: a name is needed in %s\n", FileName() != nullptr ? FileName() : "", keyword)
                .c_str());
}

void CompileFileParser::Report(const std::string& text) {
    m_bReported = true;
    compiler_reports::Show(text, DialogMode());
}

void CompileFileParser::Stop(const std::string& text) {
    m_bReported = true;
    compiler_reports::Stop(text, DialogMode());
}

void CompileFileParser::MissingBaseObjectArchive(const std::string& name, const std::string& path) {
    const char* file = FileName() != nullptr ? FileName() : "";
    // Separates an archive that is present but could not be loaded from one that is absent; the
    // two need different advice in the message.
    const bool exists =
        GetFileAttributesA(platform::SystemPath(platform::NativePath(path)).c_str()) != INVALID_FILE_ATTRIBUTES;
    std::string text =
        std::string(file) + ": Can't load BaseObject file " + path +
        (exists ? ": it is no compiled base object that this compiler reads" : ": it has not been compiled yet");
    CString source;
    const std::string bo = name + ".bo";
    if (m_pProject->SearchFile(bo.c_str(), source) == 0) {
        const std::string shown = platform::SystemPath(platform::MapPath(static_cast<const char*>(source)));
        text += "; compile its base-object file first: Compilora " + shown;
        // Read by StopForMissingBaseObjects. One missing archive whose source was found is enough
        // to set it.
        m_bBuildableBaseObjects = true;
    } else {
        text += "; no base-object file " + bo + " to compile was found (" +
                compile_messages::LookedFor(m_pProject, bo.c_str()) + ")";
    }
    // The compile cannot go on without it: an error of the file that names it.
    compiler_reports::CountErrorIn(file);
    Report(text);
    // The hint to run again follows the first missing archive and is not repeated, because the
    // flag is set just below.
    if (!m_bMissingBaseObjects) {
        Report("Some BaseObjects are new or still missing, run again! (once the base-object files are compiled)");
    }
    m_bMissingBaseObjects = true;
}

// True tells the caller to give up. Allocation is then put back to the plain state here, as
// SetData does on its own way out.
bool CompileFileParser::StopForMissingBaseObjects() {
    if (!m_bMissingBaseObjects) return false;
    // The fragment holds the rule that builds a missing base object only
    // when its source was found.
    CompileOutputs* outputs = CompileOutputs::Current();
    if (outputs != nullptr && m_bBuildableBaseObjects) outputs->KeepFragmentsOnFailure();
    DObject::SetBlockAlloc(0);
    DObject::UseMemoryPool(nullptr);
    return true;
}

// Returns a pointer into the given string, so it lives no longer than that string. "C:\proj/a.bo"
// gives "a.bo", a name without a separator comes back whole, and one ending in a separator gives
// an empty string. The name must not be null.
const char* CompileFileParser::FilePart(const char* name) {
    const char* part = name;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') part = c + 1;
    }
    return part;
}

const char* CompileFileParser::StartProject(const char* status) {
    // Ends a project left from an earlier run, which would otherwise be lost when m_pProject is
    // overwritten below.
    EndProject();
    m_bReported = false;
    m_bSaved = false;
    const char* file = FileName() != nullptr ? FileName() : "";
    if (m_pDialog != nullptr) {
        m_pDialog->Create(nullptr);
        m_pDialog->SetStatus(compiler_reports::Format("%s %s", status, file).c_str());
    }
    m_pProject = new Project;
    m_pProject->SetSourceFileName(FilePart(file));
    return file;
}

void CompileFileParser::EndProject() {
    m_pPicParm.reset();
    if (m_pProject == nullptr) return;
    for (const auto& plus : m_BaseObjects) {
        // The project takes the base object with it: its SCRIPT line goes too.
        compile_messages::ForgetScriptLine(plus->object);
        // Objects still unmarked come from a run that ended before SetData reached them. Handing
        // them over lets the project's deletion take them along.
        if (!plus->added) m_pProject->AddBaseObject(plus->object);
    }
    m_BaseObjects.clear();
    m_pBaseObject = nullptr;
    // The member is null before the deletion starts, so a further EndProject, such as the
    // destructor's, returns early.
    delete std::exchange(m_pProject, nullptr);
}

// Needs the project from StartProject. The new object copies the project's settings as they are
// now, so a later change to the project does not reach it through this copy. It becomes the
// current object, to which the script, setting and picture actions that follow apply.
void CompileFileParser::BaseObjectHead(const std::string& name) {
    auto* object = new BaseObject;
    const CObString text(name.c_str());
    object->SetName(&text);
    object->SetProject(m_pProject);
    object->SetUndoAntialiasing(m_pProject->GetUndoAntialiasing());
    object->SetJPegQuality(m_pProject->GetJPegQuality());
    m_BaseObjects.push_back(std::make_unique<BaseObjectPlus>(object));
    m_pBaseObject = object;
}

void CompileFileParser::AddFilePath(const std::string& path) { m_pProject->AddFilePath(path.c_str()); }

void CompileFileParser::SetDestDir(const std::string& dir) { m_pProject->SetDestDir(dir.c_str()); }

void CompileFileParser::SetScript(const std::string* file) {
    if (file == nullptr) return;  // an absent name leaves the script unset
    const CObString text(file->c_str());
    m_pBaseObject->SetScriptName(&text);
    // Keeps the source line of the script name under the object's address; EndProject has to
    // forget it before the object goes.
    compile_messages::RememberScriptLine(m_pBaseObject, FileName() != nullptr ? FileName() : "", Location().first_line);
}

void CompileFileParser::SetObjectUndoAntialiasing(int on) { m_pBaseObject->SetUndoAntialiasing(on); }

void CompileFileParser::SetObjectJPegQuality(short quality) { m_pBaseObject->SetJPegQuality(quality); }

// Starts the picture with the base object's present settings, which in turn began as the
// project's. Settings of the base object that change later do not touch a picture already begun.
void CompileFileParser::BeginPicture() {
    m_pPicParm = NewPicParm();
    m_pPicParm->undoAntialiasing = m_pBaseObject->GetUndoAntialiasing();
    m_pPicParm->jpegQuality = m_pBaseObject->GetJPegQuality();
}

void CompileFileParser::EndPicture(const std::string& name, const std::string* file) {
    // Taking the parameters out of the member frees them on every way out, also if AddPicture
    // throws, and leaves the member null until the next BeginPicture.
    const std::unique_ptr<PicParm> parm = std::move(m_pPicParm);
    // A scale of zero or less marks the run as having reported an error, yet AddPicture is still
    // called with it.
    if (parm->scale <= 0) m_bReported = true;
    parm->AddPicture(m_pProject, m_pBaseObject, name.c_str(), file != nullptr ? file->c_str() : nullptr,
                     DialogMode());
}
