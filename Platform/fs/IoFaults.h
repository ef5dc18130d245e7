#pragma once
// The file layer's fault policy: a seam through which reads, writes, seeks,
// syncs and removals can fail as a full or broken disk would, and links as
// a file system without hard links does (the tests' library installs
// policies that do so, Platform/testing/IoFaultInjection.h).  Every such
// operation of platform::File asks the installed policy first; with none
// installed (the normal case) that costs one atomic load (acquire, a plain
// load on x86-64).
#include <cstddef>

namespace platform {

// Remove: a name removed by the tree walk (Platform/fs/TreeRemoval.h).
// Link: a second name made for a file (LinkFile), as a file system without
// hard links refuses it (EPERM).
enum class IoOperation { Read, Write, Seek, Sync, Remove, Link };

// What the policy decides for one operation.
struct IoFault {
    int error = 0;           // 0: the operation goes ahead; otherwise its errno
    std::size_t passed = 0;  // bytes a failing read or write still moves first
};

class IoFaultPolicy {
public:
    // Called before each operation, from whatever thread performs it.
    // `count` is the bytes a read or write is about to move (0 for a seek or
    // sync).
    virtual IoFault Decide(IoOperation operation, std::size_t count) = 0;

protected:
    ~IoFaultPolicy() = default;
};

// Installs a policy (null removes it) and answers the previous one.  The
// policy is not owned and must stay alive while installed.
IoFaultPolicy* InstallIoFaultPolicy(IoFaultPolicy* policy);

// The decision for one operation: no fault when no policy is installed.
IoFault CheckIoFault(IoOperation operation, std::size_t count);

// Whether a policy is installed: a path that moves bytes without the file
// layer's reads and writes (a copy the kernel makes) takes the plain path
// instead while one is, so that every fault still reaches it.
bool IoFaultPolicyInstalled();

}  // namespace platform
