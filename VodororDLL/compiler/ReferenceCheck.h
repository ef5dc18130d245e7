#pragma once
// The names that scripts use, resolved once the whole project has been read
// (authoring build only).  While a project file or a base-object file is
// compiled, its parsers record every name that must stand for something of
// the project (a page, a string-table key, a base object, a sequence, a
// picture, a picture file ...) with the file and line that use it; names
// may be defined after their use or in other files.  Before anything is
// written the compile resolves them; each one that does not resolve is an
// error "<file>:<line>: ...", with the nearest known name as a hint.
//
// Scripts the engine compiles at run time (a page loader, a page
// component) are parsed without a check: their names may refer to the
// project of the host that runs them.
#include <string>
#include <vector>

class BaseObject;
class DynaPage;
class Project;

class ReferenceCheck {
public:
    // What a name must stand for.
    enum class Kind {
        kPage,               // a page script of the project
        kStringKey,          // a label of a string table
        kBaseObject,         // a base object of the project
        kSequence,           // a sequence of a base object of the project
        kPicture,            // a picture of a base object of the project
        kPictureOrSequence,  // either
        kCursor,             // a cursor of the project
        kObject,             // an object declared on the page, or a sequence or picture
        kButton,             // a button declared on the page
        kText,               // a text or formatted text declared on the page
        kEdit,               // an edit field or scroll list declared on the page
        kPictureFile,        // a picture or mask file along the project's search paths
        kDialog,             // a dialog declared on the page
        kRadio,              // a radio group declared on the page
        kMenu,               // a menu declared on the page
        kBubble,             // a bubble declared on the page
        kProjectBubble,      // a bubble the project file defines
    };

    struct Reference {
        Kind kind = Kind::kPage;
        std::string name;
        std::string keyword;  // what names it ("GOTO", "SEQUENCE of object 'ball'" ...)
        std::string file;     // the script, as the parser was given it
        int line = 0;
        DynaPage* page = nullptr;  // the page script that holds a page-local name
        std::string owner;         // kPictureFile: the picture the file is for
    };

    // The check of the compile running on this thread, or null.
    static ReferenceCheck* Current();

    // Installs a check for one compile, for its lifetime.  A base-object
    // file is compiled without the project that will show it: names its
    // sequences take from other base objects are then only noted.
    class Scope {
    public:
        explicit Scope(bool baseObjectFile);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReferenceCheck* m_pCheck;  // owned
        ReferenceCheck* m_pOuter;
    };

    // Records a name to resolve.
    void Refer(Reference reference);
    // Whether the kind names a declaration of the page that uses it.
    static bool IsPageLocal(Kind kind) {
        return kind == Kind::kObject || kind == Kind::kButton || kind == Kind::kText || kind == Kind::kEdit ||
               kind == Kind::kDialog || kind == Kind::kRadio || kind == Kind::kMenu || kind == Kind::kBubble;
    }

    // A script that defines names of this kind stopped with a syntax error:
    // it may have defined any such name after the error, so a name of the
    // kind that does not resolve is not reported (the syntax error is).  A
    // sequence script's sequences are also the names of objects and of
    // button and cursor pictures.
    void DefinitionsLost(Kind kind);
    // Records the files of a picture line (`file` and `mask` may be null or
    // empty: none), when a check is installed.
    static void ReferPictureFiles(const char* script, int line, const std::string& picture, const char* file,
                                  const char* mask);

    // Resolves the names recorded so far against the project and forgets
    // them; page names wait until the pages have been read (`pagesRead`).
    // Every name that does not resolve is reported (one message box in
    // dialog mode, printed lines in console mode) and counted as an error;
    // answers their number.
    int Resolve(Project* project, bool pagesRead, bool dialogMode);

    // Reports errors a parser found itself ("<file>:<line>: ..." each): each
    // counted, all shown at once (one message box in dialog mode).
    static void Report(const std::vector<std::string>& errors, bool dialogMode);

    // The candidate nearest to the name when one is close enough to be
    // what was meant (the same but for letter case, or letters added,
    // dropped, changed or swapped: two in a name of six letters or more,
    // one in a name of three to five), else empty.
    static std::string Nearest(const std::string& name, const std::vector<std::string>& candidates);
    // " (did you mean 'x'?)" for the nearest candidate, or empty.
    static std::string Hint(const std::string& name, const std::vector<std::string>& candidates);

    // "<file>:<line>: " with '/' between folders.
    static std::string At(const std::string& file, int line);

private:
    // The message for a name that does not resolve, or empty when it does.
    std::string Unresolved(const Reference& reference, Project* project, bool& warningOnly) const;

    std::vector<Reference> m_References;
    std::vector<Kind> m_Lost;  // DefinitionsLost
    bool m_bBaseObjectFile = false;
};
