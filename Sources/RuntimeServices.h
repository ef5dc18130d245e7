#pragma once
// The services of the engine's runtime that the foundation uses.  The
// foundation does not link the runtime: the engine registers its answers
// when it starts (VodororDLL/runtime/project/FoundationServices.cpp), and
// until then, or in a program without the engine, the defaults answer.
class MemoryPool;
class Project;

struct RuntimeServices {
    // The project's own pool of blocks (Project::GetMemoryPool).  Default:
    // no pool, so objects come from the heap.
    MemoryPool* (*memoryPoolOf)(Project* project) = nullptr;
    // The engine's string language (LocString::GetLanguage); 2 is German.
    // Default: 0 (English).
    int (*language)() = nullptr;
    // Whether archived objects store themselves: false in the engine's
    // player build, whose Serialize returns at once when storing.  Default:
    // true.
    bool (*storesArchives)() = nullptr;
};

// Installs the services; a null member puts that service's default back.
void SetRuntimeServices(const RuntimeServices& services);

MemoryPool* RuntimeMemoryPoolOf(Project* project);
int RuntimeLanguage();
bool RuntimeStoresArchives();
