#pragma once
// The compiler's entry (authoring build only): compiles a project file, or a
// base-object file (a path ending in ".bo", any letter case), with the
// progress dialog or in console mode (messages on standard output).  Every
// failure ends in a message; the call always returns.
#include <cctype>
#include <cstring>

extern "C" {

void CompileAnimation(const char* path, bool showProgress);
// The same compile; 0 when the archive was saved without any report, 1
// otherwise (syntax error in any script, stopping report, exception,
// cancelled selection, missing files or pictures), so that a build step can
// tell a failed compile.
int CompileAnimationEx(const char* path, bool showProgress);

}  // extern "C"

// Whether the compile takes the path for a base-object file: its last three
// characters are ".bo" in any letter case.  A shorter path is a project file.
inline bool IsBaseObjectFileName(const char* path) {
    const size_t length = std::strlen(path);
    if (length < 3) return false;
    const char* end = path + length - 3;
    return end[0] == '.' && std::tolower(static_cast<unsigned char>(end[1])) == 'b' &&
           std::tolower(static_cast<unsigned char>(end[2])) == 'o';
}
