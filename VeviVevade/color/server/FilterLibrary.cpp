// The filter server library's load and unload hooks: DllMain's process
// attach and detach steps with the library's own module handle.  Everything
// else comes from the VeviVevade archive, which the library carries whole.
#include "Platform/process/LoadLibrary.h"
#include "VeviVevade/color/framework/FilterServer.h"

namespace {

// A byte of this library, so that the module handle is the library's own.
const char s_moduleMarker = 0;

__attribute__((constructor)) void FilterLibraryAttach() {
    DllMain(platform::ModuleOfAddress(&s_moduleMarker), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void FilterLibraryDetach() {
    DllMain(platform::ModuleOfAddress(&s_moduleMarker), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
