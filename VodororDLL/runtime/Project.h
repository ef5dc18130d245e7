#pragma once
// The loaded project.  The runtime grows the class; the members here are
// those the foundation library calls.
class MemoryPool;

class Project {
public:
    // The project's own pool of 65,000-byte blocks, created with the project.
    MemoryPool* GetMemoryPool();
    // The project being loaded, saved or run; null outside archive work.
    static Project* GetCurrentProject();
};
