#pragma once
// Stand-ins for the project services the pictures call, for the engine's
// tests: the current project, its archive form and string pool, and the
// files its search paths find, all set by the test.
#include <map>
#include <string>

#include "VodororDLL/runtime/Project.h"

class StringPool;

namespace doubles {

struct ProjectServices {
    Project* current = nullptr;
    bool cas = false;
    StringPool* pool = nullptr;
    std::map<std::string, std::string> files;  // name -> full path found
};

// The state the project double answers from; Reset puts it back to empty.
ProjectServices& Services();

// Sets the state for its lifetime, then empties it again.
class ScopedProjectServices {
public:
    explicit ScopedProjectServices(ProjectServices services) { Services() = std::move(services); }
    ~ScopedProjectServices() { Services() = ProjectServices{}; }
    ScopedProjectServices(const ScopedProjectServices&) = delete;
    ScopedProjectServices& operator=(const ScopedProjectServices&) = delete;
};

}  // namespace doubles
