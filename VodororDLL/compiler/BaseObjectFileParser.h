#pragma once
// The base-object-file grammar (authoring build only).  A ".bo" file
// declares one base object: its name, pictures, sequence script, compiled
// file name, search paths and output directory.  The parser reads it into
// a project of its own, writes the base object's dependency fragment and,
// when every picture file was found, compiles the project and saves it as a
// ".boc" archive.
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/compiler/Parse.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"

class BaseObject;
class CProgressDlg;

// The parameters of one picture line of a base-object file.
struct BOPicParm : PicParm {};

class basisobjekte : public Parse {
public:
    basisobjekte();
    ~basisobjekte() override;
    basisobjekte(const basisobjekte&) = delete;
    basisobjekte& operator=(const basisobjekte&) = delete;

    // The progress dialog (null: console mode); syntax errors go to message
    // boxes from now on, and in console mode also to standard output.
    void SetProgressDlg(CProgressDlg* dialog);

    // Whether the compile ended with the archive saved and without a report.
    bool Succeeded() const { return m_bSaved && !m_bReported; }

    void yyerror(const char* text) override;

    // ---- Actions of the generated parser ------------------------------------
    void MissingName(const char* keyword);
    void BaseObjectHead(const std::string& name);
    void SetScript(const std::string* file);
    void SetUndoAntialiasing(int on);
    void SetJPegQuality(short quality);
    void SetFileName(const std::string& file);
    void AddFilePath(const std::string& path);
    void SetDestDir(const std::string& dir);
    void BeginPicture();
    void EndPicture(const std::string& name, const std::string* file);
    std::unique_ptr<BOPicParm> m_pPicParm;

    // Runs when the whole file has been read.
    void SetData();

protected:
    void ParseCon() override;
    int RunGrammar() override;
    [[noreturn]] void yyerror_FileNotFound(const char* name) override;

private:
    bool DialogMode() const { return m_pDialog != nullptr; }
    // Writes the base object's fragment; false when a file is missing.
    bool WriteFragment(BaseObject* object);
    void EndProject();

    Project* m_pProject = nullptr;
    CProgressDlg* m_pDialog = nullptr;
    std::vector<std::unique_ptr<BaseObjectPlus>> m_BaseObjects;
    BaseObject* m_pBaseObject = nullptr;
    bool m_bReported = false;
    bool m_bSaved = false;
};
