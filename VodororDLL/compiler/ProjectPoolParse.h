#pragma once
// A script text parsed into a project, the objects the parse makes coming
// from the project's memory pool in blocks (authoring build only).
#include <functional>

class Parse;
class Project;

// Parses a copy of the text (null: empty) with the parser, which is given the
// project.  The project's pool is selected for the parse unless a pool is
// selected already (by a caller further out: it stays selected); `prepare`
// runs once the pool is selected, before the parse.  The pool is let go on
// every way out, a fatal scanner error's CUserException too.  Answers what
// yyparse answers; what was parsed before an error stays in the project.
int ParseInProjectPool(Parse& parser, const char* text, Project* project, const std::function<void()>& prepare = {});
