#pragma once
// What the project and base-object grammars keep between reading a file and
// building its engine objects (authoring build only): the definitions of
// fonts, text fields, cursors and bubbles ("Plus" records), the wrapper of
// a base object defined in a project file, the parameters of one picture
// line, and the compiler's reports.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/String.h"

class BaseObject;
class ObjectPicture;
class Project;

// A FONT definition of a project file.
struct FontPlus {
    explicit FontPlus(const char* name);
    void Kill() { delete this; }

    CString name;
    CString baseObject;
    CString prefix;
    int32_t used = 0;
    short singleCase = 0;
    uint32_t colour = 0;  // COLORREF; kept, reaches no font
    short ascent = 0;
    short descent = 0;
    short lineSpacing = 0;
};

// One FIELD of a TEXTFIELD definition.
struct TextFieldFieldPlus {
    TextFieldFieldPlus(const char* picture, short minimum, short maximum);
    void Kill() { delete this; }

    CString picture;
    short minimumWidth = 0;
    short maximumWidth = 0;
};

// A TEXTFIELD definition; owns its field records.
struct TextFieldPlus {
    explicit TextFieldPlus(const char* name);
    void Kill() { delete this; }

    CString name;
    CString baseObject;
    int32_t used = 0;
    std::vector<std::unique_ptr<TextFieldFieldPlus>> fields;
    short offsetX = 0;
    short offsetY = 0;
    int32_t alignment = 1;  // TextObjectNS::Alignment
};

// A CURSOR definition.
struct CursorPlus {
    explicit CursorPlus(const char* name);
    void Kill() { delete this; }

    CString name;
    int32_t used = 0;
    CString inactive;
    CString active;
    CString rightActive;
    CString rightLeftActive;
    CString focus;
    short offsetX = 0;
    short offsetY = 0;
};

// One TEXT line of a BUBBLE definition.
struct BubbleLinePlus {
    BubbleLinePlus(const char* font, short x, short y, int32_t alignment, short maximumWidth);
    void Kill() { delete this; }

    CString font;
    short x = 0;
    short y = 0;
    int32_t alignment = 1;
    short maximumWidth = 0;
};

// A BUBBLE definition; owns its line records.
struct BubblePlus {
    explicit BubblePlus(const char* name);
    void Kill() { delete this; }

    CString name;
    CString sequence;
    CString toDieSequence;
    short textDelay = 0;
    std::vector<std::unique_ptr<BubbleLinePlus>> lines;
    int32_t used = 0;
};

// A base object defined in a project file.  Kill frees only the wrapper:
// the base object belongs to the project once SetData has added it.
struct BaseObjectPlus {
    explicit BaseObjectPlus(BaseObject* object) : object(object) {}
    void Kill() { delete this; }

    BaseObject* object;
    bool added = false;  // the project owns the base object
};

// The parameters of one picture line, from "{" to "}".
struct PicParm {
    PicParm() = default;

    CString mask;  // empty: no mask file
    short weight = 1;
    int32_t multi = 0;  // read by nothing
    int32_t hotspotGiven = 0;
    short hotspotX = 0;
    short hotspotY = 0;
    int32_t boxGiven = 0;
    short boxWidth = 0;
    short boxHeight = 0;
    short scale = 100;
    int32_t loadOnDemand = 0;
    int32_t noDither = 0;
    short maskTolerance = 255;
    int32_t undoAntialiasing = 0;  // copied from the base object at "{"
    short jpegQuality = -1;        // likewise
    std::string at;                // "<file>:<line>: " of the line, for its reports

    // The picture of the line, added to the base object.  A scale of 0 or
    // less would make bitmaps of no size: a stopping report naming the
    // picture, and no picture.  `file` null or empty: no picture file.
    ObjectPicture* AddPicture(Project* project, BaseObject* object, const char* name, const char* file,
                              bool dialogMode) const;
};

// The compiler's reports.  Dialog mode shows them in message boxes;
// console mode prints each as a line on the standard output stream.
namespace compiler_reports {

// printf-style into a string that grows as needed.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The text on the standard output stream (UTF-8), as it stands.
void Write(const std::string& text);
// The text and a line end on the standard output stream (UTF-8).
void Print(const std::string& text);
// A report that does not stop the compile.
void Show(const std::string& text, bool dialogMode);
// A stopping report: in dialog mode a message box and CUserException, in
// console mode a printed line, after which the caller goes on.  Counts as
// an error.
void Stop(const std::string& text, bool dialogMode);

// The errors the compiler reported in this process so far: stopping
// reports, syntax errors of every grammar, and sources or pictures a compile
// could not find or read.  Console mode goes on after most of them, so the
// compiler entry compares the count before and after a compile to tell a
// failed one.
unsigned ErrorCount();
// Counts an error; a report that begins "<file>:<line>: " (or "File not
// found: <file>") also notes its file for the compile's summary.
void CountError(const std::string& report = std::string());
// Counts an error of the file.
void CountErrorIn(const std::string& file);

// The files the errors counted since the last StartSummary named.
void StartSummary();
size_t FilesWithErrors();
// The last word of a compile that failed: "2 errors in 2 files; nothing
// written" (`errors` counted during it; `kept` the files it put in place
// all the same, which replace "nothing").
std::string FailureSummary(unsigned errors, const std::vector<std::string>& kept);

}  // namespace compiler_reports
