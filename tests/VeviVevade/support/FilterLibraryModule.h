#pragma once
// The filter server library, loaded once for the test program (its trace log
// and settings go to a folder of the tests' own), and its resource storage
// lent to the test program.
#include "Platform/process/LoadLibrary.h"
#include "Platform/kernel/Resources.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace filtertest {

inline HMODULE FilterLibraryModule() {
    static testsupport::TempFolder state;
    static HMODULE module = [] {
        testsupport::ScopedEnv logs("XDG_STATE_HOME", state.path().c_str());
        testsupport::ScopedEnv machine("OZMAR_MACHINE_REGISTRY", (state / "machine").c_str());
        testsupport::ScopedEnv user("OZMAR_USER_REGISTRY", (state / "user").c_str());
        return LoadLibraryA(OZMAR_FILTER_LIBRARY);
    }();
    return module;
}

// The server library's resource storage, registered once as the test
// program's own: the linked-in server classes (whose module instance is null
// here) open the resource of the program.
inline bool LendServerResource() {
    static const bool lent = [] {
        HMODULE module = FilterLibraryModule();  // stays loaded: the bytes are its own
        HRSRC resource = module != nullptr ? FindResourceA(module, "WyResourceStorage", "STORAGE") : nullptr;
        if (resource == nullptr) return false;
        platform::RegisterResource(nullptr, "STORAGE", "WyResourceStorage",
                                   LockResource(LoadResource(module, resource)), SizeofResource(module, resource));
        return true;
    }();
    return lent;
}

}  // namespace filtertest
