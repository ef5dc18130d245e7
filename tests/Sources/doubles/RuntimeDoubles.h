#pragma once
// Stand-ins for the runtime services the foundation library calls, for the
// foundation's tests: each Project owns a MemoryPool of 65,000-byte blocks,
// and the string language is set by the test.
#include "Sources/DObject.h"
#include "Sources/RuntimeServices.h"

namespace doubles {

inline constexpr unsigned kProjectBlockSize = 65000;

// The pool that RuntimeMemoryPoolOf answers for this project (made on
// first use, freed with ForgetProject).
MemoryPool& PoolOf(Project* project);
void ForgetProject(Project* project);

// What RuntimeLanguage answers until changed (initially 0).
void SetLanguage(int language);

// Sets the language for its lifetime, then puts the previous one back.
class ScopedLanguage {
public:
    explicit ScopedLanguage(int language);
    ~ScopedLanguage();
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;

private:
    int previous_;
};

}  // namespace doubles
