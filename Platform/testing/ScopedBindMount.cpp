#include "Platform/testing/ScopedBindMount.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace platform {

namespace {

// Enters a mount namespace of this thread's own whose mounts do not
// propagate to the one it came from; empty, or why it could not.
std::string EnterPrivateMountNamespace() {
    thread_local std::string error = [] {
        if (unshare(CLONE_NEWNS) != 0) return std::string("no mount namespace of its own: ") + std::strerror(errno);
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("mounts cannot be made private: ") + std::strerror(errno);
        return std::string();
    }();
    return error;
}

}  // namespace

ScopedBindMount::ScopedBindMount(const std::string& from, const std::string& onto) {
    error_ = EnterPrivateMountNamespace();
    if (error_.empty() && mount(from.c_str(), onto.c_str(), nullptr, MS_BIND, nullptr) != 0)
        error_ = "cannot bind " + from + " onto " + onto + ": " + std::strerror(errno);
    if (error_.empty()) onto_ = onto;
}

ScopedTmpfsMount::ScopedTmpfsMount(const std::string& onto) {
    mount_.error_ = EnterPrivateMountNamespace();
    if (mount_.error_.empty() && mount("ozmar-test", onto.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
        mount_.error_ = "cannot mount a tmpfs on " + onto + ": " + std::strerror(errno);
    if (mount_.error_.empty()) mount_.onto_ = onto;
}

ScopedBindMount::~ScopedBindMount() {
    if (!onto_.empty()) umount2(onto_.c_str(), MNT_DETACH);
}

}  // namespace platform
