// The project-file parser's actions and its completion of the project; the
// grammar is generated from grammars/ProjectFile.y and grammars/ProjectFile.l.
#include "VodororDLL/compiler/ProjectFileParser.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "Platform/fs/NativePath.h"
#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/VodororDLL.h"
#include "VodororDLL/compiler/CompileOutputs.h"
#include "VodororDLL/compiler/DependencyFragment.h"
#include "VodororDLL/compiler/ProgressDlg.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/scripts/dialogs/Bubble.h"
#include "VodororDLL/scripts/declarations/DynaCursor.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

// The generated parser over the input (grammars/ProjectFile.y).
int RunProjectFileGrammar(projekte* self);

namespace {

// FilePart must return a pointer into the same string: the difference of the two pointers is the
// length of the folder part, so a separator in front of the file name stays at the end of the
// result.
std::string ProjectFolderOf(const char* name) {
    return std::string(name, static_cast<size_t>(CompileFileParser::FilePart(name) - name));
}

// The project file's folder as an absolute name: a relative one is taken
// from the current folder now, since the project's page-class libraries are
// looked for there and a relative folder is never searched.
std::string AbsoluteProjectFolderOf(const char* name) {
    // With the current folder "/work" and an empty folder part, the result is the current folder
    // plus "/"; with "sub/" it is the current folder plus "/sub/".
    const std::string folder = ProjectFolderOf(name);
    // Three forms count as absolute and are returned unchanged: a leading slash, a leading
    // backslash, and a colon as second character, as in "C:\games\".
    const bool absolute = !folder.empty() && (folder.front() == '/' || folder.front() == '\\' ||
                                              (folder.size() > 1 && folder[1] == ':'));
    if (absolute) return folder;
    std::error_code error;
    const std::filesystem::path current = std::filesystem::current_path(error);
    // If the current folder can't be read, the relative folder is returned as it is; the error
    // code overload keeps this from throwing.
    if (error) return folder;
    return platform::SystemPath(current.string()) + "/" + folder;
}

// A plain cast without a range test, so the number kept in the definition must already be a value
// of the enumeration.
TextObjectNS::Alignment Alignment(int32_t value) { return static_cast<TextObjectNS::Alignment>(value); }

// The names of the definitions of one kind, for a hint.
template <typename Plus>
std::vector<std::string> DefinitionNames(const std::vector<std::unique_ptr<Plus>>& definitions) {
    // Works for each record type that has a CString member called name. Names are copied in
    // definition order and duplicates are kept.
    std::vector<std::string> names;
    for (const auto& definition : definitions) names.emplace_back(static_cast<const char*>(definition->name));
    return names;
}

}  // namespace

projekte::~projekte() { FreeDefinitions(); }

// ---- Reading --------------------------------------------------------------------

int projekte::RunGrammar() {
    // The names the project's scripts use are resolved before anything is
    // compiled or written.
    const ReferenceCheck::Scope check(false);
    // Clears what an earlier run may have left behind, for example when an exception left the
    // grammar before the call further down was reached. The archive name and the definitions flag
    // are not part of FreeDefinitions and are reset separately.
    FreeDefinitions();
    m_ProjectFileName.clear();
    m_bDefinitions = false;
    const char* file = StartProject("Reading Project File");
    // The folder has to be set before the grammar runs, because SetData runs at the end of the
    // parse and already searches for files and compiles.
    m_pProject->SetProjectFolder(AbsoluteProjectFolderOf(file).c_str());
    TakeRestart();
    const int result = RunProjectFileGrammar(this);
    FreeDefinitions();
    EndProject();
    return result;
}

// Called before and after a parse, by SetData once everything is built, and by the destructor, so
// it must work on empty lists too. With m_Lines gone, AtLine can only return an empty prefix;
// reports that need a line have to be made before this. m_BaseObjects is left alone.
void projekte::FreeDefinitions() {
    m_FontNames.clear();
    m_TextFieldNames.clear();
    m_CursorNames.clear();
    m_BubbleNames.clear();
    m_BaseObjectFiles.clear();
    m_DependencySources.clear();
    m_Lines.clear();
    m_DefinitionReferences.clear();
    m_Fonts.clear();
    m_TextFields.clear();
    m_Cursors.clear();
    m_Bubbles.clear();
    // These point into the records freed just above, so they must not outlive them.
    m_pFont = nullptr;
    m_pTextField = nullptr;
    m_pCursor = nullptr;
    m_pBubble = nullptr;
}

void projekte::ProjectHead(const std::string& name) { m_pProject->SetName(name.c_str()); }

// The vector owns the record and m_pFont only borrows it. The pointer stays valid when later heads
// make the vector grow, because the vector moves the unique_ptr and not the record. The lines of
// the definition are filled in through this pointer until the next head replaces it.
void projekte::FontHead(const std::string& name) {
    m_Fonts.push_back(std::make_unique<FontPlus>(name.c_str()));
    m_pFont = m_Fonts.back().get();
}

void projekte::TextFieldHead(const std::string& name) {
    m_TextFields.push_back(std::make_unique<TextFieldPlus>(name.c_str()));
    m_pTextField = m_TextFields.back().get();
}

void projekte::CursorHead(const std::string& name) {
    m_Cursors.push_back(std::make_unique<CursorPlus>(name.c_str()));
    m_pCursor = m_Cursors.back().get();
}

void projekte::BubbleHead(const std::string& name) {
    m_Bubbles.push_back(std::make_unique<BubblePlus>(name.c_str()));
    m_pBubble = m_Bubbles.back().get();
}

// The name goes to the project and is also kept here, where SetData tests it for being empty and
// WriteFragment builds the target path from it. A second call replaces the first name.
void projekte::SetFilename(const std::string& file) {
    m_pProject->SetFilename(file.c_str());
    m_ProjectFileName = file;
}

// The page file is also noted as a dependency source. Page and string files share one list in the
// order they are read, and WriteFragment lists them in that order.
void projekte::AddPage(const std::string& file) {
    auto* page = new DynaPage;
    page->SetFilename(file.c_str());
    m_pProject->AddPage(page);
    m_DependencySources.push_back(file);
    page->SetProject(m_pProject);
}

void projekte::AddStringFile(const std::string& file) {
    m_pProject->AddStringFile(file.c_str());
    m_DependencySources.push_back(file);
}

void projekte::AddLibrary(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    m_pProject->AddLibrary(a.c_str(), b.c_str(), c.c_str(), d.c_str());
}

void projekte::AddLibrary16(const std::string& name) { m_pProject->AddLibrary16(name.c_str()); }

void projekte::SetFirstPage(const std::string& name) { m_pProject->SetFirstPage(name.c_str()); }

void projekte::SetProjectUndoAntialiasing(int on) { m_pProject->SetUndoAntialiasing(on); }

void projekte::SetProjectJPegQuality(short quality) { m_pProject->SetJPegQuality(quality); }

void projekte::SetObjectFileName(const std::string& file) {
    const CObString text(file.c_str());
    m_pBaseObject->SetFileName(&text);
}

// A line without parameters has no m_pPicParm; a null mask is then passed on, and there is nowhere
// to keep the position for later reports.
void projekte::NotePictureLine(const std::string& name, const std::string* file, int line) {
    ReferenceCheck::ReferPictureFiles(FileName(), line, name, file != nullptr ? file->c_str() : nullptr,
                                      m_pPicParm != nullptr ? static_cast<const char*>(m_pPicParm->mask) : nullptr);
    if (m_pPicParm != nullptr && FileName() != nullptr) m_pPicParm->at = ReferenceCheck::At(FileName(), line);
}

void projekte::Defined(const char* kind, const std::string& name, int line) {
    const int first = DefinedBefore(kind, name, line);
    if (first == 0) return;
    // The compile builds the first definition of a name; the second would be
    // left unused without a word.
    const std::string text = At(line) + kind + " '" + name + "' is defined twice in this file (first on line " +
                             std::to_string(first) + ")\n";
    yyerror(text.c_str());
}

void projekte::NoteLine(const char* kind, const std::string& name, int line) {
    // The key is kind, line end, name, for example "FONT BASEOBJECT" and "Big" on two lines, which
    // keeps a kind containing a blank apart from the name. emplace does not overwrite, so the
    // first line noted for a key stays.
    m_Lines.emplace(std::string(kind) + '\n' + name, line);
}

std::string projekte::AtLine(const char* kind, const std::string& name) const {
    auto found = m_Lines.find(std::string(kind) + '\n' + name);
    // A line the definition does not have: the definition's head.
    if (found == m_Lines.end()) {
        const std::string head = std::string(kind);
        const size_t blank = head.find(' ');
        // "FONT BASEOBJECT" falls back to "FONT DEFINITION" of the same name: the part before the
        // first blank plus " DEFINITION". A kind without a blank, such as "FONT", stands for the
        // line that uses the name and has no fallback.
        if (blank != std::string::npos) found = m_Lines.find(head.substr(0, blank) + " DEFINITION\n" + name);
    }
    if (found == m_Lines.end() || FileName() == nullptr) return std::string();
    return ReferenceCheck::At(FileName(), found->second);
}

// Needs a current cursor, so CursorHead must have run first. The key built here has to match the
// one BuildCursors passes to CheckDefinition, or the reference is never checked.
void projekte::ReferCursorPicture(const std::string& name, const char* keyword, int line) {
    const std::string cursor = static_cast<const char*>(m_pCursor->name);
    ReferInDefinition("CURSOR\n" + cursor, ReferenceCheck::Kind::kPictureOrSequence, name,
                      std::string(keyword) + " of cursor '" + cursor + "'", line);
}

void projekte::ReferBubbleSequence(const std::string& name, const char* keyword, int line) {
    const std::string bubble = static_cast<const char*>(m_pBubble->name);
    ReferInDefinition("BUBBLE\n" + bubble, ReferenceCheck::Kind::kSequence, name,
                      std::string(keyword) + " of bubble '" + bubble + "'", line);
}

void projekte::ReferInDefinition(const std::string& definition, ReferenceCheck::Kind kind, const std::string& name,
                                 const std::string& keyword, int line) {
    // Without an active check, or without a file name to report, nothing is recorded. The file
    // name test also protects ReferenceAt, which uses FileName() without testing it.
    if (ReferenceCheck::Current() == nullptr || FileName() == nullptr) return;
    m_DefinitionReferences.emplace(definition, ReferenceAt(kind, name, keyword, line));
}

// Hands the references held back for one definition to the active check. A definition the project
// never names doesn't get here, so its pictures and sequences are not checked and FreeDefinitions
// drops them.
void projekte::CheckDefinition(const std::string& definition) {
    ReferenceCheck* check = ReferenceCheck::Current();
    const auto [first, last] = m_DefinitionReferences.equal_range(definition);
    for (auto it = first; it != last; ++it) {
        if (check != nullptr) check->Refer(std::move(it->second));
    }
    // The entries were moved from and must not be used again. Erasing them also means that a
    // definition named twice by the project is checked only once.
    m_DefinitionReferences.erase(first, last);
}

// Unlike ReferInDefinition this hands the name to the check at once, whether or not a definition
// is later used.
void projekte::Refer(ReferenceCheck::Kind kind, const std::string& name, const std::string& keyword, int line) {
    ReferenceCheck* check = ReferenceCheck::Current();
    if (check == nullptr || FileName() == nullptr) return;
    check->Refer(ReferenceAt(kind, name, keyword, line));
}

ReferenceCheck::Reference projekte::ReferenceAt(ReferenceCheck::Kind kind, const std::string& name,
                                                const std::string& keyword, int line) const {
    ReferenceCheck::Reference reference;
    reference.kind = kind;
    reference.name = name;
    reference.keyword = keyword;
    reference.file = FileName();
    reference.line = line;
    return reference;
}

// ---- Completing the project -------------------------------------------------------

void projekte::SetData() {
    // Without an archive's name there is nothing to write, not even the
    // fragment (its name comes from the archive's).
    if (m_ProjectFileName.empty()) {
        NoArchive();
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
        return;
    }
    // Besides writing the dependency file, this loads the separately compiled base objects into
    // the project. It therefore has to come before the test for missing ones and before the
    // builders, which look base objects up by name.
    WriteFragment();
    if (StopForMissingBaseObjects()) return;

    // The defined base objects read their sequence scripts and join the project.
    for (const auto& plus : m_BaseObjects) {
        plus->object->CompileScript(DialogMode());
        m_pProject->AddBaseObject(plus->object);
        // Set only after the project has taken the object. If CompileScript throws, the flag is
        // still false and the object does not count as the project's.
        plus->added = true;
    }

    // The order matters: fonts and text fields need the base objects added above, and BuildBubbles
    // looks its fonts up in the project, so BuildFonts must run before it.
    BuildFonts();
    BuildTextFields();
    BuildCursors();
    BuildBubbles();
    // The builders have read the records by now. References of definitions that were not built are
    // discarded here, before the check is resolved.
    FreeDefinitions();

    // Pictures, their files and the sequences the definitions name are all
    // known now (the pages' names once the compile has read them): a name
    // that does not resolve stops the compile before it writes anything.
    if (ReferenceCheck* check = ReferenceCheck::Current();
        check != nullptr && check->Resolve(m_pProject, false, DialogMode()) > 0) {
        m_bReported = true;
        DObject::SetBlockAlloc(0);
        DObject::UseMemoryPool(nullptr);
        return;
    }

    const int compiled = m_pProject->Compile(m_pDialog, nullptr);
    // Block allocation and the pool are switched off before Save, whatever Compile returned. Only
    // a result of 1 leads to a saved project and sets m_bSaved.
    DObject::SetBlockAlloc(0);
    DObject::UseMemoryPool(nullptr);
    if (compiled == 1) {
        m_pProject->Save(nullptr);
        m_bSaved = true;
    }
}

void projekte::NoArchive() {
    const std::string file = DisplayName(FileName());
    compiler_reports::CountErrorIn(file);
    // m_bDefinitions chooses the wording: a file with definitions but no archive name lacks a
    // FILENAME, one without any definition is called empty.
    Report(file + (m_bDefinitions ? ": the project file names no archive: its PROJECT definition has no FILENAME"
                                  : ": the project file is empty"));
}

void projekte::WriteFragment() {
    // GetDestDir may return null, which must not reach a std::string, so an unset destination
    // becomes an empty prefix.
    const std::string destDir = m_pProject->GetDestDir() != nullptr ? m_pProject->GetDestDir() : "";
    CompileOutputs::MakeFolder(destDir.c_str());
    // The parts are joined without adding a separator, so the destination has to end in one:
    // "out/" and "game.dat" give "out/game.dat".
    const std::string target = destDir + m_ProjectFileName;
    DependencyFragment fragment(DependencyFragment::FileNameFor(target));
    fragment.Head(target);

    std::string lastWritten;
    bool written = false;
    for (const std::string& source : m_DependencySources) {
        CString found;
        // SearchFile returns 0 when it found the file. A source that isn't found is left out of
        // the fragment without a report here.
        if (m_pProject->SearchFile(source.c_str(), found) != 0) continue;
        const std::string path = static_cast<const char*>(found);
        // Only neighbours are compared: the paths a, a, b, a are written as a, b, a.
        if (written && path == lastWritten) continue;  // a repeat right after itself
        fragment.Entry(path);
        lastWritten = path;
        written = true;
    }

    LoadBaseObjectFiles(fragment, target);

    // Tested after the base object blocks have been added, so that their paths are covered too. In
    // console mode Stop returns, and the return below is what keeps the fragment from being
    // written.
    if (!fragment.Unwritable().empty()) {
        Stop(compiler_reports::Format(
            "Can't write the dependency file %s: the path %s holds a double quote or a line end",
            fragment.FileName().c_str(), fragment.Unwritable().c_str()));
        return;
    }
    fragment.Write();
}

void projekte::LoadBaseObjectFiles(DependencyFragment& fragment, const std::string& target) {
    const std::string destDir = m_pProject->GetDestDir() != nullptr ? m_pProject->GetDestDir() : "";
    for (const std::string& name : m_BaseObjectFiles) {
        const std::string path = compiler_reports::Format("%s%s.boc", destDir.c_str(), name.c_str());

        // The compiled base object loads outside this project's pool.
        MemoryPool* pool = DObject::GetMemoryPool();
        // The current pool is remembered and block allocation switched off, so that the load
        // doesn't allocate from the pool of the project being built.
        DObject::SetBlockAlloc(0);
        if (pool != nullptr) DObject::UseMemoryPool(nullptr);
        Project* loaded = VodororLoad(nullptr, path.c_str(), 1);
        if (loaded != nullptr) {
            loaded->Add2MasterProject(m_pProject);
        }
        // The load may have left another pool active. That one is released first, then the
        // remembered pool is put back. If there was no pool before, nothing is restored.
        if (pool != nullptr && DObject::GetMemoryPool() != pool) {
            if (DObject::GetMemoryPool() != nullptr) DObject::UseMemoryPool(nullptr);
            DObject::UseMemoryPool(pool);
        }
        // Switched on again whatever the setting was before the loop, so the caller must expect
        // block allocation to be on once a base object file has been handled.
        DObject::SetBlockAlloc(1);

        if (loaded == nullptr) {
            // The loop goes on with the next name; SetData asks about missing base objects once
            // the fragment is done.
            MissingBaseObjectArchive(name, path);
        } else if (!loaded->GetCollectionListPtr()->empty()) {
            // The pictures still belong to the project they were loaded with and are pointed at
            // the one being built. Only the first base object of the loaded list is visited.
            CObList* pictures = loaded->GetCollectionListPtr()->front()->GetPictures();
            for (POSITION at = pictures->GetHeadPosition(); at != nullptr;) {
                static_cast<ObjectPicture*>(pictures->GetNext(at))->SetProject(m_pProject);
            }
        }

        CString source;
        // The source is looked for even if the compiled file did not load, so a base object whose
        // ".bo" file is found gets its block in the fragment either way.
        if (m_pProject->SearchFile((name + ".bo").c_str(), source) == 0) {
            fragment.BaseObjectBlock(target, destDir, name, static_cast<const char*>(source));
        }
    }
}

// Used for hints only. After SetData has added the file's own base objects they can be in both
// lists, so a name may appear twice.
std::vector<std::string> projekte::BaseObjectNames() const {
    std::vector<std::string> names;
    for (BaseObject* object : *m_pProject->GetCollectionListPtr()) {
        if (object != nullptr && object->GetName() != nullptr) names.emplace_back(object->GetName());
    }
    for (const auto& plus : m_BaseObjects) {
        if (plus->object->GetName() != nullptr) names.emplace_back(plus->object->GetName());
    }
    return names;
}

// Base objects defined in the project file come first, so they hide a loaded one of the same name.
BaseObject* projekte::FindBaseObject(const CString& name) {
    for (const auto& plus : m_BaseObjects) {
        if (plus->object->IsNamed(name)) return plus->object;
    }
    return m_pProject->Baseobjects(name);
}

// Driven by the names the project lists, not by the definitions: a definition nobody lists builds
// nothing, and a name listed twice is built twice. The first definition whose name matches
// exactly, case included, is used.
void projekte::BuildFonts() {
    for (const std::string& name : m_FontNames) {
        FontPlus* definition = nullptr;
        for (const auto& font : m_Fonts) {
            if (std::strcmp(font->name, name.c_str()) == 0) {
                definition = font.get();
                break;
            }
        }
        if (definition == nullptr) {
            // The kind "FONT" gives the line where the project names the font. The reports further
            // down use "FONT BASEOBJECT" and "FONT DEFINITION", which lead to the definition
            // instead.
            Stop(AtLine("FONT", name) + compiler_reports::Format("Font %s not found", name.c_str()) +
                 ReferenceCheck::Hint(name, DefinitionNames(m_Fonts)));
            continue;  // console mode: nothing to build from
        }
        definition->used = 1;
        BaseObject* object = FindBaseObject(definition->baseObject);
        if (object == nullptr) {
            // A definition without a BASEOBJECT line has no line of its own to name, so AtLine
            // falls back to the head of the definition. The text makes the same distinction
            // between no name and an unknown one.
            Stop(AtLine("FONT BASEOBJECT", name) +
                 compiler_reports::Format("BaseObject of Font %s not found", name.c_str()) +
                 (definition->baseObject.IsEmpty() ? std::string(": the definition names no BASEOBJECT")
                                                   : ": no base object '" + std::string(definition->baseObject) + "'") +
                 ReferenceCheck::Hint(static_cast<const char*>(definition->baseObject), BaseObjectNames()));
        }
        if (definition->prefix.IsEmpty()) {
            Stop(AtLine("FONT DEFINITION", name) + compiler_reports::Format("Font %s has no prefix", name.c_str()));
        }
        m_pProject->AddFont(new Font(object, name.c_str(), definition->prefix, definition->singleCase,
                                     definition->ascent, definition->descent, definition->lineSpacing));
    }
}

void projekte::BuildTextFields() {
    for (const std::string& name : m_TextFieldNames) {
        TextFieldPlus* definition = nullptr;
        for (const auto& field : m_TextFields) {
            if (std::strcmp(field->name, name.c_str()) == 0) {
                definition = field.get();
                break;
            }
        }
        if (definition == nullptr) {
            Stop(AtLine("TEXTFIELD", name) + compiler_reports::Format("TextField %s not found", name.c_str()) +
                 ReferenceCheck::Hint(name, DefinitionNames(m_TextFields)));
            continue;
        }
        definition->used = 1;
        BaseObject* object = FindBaseObject(definition->baseObject);
        if (object == nullptr) {
            Stop(AtLine("TEXTFIELD BASEOBJECT", name) +
                 compiler_reports::Format("BaseObject of TextField %s not found", name.c_str()) +
                 (definition->baseObject.IsEmpty() ? std::string(": the definition names no BASEOBJECT")
                                                   : ": no base object '" + std::string(definition->baseObject) + "'") +
                 ReferenceCheck::Hint(static_cast<const char*>(definition->baseObject), BaseObjectNames()));
            // The fields are looked up through the base object, so in console mode, where Stop
            // returns, the text field has to be skipped.
            continue;
        }
        auto* textField =
            new TextField(name.c_str(), definition->offsetX, definition->offsetY, Alignment(definition->alignment));
        for (const auto& field : definition->fields) {
            ObjectPicture* picture = object->Pic(field->picture);
            if (picture == nullptr) {
                // In dialog mode Stop throws. The text field has not been given to the project
                // yet, so it is deleted here before the exception goes on.
                try {
                    Stop(AtLine("TEXTFIELD DEFINITION", name) +
                         compiler_reports::Format("Error: Field %s of TextField %s not found",
                                                  static_cast<const char*>(field->picture), name.c_str()));
                } catch (...) {
                    delete textField;
                    throw;
                }
            }
            textField->AddTextFieldField(new TextFieldField(picture, field->minimumWidth, field->maximumWidth));
        }
        m_pProject->AddTextField(textField);
    }
}

void projekte::BuildCursors() {
    for (const std::string& name : m_CursorNames) {
        CursorPlus* definition = nullptr;
        for (const auto& cursor : m_Cursors) {
            if (std::strcmp(cursor->name, name.c_str()) == 0) {
                definition = cursor.get();
                break;
            }
        }
        if (definition == nullptr) {
            Stop(AtLine("CURSOR", name) + compiler_reports::Format("Cursor %s not found", name.c_str()) +
                 ReferenceCheck::Hint(name, DefinitionNames(m_Cursors)));
            continue;
        }
        definition->used = 1;
        // Releases the picture names held back while the definition was read. The cursor itself
        // only receives names here; whether they exist is decided when SetData resolves the check.
        CheckDefinition("CURSOR\n" + name);
        auto* cursor = new DynaCursor(name.c_str());
        cursor->SetInactName(definition->inactive);
        cursor->SetActName(definition->active);
        cursor->SetRActName(definition->rightActive);
        cursor->SetRLActName(definition->rightLeftActive);
        cursor->SetFocusName(definition->focus);
        cursor->SetOffset(definition->offsetX, definition->offsetY);
        m_pProject->AddCursor(cursor);
    }
}

void projekte::BuildBubbles() {
    for (const std::string& name : m_BubbleNames) {
        BubblePlus* definition = nullptr;
        for (const auto& bubble : m_Bubbles) {
            if (std::strcmp(bubble->name, name.c_str()) == 0) {
                definition = bubble.get();
                break;
            }
        }
        if (definition == nullptr) {
            Stop(AtLine("BUBBLE", name) + compiler_reports::Format("Bubble %s not found", name.c_str()) +
                 ReferenceCheck::Hint(name, DefinitionNames(m_Bubbles)));
            continue;
        }
        definition->used = 1;
        CheckDefinition("BUBBLE\n" + name);
        auto* bubble = new Bubble(name.c_str(), definition->sequence, definition->toDieSequence, definition->textDelay);
        for (const auto& line : definition->lines) {
            // The search covers fonts already in the project, so a font that is defined but not
            // listed by the project is not found. For the same reason the hint below offers
            // m_FontNames and not the definitions.
            Font* font = m_pProject->SearchFont(line->font);
            if (font == nullptr) {
                // As for text fields, the bubble is not yet the project's when Stop throws in
                // dialog mode, so it must be deleted here.
                try {
                    Stop(AtLine("BUBBLE DEFINITION", name) +
                         compiler_reports::Format("Error: Font %s in Bubble %s not found",
                                                  static_cast<const char*>(line->font), name.c_str()) +
                         ReferenceCheck::Hint(static_cast<const char*>(line->font), m_FontNames));
                } catch (...) {
                    delete bubble;
                    throw;
                }
            }
            bubble->AddLine(new BubbleLine(font, line->x, line->y, Alignment(line->alignment), line->maximumWidth));
        }
        m_pProject->AddBubble(bubble);
    }
}
