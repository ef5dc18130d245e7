// The base-object-file parser's actions and its output; the grammar is
// generated from grammars/BaseObjectFile.y and grammars/BaseObjectFile.l.
#include "VodororDLL/compiler/BaseObjectFileParser.h"

#include <cstdio>
#include <utility>

#include "Platform/fs/NativePath.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "VodororDLL/compiler/DependencyFragment.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"

using compiler_reports::Format;

// The generated parser over the input (grammars/BaseObjectFile.y).
int RunBaseObjectFileGrammar(basisobjekte* self);

namespace {

const char* FilePart(const char* name) {
    const char* part = name;
    for (const char* c = name; *c != '\0'; ++c) {
        if (*c == '\\' || *c == '/') part = c + 1;
    }
    return part;
}

}  // namespace

basisobjekte::basisobjekte() { ParseCon(); }

basisobjekte::~basisobjekte() { EndProject(); }

void basisobjekte::ParseCon() { m_bErrorBox = 0; }

void basisobjekte::SetProgressDlg(CProgressDlg* dialog) {
    m_pDialog = dialog;
    m_bErrorBox = 1;
}

void basisobjekte::yyerror(const char* text) {
    m_bReported = true;
    Parse::yyerror(text);
    // Console mode hides no report: what went to a box is printed too.
    if (m_bErrorBox && !DialogMode()) {
        std::string line = text;
        if (!line.empty() && line.back() == '\n') line.pop_back();
        compiler_reports::Print(line);
    }
}

void basisobjekte::yyerror_FileNotFound(const char* name) {
    m_bReported = true;
    if (!DialogMode()) compiler_reports::Print(std::string("File not found: ") + name);
    Parse::yyerror_FileNotFound(name);
}

void basisobjekte::MissingName(const char* keyword) {
    yyerror(Format("%s: a name is needed in %s\n", FileName() != nullptr ? FileName() : "", keyword).c_str());
}

int basisobjekte::RunGrammar() {
    EndProject();
    m_bReported = false;
    m_bSaved = false;
    const char* file = FileName() != nullptr ? FileName() : "";
    const std::string status = Format("Reading BaseObject File %s", file);
    if (m_pDialog != nullptr) {
        m_pDialog->Create(nullptr);
        m_pDialog->SetStatus(status.c_str());
    }
    // The project's own memory pool stays selected while the file is read.
    m_pProject = new Project;
    m_pProject->SetSourceFileName(FilePart(file));
    TakeRestart();
    const int result = RunBaseObjectFileGrammar(this);
    EndProject();
    return result;
}

void basisobjekte::EndProject() {
    m_pPicParm.reset();
    if (m_pProject == nullptr) return;
    for (const auto& plus : m_BaseObjects) {
        if (!plus->added) m_pProject->AddBaseObject(plus->object);
    }
    m_BaseObjects.clear();
    m_pBaseObject = nullptr;
    delete std::exchange(m_pProject, nullptr);
}

void basisobjekte::BaseObjectHead(const std::string& name) {
    auto* object = new BaseObject;
    const CObString text(name.c_str());
    object->SetName(&text);
    object->SetProject(m_pProject);
    object->SetUndoAntialiasing(m_pProject->GetUndoAntialiasing());
    object->SetJPegQuality(m_pProject->GetJPegQuality());
    m_BaseObjects.push_back(std::make_unique<BaseObjectPlus>(object));
    m_pBaseObject = object;
}

void basisobjekte::SetScript(const std::string* file) {
    if (file == nullptr) return;  // an absent name leaves the script unset
    const CObString text(file->c_str());
    m_pBaseObject->SetScriptName(&text);
}

void basisobjekte::SetUndoAntialiasing(int on) { m_pBaseObject->SetUndoAntialiasing(on); }

void basisobjekte::SetJPegQuality(short quality) { m_pBaseObject->SetJPegQuality(quality); }

void basisobjekte::SetFileName(const std::string& file) {
    const CObString text(file.c_str());
    m_pBaseObject->SetFileName(&text);
    m_pProject->SetFilename((file + ".boc").c_str());
}

void basisobjekte::AddFilePath(const std::string& path) { m_pProject->AddFilePath(path.c_str()); }

void basisobjekte::SetDestDir(const std::string& dir) { m_pProject->SetDestDir(dir.c_str()); }

void basisobjekte::BeginPicture() {
    m_pPicParm = std::make_unique<BOPicParm>();
    m_pPicParm->undoAntialiasing = m_pBaseObject->GetUndoAntialiasing();
    m_pPicParm->jpegQuality = m_pBaseObject->GetJPegQuality();
}

void basisobjekte::EndPicture(const std::string& name, const std::string* file) {
    const std::unique_ptr<BOPicParm> parm = std::move(m_pPicParm);
    if (parm->scale <= 0) m_bReported = true;
    parm->AddPicture(m_pProject, m_pBaseObject, name.c_str(), file != nullptr ? file->c_str() : nullptr,
                     DialogMode());
}

void basisobjekte::SetData() {
    std::vector<std::string> incomplete;
    for (const auto& plus : m_BaseObjects) {
        plus->object->CompileScript(DialogMode());
        m_pProject->AddBaseObject(plus->object);
        plus->added = true;
        if (!WriteFragment(plus->object)) {
            incomplete.push_back(std::string(m_pProject->GetDestDir() != nullptr ? m_pProject->GetDestDir() : "") +
                                 plus->object->GetFileName() + ".boc");
        }
    }
    if (incomplete.empty()) {
        const int compiled = m_pProject->Compile(m_pDialog, nullptr);
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
        if (compiled != 0) {
            m_pProject->Save(nullptr);
            m_bSaved = true;
        }
    } else {
        m_bReported = true;
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
    }
    // An incomplete base object leaves no old archive behind: the make tool
    // builds it again.
    for (const std::string& archive : incomplete) std::remove(platform::NativePath(archive.c_str()).c_str());
}

bool basisobjekte::WriteFragment(BaseObject* object) {
    const std::string stem =
        std::string(m_pProject->GetDestDir() != nullptr ? m_pProject->GetDestDir() : "") + object->GetFileName();
    DependencyFragment fragment(stem + ".dep");
    fragment.Head(stem + ".boc");
    bool complete = true;

    CString found;
    if (object->GetScriptName()[0] != '\0' && m_pProject->SearchFile(object->GetScriptName(), found) == 0) {
        fragment.Entry(static_cast<const char*>(found));
    }
    std::string missing;
    CObList* pictures = object->GetPictures();
    for (POSITION at = pictures->GetHeadPosition(); at != nullptr;) {
        const auto* picture = static_cast<ObjectPicture*>(pictures->GetNext(at));
        const CString picturePath = picture->GetPicFilename();
        if (!picturePath.IsEmpty()) {
            fragment.Entry(static_cast<const char*>(picturePath));
        } else if (picture->GetPicFile() != nullptr) {
            const std::string entry = std::string(static_cast<const char*>(m_pProject->GetFirstFilePath())) +
                                      static_cast<const char*>(*picture->GetPicFile());
            fragment.Entry(entry);
            missing += "Missing file " + entry + "\n";
            complete = false;
        }
        const CString maskPath = picture->GetMaskFilename();
        if (maskPath == picturePath) continue;
        if (!maskPath.IsEmpty()) {
            fragment.Entry(static_cast<const char*>(maskPath));
        } else if (picture->GetMaskFile() != nullptr) {
            const std::string entry = static_cast<const char*>(*picture->GetMaskFile());
            fragment.Entry(entry);
            missing += "Missing file " + entry + "\n";
            complete = false;
        }
    }
    if (!missing.empty()) {
        missing.pop_back();
        compiler_reports::Print(missing);
    }
    if (!fragment.Unwritable().empty()) {
        m_bReported = true;
        compiler_reports::Stop(
            Format("Can't write the dependency file %s: the path %s holds a double quote or a line end",
                   fragment.FileName().c_str(), fragment.Unwritable().c_str()),
            DialogMode());
        return complete;
    }
    fragment.Write();
    return complete;
}
