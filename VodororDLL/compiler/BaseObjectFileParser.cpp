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
#include "VodororDLL/compiler/ReferenceCheck.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"

// The generated parser over the input (grammars/BaseObjectFile.y).
int RunBaseObjectFileGrammar(basisobjekte* self);

// The actions of this class are called while the grammar runs, so StartProject has to create the
// project first. EndProject deletes it again before the result goes back, which means SetData must
// have saved whatever is to outlast the run.
int basisobjekte::RunGrammar() {
    // Picture files and the names the sequence script uses are resolved
    // before anything is compiled.
    const ReferenceCheck::Scope check(true);
    StartProject("Reading BaseObject File");
    TakeRestart();
    const int result = RunBaseObjectFileGrammar(this);
    EndProject();
    return result;
}

// The two get different forms of the name: for "Foo" the base object keeps "Foo", to which
// WriteFragment adds its own endings, while the project gets "Foo.boc".
void basisobjekte::SetFileName(const std::string& file) {
    const CObString text(file.c_str());
    m_pBaseObject->SetFileName(&text);
    m_pProject->SetFilename((file + ".boc").c_str());
}

// Has to run between BeginPicture and EndPicture, because the mask name comes from the parameters
// held in that span. Without parameters the line is recorded with no mask.
void basisobjekte::NotePictureLine(const std::string& name, const std::string* file, int line) {
    ReferenceCheck::ReferPictureFiles(FileName(), line, name, file != nullptr ? file->c_str() : nullptr,
                                      m_pPicParm != nullptr ? static_cast<const char*>(m_pPicParm->mask) : nullptr);
    if (m_pPicParm != nullptr && FileName() != nullptr) m_pPicParm->at = ReferenceCheck::At(FileName(), line);
}

void basisobjekte::SetData() {
    std::vector<std::string> incomplete;
    for (const auto& plus : m_BaseObjects) {
        plus->object->CompileScript(DialogMode());
        m_pProject->AddBaseObject(plus->object);
        // Marked right after the hand-over, because EndProject adds the objects that are not
        // marked and would otherwise add this one a second time.
        plus->added = true;
        if (!WriteFragment(plus->object)) {
            incomplete.push_back(std::string(m_pProject->GetDestDir() != nullptr ? m_pProject->GetDestDir() : "") +
                                 plus->object->GetFileName() + ".boc");
        }
    }
    ReferenceCheck* check = ReferenceCheck::Current();
    // Resolve runs even when a picture file is already known to be missing, so that one run
    // reports both kinds of problem. Having no current check counts as resolved.
    const bool resolved = check == nullptr || check->Resolve(m_pProject, true, DialogMode()) == 0;
    if (incomplete.empty() && resolved) {
        const int compiled = m_pProject->Compile(m_pDialog, nullptr);
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
        // Zero means the compile failed: nothing is saved and m_bSaved keeps the false that
        // StartProject gave it.
        if (compiled != 0) {
            m_pProject->Save(nullptr);
            m_bSaved = true;
        }
    } else {
        m_bReported = true;
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
    }
    // A failed compile leaves the last good archive of an incomplete base
    // object as it was (CompileOutputs): the make tool builds it again once
    // its source or a file it names changes.
}

bool basisobjekte::WriteFragment(BaseObject* object) {
    // The directory is joined as it stands, so it has to bring its own closing separator: "out\"
    // and "Foo" give "out\Foo.dep" and "out\Foo.boc".
    const std::string stem =
        std::string(m_pProject->GetDestDir() != nullptr ? m_pProject->GetDestDir() : "") + object->GetFileName();
    DependencyFragment fragment(stem + ".dep");
    fragment.Head(stem + ".boc");
    bool complete = true;

    CString found;
    // SearchFile returns 0 when it has found the file. A script that is not found is left out of
    // the fragment and does not make the result false.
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
            // A missing file is entered as well, so that the fragment names it and its later
            // appearance can trigger a new build.
            fragment.Entry(entry);
            missing += "Missing file " + entry + "\n";
            complete = false;
        }
        const CString maskPath = picture->GetMaskFilename();
        // A picture and mask that share one path need a single entry.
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
        // Drops the line end behind the last entry; the ones between entries stay.
        missing.pop_back();
        compiler_reports::Print(missing);
    }
    if (!fragment.Unwritable().empty()) {
        // The fragment is not written in this case. The return value still speaks of missing files
        // alone, so this failure is carried by m_bReported.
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
