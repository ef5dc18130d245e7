/*
 * Maps each living library to its file name and answers constructor and icon lookups from the
 * contents a test entered under that name. The constructor and destructor also keep the log of
 * libraries made and the count of those alive.
 */
#include "tests/VodororDLL/doubles/DynaLibDouble.h"

#include "tests/VodororDLL/doubles/NamedDeclaration.h"

namespace {

// The file name of each library alive.
std::map<const DynaLib*, std::string>& Files() {
    static std::map<const DynaLib*, std::string> files;
    return files;
}

const doubles::LibraryContents* ContentsOf(const DynaLib* library) {
    const auto& files = doubles::Libraries().files;
    // The contents are looked up anew at each call, so libraries of the same file share them and a
    // test may enter them after a library is made.
    const auto file = files.find(Files()[library]);
    return file == files.end() ? nullptr : &file->second;
}

}  // namespace

namespace doubles {

LibraryServices& Libraries() {
    static LibraryServices services;
    return services;
}

}  // namespace doubles

DynaLib::DynaLib(const char* fileName) {
    Files()[this] = fileName != nullptr ? fileName : "";
    doubles::Libraries().made.push_back(Files()[this]);
    ++doubles::Libraries().alive;
}

DynaLib::~DynaLib() {
    Files().erase(this);
    --doubles::Libraries().alive;
}

PageConstructor DynaLib::SearchConstructor(const char* className) {
    const auto* contents = ContentsOf(this);
    return contents != nullptr ? doubles::FindByName(contents->constructors, className) : nullptr;
}

HICON DynaLib::LoadIconA(const char* name) {
    const auto* contents = ContentsOf(this);
    return contents != nullptr ? doubles::FindByName(contents->icons, name) : nullptr;
}
