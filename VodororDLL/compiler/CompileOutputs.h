#pragma once
// The files one compile writes for a person to keep (authoring build only):
// project archives (".car", ".cas", ".boc"), picture and screen archives
// (".WYC", ".WYA"), the geometry cache (".PIN") and dependency fragments
// (".dep").  While a compile runs, each is written under a temporary name
// beside its own, "<name>.XXXXXX.compiling", and the compile entry renames
// them all into place when the compile succeeded (Commit) or removes them
// when it failed (Abandon): a failed compile leaves the files of the last
// good one as they were.
//
// The order of the renames keeps a killed compile from leaving a set that a
// launcher would play wrongly: a project archive names its companion
// archives, so the project archives being replaced are removed first, then
// the companions and fragments take their names, and the new project
// archives come last.  A kill in between leaves no project archive, which
// the launchers refuse by its name.
//
// A temporary is locked while the compile holds it; the first writer of a
// name in a later compile removes the temporaries of that name whose lock
// can be had (left by a compile that was killed).
//
// Outside a compile (no set current) writers write under the names
// themselves.  Everything runs on the compiler's thread.
#include <memory>
#include <string>
#include <vector>

#include "Platform/fs/NativeFile.h"
#include "Platform/mfc/String.h"

class CompileOutputs {
public:
    // A set for one compile; it is the current set until it is destroyed.
    // Its reports (a folder that cannot be made) go to a message box in
    // dialog mode and to standard output in console mode.
    explicit CompileOutputs(bool dialogMode);
    // Removes whatever was neither committed nor abandoned.
    ~CompileOutputs();
    CompileOutputs(const CompileOutputs&) = delete;
    CompileOutputs& operator=(const CompileOutputs&) = delete;

    static CompileOutputs* Current();

    // The name under which the file `path` (the compiler's form: '\' or
    // '/', any letter case) is to be written.  With a current set: a
    // temporary beside it, made now (a second call for the same file in one
    // compile answers the same temporary), its folder made first when it is
    // missing (MakeFolder).  Without one: `path` itself.  A temporary that
    // cannot be made throws CFileException naming `path`.
    static CString WriteName(const char* path);
    // The name under which the compile reads `path` back: the temporary when
    // the current compile has written it, else `path` itself.
    static CString ReadName(const char* path);
    // Makes the folder with every missing parent.  With a current set a
    // folder made is remembered for the compile's summary, and a folder that
    // cannot be made is reported once, naming it and the reason, and stops
    // the compile (CUserException) in both modes.  Without one, failures
    // are left to the writer that needs the folder.
    static void MakeFolder(const char* folder);

    // Keeps the dependency fragments even when the compile fails: set when
    // the compile stops because compiled base objects are missing, so that
    // the make tool learns how to build them.
    void KeepFragmentsOnFailure() { m_bKeepFragments = true; }

    // Puts every file written into place (order above), makes the data and
    // the names durable and answers true; false with `failure` the report
    // when a step failed (the files not yet in place are removed).
    bool Commit(std::string& failure);
    // Removes every temporary (the fragments are put into place instead when
    // KeepFragmentsOnFailure was set), then the folders this compile made
    // that are still empty.
    void Abandon();

    // The files put into place and the folders made, as the person names
    // them ('/' separators), in the order they were written and made.
    const std::vector<std::string>& Committed() const { return m_Committed; }
    const std::vector<std::string>& MadeFolders() const { return m_MadeFolders; }

private:
    struct Pending {
        std::string target;  // native names
        std::string temp;
        platform::File held;
        bool projectArchive = false;
        bool fragment = false;
    };

    Pending* Find(const std::string& native);
    Pending& Add(const std::string& native, const char* path);
    // Makes the native folder; false after the report of a failure.
    bool MakeNativeFolder(const std::string& native);
    // Renames one temporary into place; false with the report.
    bool Place(Pending& pending, std::string& failure);
    void RemoveTemporaries();

    bool m_bDialogMode;
    bool m_bKeepFragments = false;
    std::vector<std::unique_ptr<Pending>> m_Pending;
    std::vector<std::string> m_Committed;
    std::vector<std::string> m_MadeFolders;
    std::vector<std::string> m_MadeLevels;  // native, outermost first
    CompileOutputs* m_pPrevious;
};
