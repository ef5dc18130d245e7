// Kept apart from the pool itself: it calls into the runtime, so programs
// that use archived objects without the runtime do not need it.
#include "Sources/DObject.h"
#include "Sources/RuntimeServices.h"

void MemoryPool::UseMemoryPoolOfProject(Project* project) {
    DObject::UseMemoryPool(project != nullptr ? RuntimeMemoryPoolOf(project) : nullptr);
}
