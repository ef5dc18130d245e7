/*
 * Builds the texts that tell a person where a file was searched for and which SCRIPT line asked
 * for it. A map shared by the whole compile ties each base object's address to a "file:line" text;
 * ScriptNotFound puts that text in front of the list LookedFor assembles. InGerman is asked anew
 * for each text.
 */
#include "VodororDLL/compiler/CompileMessages.h"

#include <map>

#include "Platform/fs/Io.h"
#include "Platform/kernel/Locale.h"
#include "Sources/CObString.h"
#include "Sources/FilePath.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

// The SCRIPT lines of the compile that runs, by base object.
std::map<const BaseObject*, std::string>& ScriptLines() {
    static std::map<const BaseObject*, std::string> lines;
    return lines;
}

std::string CurrentFolder() {
    char buffer[4096] = "";
    // The call answers 0 on failure and the needed size when the buffer is too small, so both
    // cases fall back to ".".
    const DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string(".");
}

// Folder and name are joined without a separator, so a PATH entry has to bring its own: "scripts\"
// and "scene.seq" add ", scripts\scene.seq". A null project or one without a file path adds
// nothing.
void AddPlaces(Project* project, const char* name, std::string& places) {
    if (project == nullptr || project->GetFilePath() == nullptr) return;
    CObList* folders = project->GetFilePath()->GetPathList();
    for (POSITION at = folders->GetHeadPosition(); at != nullptr;) {
        places += ", " + std::string(static_cast<const char*>(*static_cast<CObString*>(folders->GetNext(at)))) + name;
    }
}

}  // namespace

namespace compile_messages {

bool InGerman() { return PRIMARYLANGID(GetUserDefaultLangID()) == LANG_GERMAN; }

// A second call for the same object replaces its line. The key is a bare address, so an entry must
// be forgotten once its object is freed, or a new object at that address would inherit the line.
void RememberScriptLine(const BaseObject* object, const std::string& file, int line) {
    ScriptLines()[object] = file + ":" + std::to_string(line);
}

void ForgetScriptLine(const BaseObject* object) { ScriptLines().erase(object); }

void ForgetScriptLines() { ScriptLines().clear(); }

std::string LookedFor(Project* project, const char* name) {
    const std::string file = name != nullptr ? name : "";
    std::string places = file;
    AddPlaces(project, file.c_str(), places);
    if (project != nullptr) AddPlaces(project->GetMasterProject(), file.c_str(), places);
    const std::string folder = CurrentFolder();
    if (InGerman()) {
        return "gesucht: " + places + " (relative Namen gelten ab dem aktuellen Ordner " + folder +
               ", nicht ab dem Ordner der Projektdatei)";
    }
    return "looked for: " + places + " (relative names are taken from the current folder " + folder +
           ", not from the project file's folder)";
}

std::string ScriptNotFound(const BaseObject* object, Project* project, const char* script) {
    std::string text;
    // Uses find, since operator[] would add an empty entry for an unknown object and put a bare ":
    // " in front.
    const auto line = ScriptLines().find(object);
    if (line != ScriptLines().end()) text = line->second + ": ";
    text += std::string("Script ") + (script != nullptr ? script : "") +
            (InGerman() ? " nicht gefunden; " : " not found; ") + LookedFor(project, script);
    return text;
}

}  // namespace compile_messages
