#pragma once
// The filter server library, loaded once for the test program; its trace log
// and settings go to a folder of the tests' own.
#include "Platform/kernel/LoadLibrary.h"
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

}  // namespace filtertest
