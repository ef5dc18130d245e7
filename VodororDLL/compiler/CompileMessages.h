#pragma once
// Texts of the compile's reports that a person acts on (authoring build
// only): the language they are in, where a file named by a script was
// looked for, and where a base object's SCRIPT line stands.
//
// Reports are in English unless the user's language (LC_ALL, LC_MESSAGES,
// LANG) is German; then the German texts of the old compiler are kept.
// File names in scripts are found as given, then along the project's PATH
// folders, and relative names (PATH folders included) are taken from the
// folder the compile runs in, not from the project file's folder: the
// reports say so, since a compile run from another folder finds nothing.
#include <string>

class BaseObject;
class Project;

namespace compile_messages {

// True when the reports are in German.
bool InGerman();

// Remembers the file and line of the SCRIPT line of a base object while its
// file is read, for the report of a script that is not found; forgotten when
// the parser that read it lets its project go, and all at the end of the
// compile.
void RememberScriptLine(const BaseObject* object, const std::string& file, int line);
void ForgetScriptLine(const BaseObject* object);
void ForgetScriptLines();

// Where `name` was looked for: the name as given and the name in each PATH
// folder of the project (then of its master), and the folder relative
// names are taken from, e.g. "looked for: scene.seq, scripts\scene.seq
// (relative names are taken from the current folder /home/me/show, not
// from the project file's folder)".
std::string LookedFor(Project* project, const char* name);

// "Script %s nicht gefunden" / "Script %s not found", with the file and line
// of the SCRIPT line in front when known and where it was looked for.
std::string ScriptNotFound(const BaseObject* object, Project* project, const char* script);

}  // namespace compile_messages
