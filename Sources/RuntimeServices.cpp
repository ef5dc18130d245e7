// The runtime services as the engine registers them, with their defaults.
#include "Sources/RuntimeServices.h"

#include <atomic>

namespace {

MemoryPool* NoMemoryPool(Project*) { return nullptr; }
int FirstLanguage() { return 0; }
bool Stores() { return true; }

// Constant-initialised, so that they hold the defaults before any static
// constructor of the engine registers its own.
constinit std::atomic<MemoryPool* (*)(Project*)> g_memoryPoolOf{&NoMemoryPool};
constinit std::atomic<int (*)()> g_language{&FirstLanguage};
constinit std::atomic<bool (*)()> g_storesArchives{&Stores};

}  // namespace

void SetRuntimeServices(const RuntimeServices& services) {
    g_memoryPoolOf.store(services.memoryPoolOf != nullptr ? services.memoryPoolOf : &NoMemoryPool);
    g_language.store(services.language != nullptr ? services.language : &FirstLanguage);
    g_storesArchives.store(services.storesArchives != nullptr ? services.storesArchives : &Stores);
}

MemoryPool* RuntimeMemoryPoolOf(Project* project) { return g_memoryPoolOf.load()(project); }

int RuntimeLanguage() { return g_language.load()(); }

bool RuntimeStoresArchives() { return g_storesArchives.load()(); }
