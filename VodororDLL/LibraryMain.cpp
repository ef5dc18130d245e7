// The engine library's own object: its load and unload hooks.  Everything
// else comes from the Engine and Foundation archives, which the library
// carries whole.
//
// Loading the library registers the runtime's services with the foundation
// (the project's memory pool, the string language), writes an attach line to the debug monitor, sets up
// the trace log of the library's own module and initialises OLE on the
// loading thread; unloading undoes OLE when that initialisation succeeded
// and writes the detach lines.
#include "Platform/process/LoadLibrary.h"
#include "Platform/ole/DragDrop.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/runtime/project/FoundationServices.h"

namespace {

// Set when OleInitialize at load answered exactly S_OK; only then does the
// unload hook release OLE.
int s_bOLE = 0;

// A byte of this library, so that the module handle is the library's own.
const char s_moduleMarker = 0;

__attribute__((constructor)) void LibraryAttach() {
    RegisterFoundationServices();
    QVDebugMonitor("DLL_Attach_Detach", "VodororDLL/libmain DllMain - DLL_PROCESS_ATTACH");
    TraceLog::sf_InitTrace(platform::ModuleOfAddress(&s_moduleMarker), true);
    s_bOLE = OleInitialize(nullptr) == S_OK ? 1 : 0;
}

__attribute__((destructor)) void LibraryDetach() {
    if (s_bOLE) OleUninitialize();
    QVDebugMonitor("DLL_Attach_Detach", "VodororDLL/libmain DllMain - DLL_PROCESS_DETACH");
    TraceLog(1).Write(1, "PELMORIX(libmain) DllMain - DLL_PROCESS_DETACH");
}

}  // namespace
