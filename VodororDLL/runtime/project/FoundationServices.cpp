// The runtime's answers to the foundation's calls (Sources/RuntimeServices.h).
#include "Sources/RuntimeServices.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"

MemoryPool* RuntimeMemoryPoolOf(Project* project) { return project->GetMemoryPool(); }

int RuntimeLanguage() { return LocString::GetLanguage(); }
