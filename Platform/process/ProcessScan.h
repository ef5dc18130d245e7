#pragma once
// The processes of the system, as a process list (Toolhelp) reports them:
// one image name per process, read from procfs.  No state; safe on any
// thread.
#include <string>
#include <vector>

namespace platform {

// One entry per running process, in the order of /proc: the base name of
// its executable (the target of /proc/<pid>/exe, " (deleted)" removed) when
// that can be read, else its command name (/proc/<pid>/comm, which the
// kernel cuts to 15 characters).  Processes that end while the scan runs
// are passed over; an unreadable /proc gives no entries.  Names are native
// (UTF-8) text.
//
// Whose processes a scan looks at: every account's, or only those whose
// real user id is this process's (the "Uid:" line of /proc/<pid>/status).
enum class ProcessOwners { Everyone, SameRealUser };
std::vector<std::string> RunningProcessImageNames(ProcessOwners owners = ProcessOwners::Everyone);

}  // namespace platform
