// The state and actions the project-file and base-object-file grammars
// share.
#include "VodororDLL/compiler/CompileFileParser.h"

#include <utility>

#include "Sources/CObString.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"

CompileFileParser::~CompileFileParser() { EndProject(); }

void CompileFileParser::ParseCon() { m_bErrorBox = 0; }

void CompileFileParser::SetProgressDlg(CProgressDlg* dialog) {
    m_pDialog = dialog;
    m_bErrorBox = 1;
}

void CompileFileParser::yyerror(const char* text) {
    m_bReported = true;
    Parse::yyerror(text);
    // Console mode hides no report: what went to a box is printed too.
    if (m_bErrorBox && !DialogMode()) {
        std::string line = text;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        compiler_reports::Print(line);
    }
}

void CompileFileParser::yyerror_FileNotFound(const char* name) {
    m_bReported = true;
    if (!DialogMode()) compiler_reports::Print(std::string("File not found: ") + name);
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

const char* CompileFileParser::FilePart(const char* name) {
    const char* part = name;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') part = c + 1;
    }
    return part;
}

const char* CompileFileParser::StartProject(const char* status) {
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
        if (!plus->added) m_pProject->AddBaseObject(plus->object);
    }
    m_BaseObjects.clear();
    m_pBaseObject = nullptr;
    delete std::exchange(m_pProject, nullptr);
}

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
}

void CompileFileParser::SetObjectUndoAntialiasing(int on) { m_pBaseObject->SetUndoAntialiasing(on); }

void CompileFileParser::SetObjectJPegQuality(short quality) { m_pBaseObject->SetJPegQuality(quality); }

void CompileFileParser::BeginPicture() {
    m_pPicParm = NewPicParm();
    m_pPicParm->undoAntialiasing = m_pBaseObject->GetUndoAntialiasing();
    m_pPicParm->jpegQuality = m_pBaseObject->GetJPegQuality();
}

void CompileFileParser::EndPicture(const std::string& name, const std::string* file) {
    const std::unique_ptr<PicParm> parm = std::move(m_pPicParm);
    if (parm->scale <= 0) m_bReported = true;
    parm->AddPicture(m_pProject, m_pBaseObject, name.c_str(), file != nullptr ? file->c_str() : nullptr,
                     DialogMode());
}
