#pragma once
// What the two grammars that compile a file have in common (authoring build
// only): the project file and the base-object file are each read into a
// project of their own, with the progress dialog or in console mode, and
// declare base objects with their picture lines and sequence scripts.  The
// reports of both go to message boxes in dialog mode and to standard output
// in console mode.
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/compiler/Parse.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"

class BaseObject;
class CProgressDlg;
class Project;

class CompileFileParser : public Parse {
public:
    ~CompileFileParser() override;
    CompileFileParser(const CompileFileParser&) = delete;
    CompileFileParser& operator=(const CompileFileParser&) = delete;

    // The progress dialog (null: console mode); syntax errors go to message
    // boxes from now on in dialog mode, to standard output in console mode.
    void SetProgressDlg(CProgressDlg* dialog);

    // Whether the compile ended with the archive saved and without a report.
    bool Succeeded() const { return m_bSaved && !m_bReported; }

    void yyerror(const char* text) override;

    // The part of a file name after its last backslash (or slash).
    static const char* FilePart(const char* name);

    // ---- Actions of the generated parsers -----------------------------------
    // An absent name where a text is needed ends the parse: the message
    // names the keyword.
    void MissingName(const char* keyword);
    void BaseObjectHead(const std::string& name);
    void AddFilePath(const std::string& path);
    void SetDestDir(const std::string& dir);
    // Lines of the current base object.
    void SetScript(const std::string* file);
    void SetObjectUndoAntialiasing(int on);
    void SetObjectJPegQuality(short quality);
    void BeginPicture();
    void EndPicture(const std::string& name, const std::string* file);
    std::unique_ptr<PicParm> m_pPicParm;

protected:
    CompileFileParser() { ParseCon(); }

    void ParseCon() override;
    [[noreturn]] void yyerror_FileNotFound(const char* name) override;

    bool DialogMode() const { return m_pDialog != nullptr; }
    void Report(const std::string& text);  // does not stop the compile
    void Stop(const std::string& text);    // stopping report

    // The compiled base object `path` (D + name + ".boc") of a BASEOBJECT
    // project parameter could not be loaded: "Can't load BaseObject file",
    // why, and the base-object file to compile first with its command;
    // once per compile also "Some BaseObjects are new or still missing, run
    // again!".
    void MissingBaseObjectArchive(const std::string& name, const std::string& path);
    // True when compiled base objects were missing: the compile cannot go on
    // (a project compiled without them would always miss them), so it ends
    // here, unsaved, with the memory pool switched off, and keeps the
    // dependency fragment it wrote when it tells the make tool how to build
    // one of them (its source was found).
    bool StopForMissingBaseObjects();

    // Opens the progress dialog with the status "<status> <file>" and makes
    // the project the file is read into (its own memory pool stays selected
    // while the file is read); answers the input file's name.
    const char* StartProject(const char* status);
    // Ends the project: base objects it does not own yet go with it.
    void EndProject();
    // A new picture-line record of the grammar.
    virtual std::unique_ptr<PicParm> NewPicParm() const { return std::make_unique<PicParm>(); }

    Project* m_pProject = nullptr;
    CProgressDlg* m_pDialog = nullptr;
    BaseObject* m_pBaseObject = nullptr;
    std::vector<std::unique_ptr<BaseObjectPlus>> m_BaseObjects;
    bool m_bReported = false;
    bool m_bSaved = false;
    bool m_bMissingBaseObjects = false;
    bool m_bBuildableBaseObjects = false;  // a missing one's source was found
};
