#pragma once
// The compiler's entry (authoring build only): compiles a project file, or a
// base-object file (a path ending in ".bo", any letter case), with the
// progress dialog or in console mode (messages on standard output).  Every
// failure ends in a message; the call always returns.
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

extern "C" {

void CompileAnimation(const char* path, bool showProgress);
// The same compile; 0 when the archive was saved without any report, 1
// otherwise (syntax error in any script, stopping report, exception,
// cancelled selection, missing files or pictures), so that a build step can
// tell a failed compile.
int CompileAnimationEx(const char* path, bool showProgress);

}  // extern "C"

// What a compile left for a caller that reports it in one line.
struct CompileOutcome {
    std::vector<std::string> written;      // the files put into place ('/' separators)
    std::vector<std::string> madeFolders;  // the folders the compile made
    std::string notes;                     // "94 pictures have an alpha channel"; empty without notes
    std::string failure;                   // a failed compile's last word: "2 errors in 2 files; nothing written"
};

// CompileAnimationEx for a caller that reports the compile itself: with
// `outcome` given, what the compile wrote and noted, and the summary of a
// failed compile, are handed back instead of being shown, and with noteBoxes false dialog mode shows no box that
// only informs (the notes are counted in the outcome all the same).
//
// Every file a compile writes goes to a temporary name beside its own and
// takes its name only when the whole compile succeeded: a failed compile
// leaves the files of the last good one as they were (CompileOutputs.h).
int CompileFile(const char* path, bool showProgress, bool noteBoxes, CompileOutcome* outcome);

// Whether the compile takes the path for a base-object file: its last three
// characters are ".bo" in any letter case.  A shorter path is a project file.
inline bool IsBaseObjectFileName(const char* path) {
    const size_t length = std::strlen(path);
    if (length < 3) return false;
    const char* end = path + length - 3;
    return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 'b' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'o';
}
