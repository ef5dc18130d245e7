// The runtime's answers to the foundation's services (Sources/RuntimeServices.h).
#include "VodororDLL/runtime/project/FoundationServices.h"

#include "Sources/RuntimeServices.h"
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/project/LocString.h"
#include "VodororDLL/runtime/project/Project.h"

namespace {

// Wraps the project's pool, the current string language and the build's storing flag in plain
// functions and registers their addresses together. The language is read at each call, so a later
// change shows; the project must not be null.
MemoryPool* PoolOfProject(Project* project) { return project->GetMemoryPool(); }
int EngineLanguage() { return LocString::GetLanguage(); }
bool EngineStoresArchives() { return kStoresArchives; }

}  // namespace

void RegisterFoundationServices() {
    RuntimeServices services;
    services.memoryPoolOf = &PoolOfProject;
    services.language = &EngineLanguage;
    services.storesArchives = &EngineStoresArchives;
    SetRuntimeServices(services);
}
