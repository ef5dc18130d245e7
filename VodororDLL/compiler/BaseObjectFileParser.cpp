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

// The generated parser over the input (grammars/BaseObjectFile.y).
int RunBaseObjectFileGrammar(basisobjekte* self);

int basisobjekte::RunGrammar() {
    StartProject("Reading BaseObject File");
    TakeRestart();
    const int result = RunBaseObjectFileGrammar(this);
    EndProject();
    return result;
}

void basisobjekte::SetFileName(const std::string& file) {
    const CObString text(file.c_str());
    m_pBaseObject->SetFileName(&text);
    m_pProject->SetFilename((file + ".boc").c_str());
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
        compiler_reports::Stop(compiler_reports::Format(
                                   "Can't write the dependency file %s: the path %s holds a double quote or a line end",
                                   fragment.FileName().c_str(), fragment.Unwritable().c_str()),
                               DialogMode());
        return complete;
    }
    fragment.Write();
    return complete;
}
