#pragma once
// The server program's main routine: tracing, the command line,
// registration, the run-once wait, and the serving loop until the server
// ends.
namespace ordavest {

// The exit codes of the program.
enum ServerExitCode : int {
    kExitOk = 0,
    kExitRegistrationFailed = 1,  // the failing HRESULT is in the trace log
    kExitRefusedToWait = 2,       // the user would not wait for an earlier server
    kExitCannotListen = 3,        // no socket (bad folder, path too long, bind failed)
};

int OrdavestMain(int argc, const char* const* argv);

}  // namespace ordavest
