#pragma once
// Runtime services for the foundation's tests, installed through
// SetRuntimeServices as the engine installs its own: each Project owns a
// MemoryPool of 65,000-byte blocks, and the string language is set by the
// test.
#include "Sources/DObject.h"
#include "Sources/RuntimeServices.h"

namespace doubles {

inline constexpr unsigned kProjectBlockSize = 65000;

// The pool that the installed service answers for this project (made on
// first use, freed with ForgetProject).
MemoryPool& PoolOf(Project* project);
void ForgetProject(Project* project);

// Installs the test's services for its lifetime, then the defaults again.
class ScopedRuntimeServices {
public:
    ScopedRuntimeServices();
    ~ScopedRuntimeServices();
    ScopedRuntimeServices(const ScopedRuntimeServices&) = delete;
    ScopedRuntimeServices& operator=(const ScopedRuntimeServices&) = delete;
};

// Installs the test's services with this language for its lifetime (the
// pools too), then the defaults again.
class ScopedLanguage {
public:
    explicit ScopedLanguage(int language);

private:
    ScopedRuntimeServices services_;
};

}  // namespace doubles
