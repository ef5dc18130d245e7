#pragma once
// The server program's main routine: the arguments, tracing, the command line,
// registration, the run-once wait, and the serving loop until the server
// ends.
namespace ordavest {

// The exit codes of the program.
enum ServerExitCode : int {
    kExitOk = 0,
    kExitRegistrationFailed = 1,  // the failing HRESULT is in the trace log
    kExitUnknownArgument = 2,     // an argument that is no switch of the program
    kExitCannotListen = 3,        // no socket (bad folder, path too long, bind failed)
    kExitRefusedToWait = 4,       // the user would not wait for an earlier server
};

int OrdavestMain(int argc, const char* const* argv);

}  // namespace ordavest
