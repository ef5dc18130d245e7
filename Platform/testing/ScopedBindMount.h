#pragma once
// A bind mount for tests: one folder (or file) mounted on another, as a
// person mounts a disk or binds a folder into an installation; or a fresh
// tmpfs mounted on a folder (ScopedTmpfsMount).  It is made in a mount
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
    friend class ScopedTmpfsMount;
    ScopedBindMount() = default;

    std::string onto_;
    std::string error_;
};

// A small empty tmpfs mounted on the folder, in the same private mount
// namespace; what is written into it afterwards lies on that file system.
class ScopedTmpfsMount {
public:
    explicit ScopedTmpfsMount(const std::string& onto);

    bool Made() const { return mount_.Made(); }
    const std::string& Error() const { return mount_.Error(); }

private:
    ScopedBindMount mount_;
};

}  // namespace platform
