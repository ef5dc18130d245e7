#pragma once
// Gradation presets: named sets of the gradation editor's four curves and
// view flags, kept as small text files with the extension ".fp2" in three
// preset folders (User, factory, Temp) beside a fourth folder for pictures.
//
// This is the editor's preset core without any window: the editor copies its
// preset-relevant state into a GradationPresetState, calls these functions
// and copies the state back; every text a person must see (file errors, the
// damaged-file message, notices, questions) is returned for the caller to
// show, in the order it is to be shown.  The caller repaints, refreshes its
// toolbar and applies to the filters as the results say.
//
// Names and paths here are the system's text (Windows-1252) with '/' as the
// separator; the file layer maps them (Platform/fs/NativePath.h).  A preset's
// name is its file name without ".fp2".
//
// No state of its own; every function may run on any thread, but the files
// of one folder are not guarded against two writers at once.
#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "VeviVevade/color/tone/GradationCurve.h"

enum PresetSource {
    PresetSourceUser = 0,
    PresetSourceFactory = 1,  // read-only in the editor
    PresetSourceTemp = 2,
};

// What a preset holds of the editor: the four curves (grey, red, green, blue,
// each with its nodes, linear flag and selected node) and the view flags.
struct GradationPresetState {
    std::array<CGradationCurve, 4> curves;
    bool luminance = true;
    int activeChannel = 0;  // 0 grey, 1 red, 2 green, 3 blue
    bool percent = false;
    bool grid = true;
    bool onlyActive = false;
};

// The outcome of a preset operation: whether it did its work, and the texts
// to show the person, one message box each, in order (empty when nothing is
// to be shown).
struct PresetOutcome {
    bool ok = false;
    std::vector<std::string> messages;
};

// The message shown when a preset cannot be loaded.
extern const char* const kPresetDamagedMessage;

// ---- Folders ----

// The folder under which the preset folders live, with a trailing '/':
// platform::UserDataFolder() as system text.
std::string GetGradationAppFolder();
// The folder of a source, without a trailing separator: the app folder and
// "User_Presets_Gradation", "Factory_Presets_Gradation" or
// "Temp_Presets_Gradation".  An unknown source gives the User folder.
std::string GetPresetFolder(PresetSource source);
// The app folder and "Bilder_Gradation" (only created, never used here).
std::string GetGradationPictureFolder();

// Creates the missing folders among User, factory, Temp and pictures, in
// that order (the app folder too when needed).  The whole text of the box
// that tells which folders were created now (heading and one line per
// folder), or empty when none had to be created.
std::string EnsurePresetFolders();

// ---- The list of a source ----

// The names of the ".fp2" files of a folder (extension matched without
// regard to letter case, cut off), in the order of the sorted preset list:
// letter case ignored (Windows-1252), equal names in byte order.  Empty when
// the folder cannot be listed.
std::vector<std::string> ListPresetsInFolder(const std::string& folder);
std::vector<std::string> ListPresets(PresetSource source);

// The notice shown in the help box when a source has no preset (headline,
// empty line, three lines, joined with '\n').
std::string EmptyPresetNotice(PresetSource source);

// The path of a preset: the source's folder, '/', the name and ".fp2".
std::string PresetPath(PresetSource source, const std::string& name);

// ---- Reading and writing ----

// The Version 2 text of the state, as written.
std::string FormatPresetText(const GradationPresetState& state);

// How a preset text was read.
enum class PresetTextRead {
    Version2,  // loaded
    Version1,  // loaded from the older format (its flags are not in it)
    Damaged,   // no preset header, an unknown version, or a damaged section
};

// Reads a preset text into the state, the core of ReadPresetFile without
// the file: a section is taken whole or not at all, and reading stops at the
// first damaged one (what was read before it stays).  A Version 2 key that
// is missing, a count outside 2..12, nodes outside 0..255 or not strictly
// ascending in x, or a channel other than 0..3 is damage.  On success the
// grey and red curves are sorted by x with constraint mode 1.
PresetTextRead ReadPresetText(std::string_view text, GradationPresetState& state);

// Writes the Version 2 text as the file: to a new file in the same folder,
// renamed over the path only when whole, so a failed write leaves an old
// file as it was.  On failure ok is false with the file-error message.
PresetOutcome WritePresetFile(const std::string& path, const GradationPresetState& state);

// Reads a Version 2 or Version 1 preset into the state.  A Version 1 file is
// rewritten as Version 2 (with the state's flags) when rewriteVersion1 is
// set.  On failure ok is false and the messages hold the file-error message,
// if any, then kPresetDamagedMessage; what was read before a damaged section
// stays in the state (the caller keeps it but neither repaints nor applies).
// On success the grey and red curves are sorted by x with constraint mode 1,
// and the caller refreshes its toolbar, repaints and applies.  A failed
// rewrite of a Version 1 file still loads (ok) with the file-error message.
// Files larger than kMaxPresetFileSize are damaged.
constexpr size_t kMaxPresetFileSize = 64 * 1024;
PresetOutcome ReadPresetFile(const std::string& path, GradationPresetState& state, bool rewriteVersion1);

// Loads the named preset of a source (ReadPresetFile on PresetPath; Version 1
// files are rewritten in the User and Temp folders only).
PresetOutcome LoadPreset(PresetSource source, const std::string& name, GradationPresetState& state);

// ---- Save ----

// Whether a typed name may be saved: it must not hold '/' or '\'.  Every
// other name, the empty one included, is used as typed.
bool IsValidPresetName(const std::string& name);
// The message shown for a refused name.
std::string InvalidPresetNameMessage(const std::string& name);

// Saves the state under the typed name in the User folder (created when
// missing).  A refused name writes nothing: ok false with
// InvalidPresetNameMessage.
PresetOutcome SaveUserPreset(const std::string& name, const GradationPresetState& state);

// The automatic name of the next Temp preset for the Temp list in list
// order: "Nr_%03d" with the first number after the unbroken run that starts
// at 1 (a name counts with the decimal after "Nr_", read as atoi reads it;
// a number beyond int is none).  A number that some name already holds, in
// whatever spelling ("Nr_2", "Nr_002", "nr_002": file names match without
// regard to letter case), is passed over for the next one, so an existing
// draft is never overwritten.
std::string NextTempPresetName(const std::vector<std::string>& sortedNames);

// Saves the state in the Temp folder under NextTempPresetName of its current
// list; *savedName (when given) receives the name for the list to select.
PresetOutcome SaveTempPreset(const GradationPresetState& state, std::string* savedName = nullptr);

// ---- Delete ----

// The question asked before a User preset is deleted (OK and Cancel).
std::string DeletePresetQuestion(const std::string& name);

// Deletes the named preset of a User or Temp source (a factory preset is
// never deleted: false).  A file that is already gone is no failure.
bool DeletePreset(PresetSource source, const std::string& name);

// The list index to select after deleting the entry at deletedIndex, with
// newCount entries left: the same index, else the new last entry; -1 (no
// selection) when the list is empty.
int SelectionAfterDelete(int deletedIndex, int newCount);

// ---- View ----

// Opens the named preset with the desktop's program for it
// (platform::CurrentDesktopOpener().Open) when the file exists and lies
// inside the source's folder; otherwise, or when nothing could be opened, ok
// is false with a message naming the file and the reason.
PresetOutcome ViewPreset(PresetSource source, const std::string& name);
