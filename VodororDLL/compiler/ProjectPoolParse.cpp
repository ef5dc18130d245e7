/*
 * Runs one parse of a script text with the project's memory pool selected and block allocation on,
 * and undoes both through a local destructor.
 */
#include "VodororDLL/compiler/ProjectPoolParse.h"

#include <sstream>
#include <string>

#include "Sources/DObject.h"
#include "VodororDLL/compiler/Parse.h"
#include "VodororDLL/runtime/project/Project.h"

int ParseInProjectPool(Parse& parser, const char* text, Project* project, const std::function<void()>& prepare) {
    parser.SetIStream(*new std::istringstream(std::string(text != nullptr ? text : "")));  // the parser owns it
    parser.SetProject(project);
    MemoryPool* const pool = project != nullptr ? project->GetMemoryPool() : nullptr;
    const bool select = pool != nullptr && DObject::GetMemoryPool() == nullptr;
    if (select) DObject::UseMemoryPool(pool);
    DObject::SetBlockAlloc(1);
    // Constructed before prepare and yyparse run, so an exception from either still ends block
    // allocation and clears the pool, if it was selected here.
    struct Restore {
        bool select;
        ~Restore() {
            DObject::SetBlockAlloc(0);
            if (select) DObject::UseMemoryPool(nullptr);
        }
    } restore{select};
    if (prepare) prepare();
    return parser.yyparse();
}
