#pragma once
// The project-file grammar (authoring build only).  A project file declares
// a project's name, search paths, destination, pages, string tables,
// libraries, base objects (defined in the file or compiled separately from
// ".bo" files), picture fonts, text fields, cursors and bubbles.  The parser
// builds the project while it reads; when the whole file has been read it
// writes the dependency fragment, completes what the file only defined,
// compiles and saves the project (SetData).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/compiler/CompileFileParser.h"
#include "VodororDLL/compiler/ReferenceCheck.h"

class BaseObject;
class CProgressDlg;

class projekte : public CompileFileParser {
public:
    projekte() = default;
    ~projekte() override;
    projekte(const projekte&) = delete;
    projekte& operator=(const projekte&) = delete;

    // ---- Actions of the generated parser ------------------------------------
    void ProjectHead(const std::string& name);
    void FontHead(const std::string& name);
    void TextFieldHead(const std::string& name);
    void CursorHead(const std::string& name);
    void BubbleHead(const std::string& name);

    void SetFilename(const std::string& file);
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
    void SetObjectFileName(const std::string& file);
    // A picture line is complete: its files are recorded for the check.
    void NotePictureLine(const std::string& name, const std::string* file, int line);

    // The first line that names something of a kind (FONT, TEXTFIELD ...),
    // for the reports made once the file has been read.
    // A definition (FONT, CURSOR ...) of a name defined before in this file
    // is an error naming both lines.
    void Defined(const char* kind, const std::string& name, int line);
    void NoteLine(const char* kind, const std::string& name, int line);
    // Records a name for the reference check.
    void Refer(ReferenceCheck::Kind kind, const std::string& name, const std::string& keyword, int line);
    // A reference at `line` of the file being parsed.
    ReferenceCheck::Reference ReferenceAt(ReferenceCheck::Kind kind, const std::string& name,
                                          const std::string& keyword, int line) const;
    // A picture of the current cursor definition, a sequence of the current
    // bubble definition: checked when the project names the definition.
    void ReferCursorPicture(const std::string& name, const char* keyword, int line);
    void ReferBubbleSequence(const std::string& name, const char* keyword, int line);

    // Whether the file holds any definition: one without is empty.
    bool m_bDefinitions = false;

    FontPlus* m_pFont = nullptr;
    TextFieldPlus* m_pTextField = nullptr;
    CursorPlus* m_pCursor = nullptr;
    BubblePlus* m_pBubble = nullptr;

    // Runs when the whole file has been read.
    void SetData();

    Project* GetProject() const { return m_pProject; }

protected:
    int RunGrammar() override;

private:
    // "<file>:<line>: " of the line NoteLine noted, or empty.
    std::string AtLine(const char* kind, const std::string& name) const;
    BaseObject* FindBaseObject(const CString& name);
    // The names of the base objects known so far, for a hint.
    std::vector<std::string> BaseObjectNames() const;
    // A file that names no archive (no FILENAME, or nothing at all) is told
    // at its name and compiles nothing.
    void NoArchive();
    void WriteFragment();
    void LoadBaseObjectFiles(class DependencyFragment& fragment, const std::string& target);
    void BuildFonts();
    void BuildTextFields();
    void BuildCursors();
    void BuildBubbles();
    void FreeDefinitions();

    std::vector<std::unique_ptr<FontPlus>> m_Fonts;
    std::vector<std::unique_ptr<TextFieldPlus>> m_TextFields;
    std::vector<std::unique_ptr<CursorPlus>> m_Cursors;
    std::vector<std::unique_ptr<BubblePlus>> m_Bubbles;
    std::string m_ProjectFileName;
    std::vector<std::string> m_DependencySources;
    std::map<std::string, int> m_Lines;  // by kind and name
    // The names definitions use, by kind and definition name, until the
    // definition is built.
    std::multimap<std::string, ReferenceCheck::Reference> m_DefinitionReferences;
    void ReferInDefinition(const std::string& definition, ReferenceCheck::Kind kind, const std::string& name,
                           const std::string& keyword, int line);
    void CheckDefinition(const std::string& definition);
};
