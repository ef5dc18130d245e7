#pragma once
// The compiler's entry (authoring build only): compiles a project file, or a
// base-object file (a path ending in ".bo", any letter case), with the
// progress dialog or in console mode (messages on standard output).  Every
// failure ends in a message; the call always returns.

extern "C" {

void CompileAnimation(const char* path, bool showProgress);
// The same compile; 0 when the archive was saved without any report, 1
// otherwise (syntax error, stopping report, exception, cancelled selection,
// missing files), so that a build step can tell a failed compile.
int CompileAnimationEx(const char* path, bool showProgress);

}  // extern "C"
