/*
 * Turns the process's arguments into one run: print the usage, register or unregister, or serve
 * clients. OrdavestMain checks the arguments before it starts COM or the trace, then passes them
 * on to Register or Serve. Serve ties the module's monitor to a ServerLoop on its own stack,
 * listens, and blocks in Run until the server is to end. Each path hands back an exit code, which
 * OrdavestMain returns after leaving COM.
 */
#include "Tools/Ordavest/process/ServerMain.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/com/ClassRegistry.h"
#include "Platform/memory/HeapTuning.h"
#include "Platform/process/Process.h"
#include "Sources/TraceLog.h"
#include "Tools/Ordavest/protocol/SocketPath.h"
#include "Tools/Ordavest/process/CommandLine.h"
#include "Tools/Ordavest/process/ServerLoop.h"
#include "Tools/Ordavest/process/ServerModule.h"
#include "Tools/Ordavest/process/ServerRegistration.h"

namespace ordavest {

namespace {

// "RegServer" and "UnregServer": the application script, then the classes.
int Register(bool doRegister) {
    const char* const label = doRegister ? "/RegServer" : "/UnregServer";
    const HRESULT scriptResult = UpdateRegistryFromResource(kAppScript, doRegister, ServerProgramPath());
    // A failed script is traced but does not stop the run: the classes are still registered or
    // unregistered below.
    if (FAILED(scriptResult)) {
        WY_TRACE(0, "WinMain %s - _Module.UpdateRegistryFromResource failed with %x", label,
                 static_cast<unsigned>(scriptResult));
    }
    const HRESULT serverResult = doRegister ? RegisterServer(ServerProgramPath()) : UnregisterServer();
    if (FAILED(serverResult)) {
        WY_TRACE(0, "WinMain %s - _Module.%s failed with %x", label, doRegister ? "RegisterServer" : "UnregisterServer",
                 static_cast<unsigned>(serverResult));
    }
    if (SUCCEEDED(scriptResult) && SUCCEEDED(serverResult)) {
        WY_TRACE(0, "WinMain %s - Ordavest successfully %s", label, doRegister ? "registered" : "unregistered");
    }
    // Only the classes decide the exit code. With a failed script and registered classes the
    // result is kExitOk, though the success trace above is left out.
    return SUCCEEDED(serverResult) ? kExitOk : kExitRegistrationFailed;
}

constexpr std::size_t kKeptHeapBytes = 32u * 1024 * 1024;

// Serves until the server ends; the exit code.
int Serve(ServerModule& module) {
    // A walk's blocks are buffers of up to some megabytes, made and freed
    // for every reply: their memory stays in the process for the next.
    platform::KeepFreedHeapMemory(kKeptHeapBytes);
    ServerLoop loop(module);
    bool refused = false;
    // This comes before Listen, so a refusal returns while no socket exists yet and no client
    // could have connected.
    module.StartMonitor(loop.Monitor(), refused);
    if (refused) {
        WY_TRACE(0, "WinMain - the user refused to wait for the running Ordavest");
        return kExitRefusedToWait;
    }
    const std::string path = protocol::SocketPath();
    if (!loop.Listen(path)) {
        // The text comes from the errno that Listen left, so no call that may change it belongs
        // between the two.
        WY_TRACE(0, "WinMain - cannot listen at '%s': %s", path.c_str(), std::strerror(errno));
        return kExitCannotListen;
    }
    loop.Run();
    // Clients' objects and the socket file go before the pause, so nobody can connect while the
    // thread sleeps.
    loop.Close();
    module.Clock().Sleep(dwShutdownPause.load());
    return kExitOk;
}

}  // namespace

int OrdavestMain(int argc, const char* const* argv) {
    // The arguments first: a request for the usage or a mistyped switch
    // starts nothing.
    const ServerArguments arguments = CheckServerArguments(argc, argv);
    if (arguments.verdict == ServerArguments::Verdict::kUnknown) {
        std::fprintf(stderr, "Ordavest: unknown argument '%s' (Ordavest --help lists the switches)\n",
                     arguments.unknown.c_str());
        return kExitUnknownArgument;
    }
    if (arguments.verdict == ServerArguments::Verdict::kHelp) {
        std::fputs(kServerUsage, stdout);
        return kExitOk;
    }
    const HRESULT comResult = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ServerModule& module = ServerModule::Instance();
    module.SetMainThreadId(GetCurrentThreadId());
    TraceLog::sf_InitTrace(GetModuleHandleA(nullptr), true);
    WY_TRACE(0, "Starting ORDAVESTSERVER");

    int exitCode = kExitOk;
    switch (ParseServerCommandLine(JoinCommandLine(argc, argv))) {
        case ServerCommand::kUnregServer: exitCode = Register(false); break;
        case ServerCommand::kRegServer: exitCode = Register(true); break;
        case ServerCommand::kWaitForMutex:
            // Set ahead of Serve, because Serve starts the monitor as one of its first steps.
            module.SetWaitForMonitor(true);
            exitCode = Serve(module);
            break;
        case ServerCommand::kRun: exitCode = Serve(module); break;
    }

    // Only a successful CoInitializeEx is balanced; S_FALSE counts as success and needs its
    // CoUninitialize too.
    if (SUCCEEDED(comResult)) CoUninitialize();
    WY_TRACE(0, "Terminating ORDAVESTSERVER");
    return exitCode;
}

}  // namespace ordavest
