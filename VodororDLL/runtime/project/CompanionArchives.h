#pragma once
// The archives a compiled project names beside its own archive, which its
// pages read while they load: the picture archive "<file name>.WYC" of every
// base object that has pictures, and the screen archive "<name>.WYA" of every
// page that does not ask for true colour (one per name its file name can
// give; a page drawn in the project's colour mode reads it when that mode is
// 256 colours).  The compile writes exactly these next to the project
// archive.
//
// A host checks them once the project has loaded
// (Project::FindCompanionProblem), so
// that a presentation with a missing or unreadable companion is refused
// before it runs instead of showing pages without their pictures.  A
// companion that fails while a page loads (damaged, or gone since) makes the
// screen activation throw CompanionArchiveException naming it.
#include <string>

#include "Platform/mfc/Exceptions.h"

class Project;

struct CompanionProblem {
    enum Fault {
        kNone,
        kMissing,     // found nowhere along the search paths
        kNoAccess,    // there, but it may not be read
        kUnreadable,  // there, but opening or reading it failed otherwise
        kEmpty,       // there, but empty
        kDamaged,     // read, but its content is damaged or incomplete
    };
    Fault fault = kNone;
    // The file as found; for a missing one, where it belongs: the project
    // archive's folder and the name.
    std::string file;

    explicit operator bool() const { return fault != kNone; }
};

// A companion archive that a page could not use.  It is the engine's user
// exception, which the callers of the screen activation already expect;
// when a screen activation throws it, the engine has shown no box of its
// own (its alerts went to the trace log), and the host names the file and
// the reason to the person.
class CompanionArchiveException : public CUserException {
public:
    explicit CompanionArchiveException(CompanionProblem problem) : problem(std::move(problem)) {}
    CompanionProblem problem;
};

// What is wrong with a companion archive found at `path`: it cannot be
// opened for reading, or it is empty.  None when it opens and holds bytes.
CompanionProblem CheckCompanionFile(const char* path);

// Why reading the companion archive at `path` failed: what CheckCompanionFile
// finds, else that its content is damaged.
CompanionProblem DiagnoseCompanionFailure(const char* path);

// The problem of a companion `name` found nowhere along the project's search
// paths: missing, named in the project archive's folder.
CompanionProblem MissingCompanion(const Project* project, const char* name);
