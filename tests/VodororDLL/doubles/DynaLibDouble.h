#pragma once
// A stand-in for the page-class libraries, for the engine's tests: a library
// loads nothing and answers the constructors and icons the test entered for
// its file name.  Every library made is recorded.
#include <map>
#include <string>
#include <vector>

#include "VodororDLL/scripts/DynaLib.h"

namespace doubles {

struct LibraryContents {
    std::map<std::string, PageConstructor> constructors;
    std::map<std::string, HICON> icons;
};

struct LibraryServices {
    std::map<std::string, LibraryContents> files;  // by file name
    std::vector<std::string> made;                 // the file of every library made, in order
    int alive = 0;                                 // libraries not yet destroyed
};

LibraryServices& Libraries();

// Sets the state for its lifetime, then empties it again.
class ScopedLibraries {
public:
    explicit ScopedLibraries(LibraryServices services) { Libraries() = std::move(services); }
    ~ScopedLibraries() { Libraries() = LibraryServices{}; }
    ScopedLibraries(const ScopedLibraries&) = delete;
    ScopedLibraries& operator=(const ScopedLibraries&) = delete;
};

}  // namespace doubles
