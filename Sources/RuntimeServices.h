#pragma once
// The two services of the engine's runtime that the foundation calls.  The
// runtime defines them (VodororDLL/runtime/FoundationServices.cpp); a program
// that links the foundation without the runtime needs them only when it uses
// MemoryPool::UseMemoryPoolOfProject or ThousandsToCString.
class MemoryPool;
class Project;

// The project's own pool of blocks (Project::GetMemoryPool).
MemoryPool* RuntimeMemoryPoolOf(Project* project);

// The engine's string language (LocString::GetLanguage); 2 is German.
int RuntimeLanguage();
