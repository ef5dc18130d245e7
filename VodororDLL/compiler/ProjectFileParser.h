#pragma once
// The project-file grammar (authoring build only).  A project file declares
// a project's name, search paths, destination, pages, string tables,
// libraries, base objects (defined in the file or compiled separately from
// ".bo" files), picture fonts, text fields, cursors and bubbles.  The parser
// builds the project while it reads; when the whole file has been read it
// writes the dependency fragment, completes what the file only defined,
// compiles and saves the project (SetData).
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/compiler/Parse.h"
#include "VodororDLL/compiler/ProjectDefinitions.h"

class BaseObject;
class CProgressDlg;

class projekte : public Parse {
public:
    projekte();
    ~projekte() override;
    projekte(const projekte&) = delete;
    projekte& operator=(const projekte&) = delete;

    // The progress dialog (null: console mode); syntax errors go to message
    // boxes from now on, and in console mode also to standard output.
    void SetProgressDlg(CProgressDlg* dialog);

    // Whether the compile ended with the archive saved and without a report.
    bool Succeeded() const { return m_bSaved && !m_bReported; }

    void yyerror(const char* text) override;

    // ---- Actions of the generated parser ------------------------------------
    // An absent name where a text is needed ends the parse: the message
    // names the keyword.
    void MissingName(const char* keyword);
    void ProjectHead(const std::string& name);
    void BaseObjectHead(const std::string& name);
    void FontHead(const std::string& name);
    void TextFieldHead(const std::string& name);
    void CursorHead(const std::string& name);
    void BubbleHead(const std::string& name);

    void SetFilename(const std::string& file);
    void AddFilePath(const std::string& path);
    void SetDestDir(const std::string& dir);
    void AddPage(const std::string& file);
    void AddStringFile(const std::string& file);
    void AddLibrary(const std::string& a, const std::string& b, const std::string& c, const std::string& d);
    void AddLibrary16(const std::string& name);
    void SetFirstPage(const std::string& name);
    void SetProjectUndoAntialiasing(int on);
    void SetProjectJPegQuality(short quality);

    // Names of FONT(...), TEXTFIELD(...), CURSOR(...), BUBBLE(...) and
    // BASEOBJECT(...) project parameters.
    std::vector<std::string> m_FontNames;
    std::vector<std::string> m_TextFieldNames;
    std::vector<std::string> m_CursorNames;
    std::vector<std::string> m_BubbleNames;
    std::vector<std::string> m_BaseObjectFiles;

    // Lines of the current base object.
    void SetScript(const std::string* file);
    void SetObjectUndoAntialiasing(int on);
    void SetObjectJPegQuality(short quality);
    void SetObjectFileName(const std::string& file);
    void BeginPicture();
    void EndPicture(const std::string& name, const std::string* file);
    std::unique_ptr<PicParm> m_pPicParm;

    FontPlus* m_pFont = nullptr;
    TextFieldPlus* m_pTextField = nullptr;
    CursorPlus* m_pCursor = nullptr;
    BubblePlus* m_pBubble = nullptr;

    // Runs when the whole file has been read.
    void SetData();

    Project* GetProject() const { return m_pProject; }

protected:
    void ParseCon() override;
    int RunGrammar() override;
    [[noreturn]] void yyerror_FileNotFound(const char* name) override;

private:
    bool DialogMode() const { return m_pDialog != nullptr; }
    void Report(const std::string& text);  // does not stop the compile
    void Stop(const std::string& text);    // stopping report
    BaseObject* FindBaseObject(const CString& name);
    void WriteFragment();
    void LoadBaseObjectFiles(class DependencyFragment& fragment, const std::string& target);
    void BuildFonts();
    void BuildTextFields();
    void BuildCursors();
    void BuildBubbles();
    void FreeDefinitions();
    void EndProject();

    Project* m_pProject = nullptr;
    CProgressDlg* m_pDialog = nullptr;
    BaseObject* m_pBaseObject = nullptr;
    std::vector<std::unique_ptr<BaseObjectPlus>> m_BaseObjects;
    std::vector<std::unique_ptr<FontPlus>> m_Fonts;
    std::vector<std::unique_ptr<TextFieldPlus>> m_TextFields;
    std::vector<std::unique_ptr<CursorPlus>> m_Cursors;
    std::vector<std::unique_ptr<BubblePlus>> m_Bubbles;
    std::string m_ProjectFileName;
    std::vector<std::string> m_DependencySources;
    bool m_bReported = false;
    bool m_bSaved = false;
};
