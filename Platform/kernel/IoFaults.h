#pragma once
// A seam in the file layer through which tests make reads, writes, seeks,
// syncs and removals fail as a full or broken disk would, and links as a
// file system without hard links does.  Every such operation of
// platform::File asks the installed injector first; with none installed (the
// normal case) that costs one atomic load (acquire, a plain load on x86-64).
#include <cstddef>

namespace platform {

// Remove: a name removed by the tree walk (Platform/fs/TreeRemoval.h).
// Link: a second name made for a file (LinkFile), as a file system without
// hard links refuses it (EPERM).
enum class IoOperation { Read, Write, Seek, Sync, Remove, Link };

// What the injector decides for one operation.
struct IoFault {
    int error = 0;           // 0: the operation goes ahead; otherwise its errno
    std::size_t passed = 0;  // bytes a failing read or write still moves first
};

class IoFaultInjector {
public:
    // Called before each operation, from whatever thread performs it.
    // `count` is the bytes a read or write is about to move (0 for a seek or
    // sync).
    virtual IoFault Decide(IoOperation operation, std::size_t count) = 0;

protected:
    ~IoFaultInjector() = default;
};

// Installs an injector (null removes it) and answers the previous one.  The
// injector is not owned and must stay alive while installed.
IoFaultInjector* SetIoFaultInjector(IoFaultInjector* injector);

// The decision for one operation: no fault when no injector is installed.
IoFault CheckIoFault(IoOperation operation, std::size_t count);

// Whether an injector is installed: a path that moves bytes without the
// file layer's reads and writes (a copy the kernel makes) takes the plain
// path instead while one is, so that every fault still reaches it.
bool IoFaultsInjected();

}  // namespace platform
