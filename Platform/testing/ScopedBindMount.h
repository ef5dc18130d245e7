#pragma once
// A bind mount for tests: one folder mounted on another, as a person mounts
// a disk or binds a folder into an installation.  It is made in a mount
// namespace of the calling thread's own (entered once per thread, every
// mount in it made private first), so nothing of it is seen outside the
// test process, and it ends with the process at the latest; the destructor
// unmounts it.  Making it needs the right to mount (root, CAP_SYS_ADMIN);
// where it cannot be made, Error() says why, for the test to skip with.
// Product code does not use it.
#include <string>

namespace platform {

class ScopedBindMount {
public:
    ScopedBindMount(const std::string& from, const std::string& onto);
    ~ScopedBindMount();
    ScopedBindMount(const ScopedBindMount&) = delete;
    ScopedBindMount& operator=(const ScopedBindMount&) = delete;

    bool Made() const { return error_.empty(); }
    // Why the mount could not be made (empty when it was).
    const std::string& Error() const { return error_; }

private:
    std::string onto_;
    std::string error_;
};

}  // namespace platform
