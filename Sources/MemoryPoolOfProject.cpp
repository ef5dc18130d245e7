// Kept apart from the pool itself: it is the one place where the foundation
// calls into the runtime's Project, so programs that use archived objects
// without the runtime do not need it.
#include "Sources/DObject.h"
#include "VodororDLL/runtime/Project.h"

void MemoryPool::UseMemoryPoolOfProject(Project* project) {
    DObject::UseMemoryPool(project != nullptr ? project->GetMemoryPool() : nullptr);
}
