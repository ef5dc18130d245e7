#pragma once
// Whether a file may be acted on as part of the installation: loaded as a
// library, started as a program, or read as settings that decide what is
// run or deleted.  Another account must not be able to have put it there or
// changed it.  No state; safe on any thread.
#include <string>

namespace platform {

enum class TrustedUse {
    Read,  // settings, lists and libraries
    Run,   // a program: also executable by its owner
};

// True for an absolute native path of a regular file (links followed) owned
// by the system (uid 0) or by this process's effective account, and
// writable by neither its group nor others.
bool IsTrustedFile(const std::string& nativePath, TrustedUse use = TrustedUse::Read);

}  // namespace platform
