/*
 * Answers free-space queries from a replaceable probe or, when none is installed, from statvfs.
 * Both fill the same DiskSpace and return an errno value, which becomes the last error on failure,
 * with the caller's outputs left untouched.
 */
#include "Platform/fs/DiskSpace.h"

#include <sys/statvfs.h>

#include <atomic>
#include <cerrno>

#include "Platform/fs/NativePath.h"
#include "Platform/kernel/Error.h"

namespace {

int StatvfsProbe(const std::string& native, platform::DiskSpace& space) {
    struct statvfs info {};
    if (statvfs(native.c_str(), &info) != 0) return errno;
    // Block counts are in units of f_frsize, with f_bsize used when that is 0: 1000 available
    // blocks of 4096 bytes give 4,096,000 bytes.
    const std::uint64_t unit = info.f_frsize != 0 ? info.f_frsize : info.f_bsize;
    space.availableToCaller = static_cast<std::uint64_t>(info.f_bavail) * unit;
    space.total = static_cast<std::uint64_t>(info.f_blocks) * unit;
    space.free = static_cast<std::uint64_t>(info.f_bfree) * unit;
    return 0;
}

std::atomic<platform::DiskSpaceProbe> g_probe{nullptr};

}  // namespace

BOOL GetDiskFreeSpaceExA(const char* directory, ULARGE_INTEGER* freeBytesAvailableToCaller,
                         ULARGE_INTEGER* totalNumberOfBytes, ULARGE_INTEGER* totalNumberOfFreeBytes) {
    const std::string native =
        directory == nullptr || directory[0] == '\0' ? std::string(".") : platform::NativePath(directory);
    // Loaded once, so that a probe swapped out meanwhile cannot turn null between the test and the
    // call.
    const platform::DiskSpaceProbe probe = g_probe.load();
    platform::DiskSpace space;
    const int error = probe != nullptr ? probe(native, space) : StatvfsProbe(native, space);
    if (error != 0) {
        platform::SetLastErrorFromErrno(error);
        return FALSE;
    }
    if (freeBytesAvailableToCaller != nullptr) freeBytesAvailableToCaller->QuadPart = space.availableToCaller;
    if (totalNumberOfBytes != nullptr) totalNumberOfBytes->QuadPart = space.total;
    if (totalNumberOfFreeBytes != nullptr) totalNumberOfFreeBytes->QuadPart = space.free;
    return TRUE;
}

namespace platform {

DiskSpaceProbe SetDiskSpaceProbe(DiskSpaceProbe probe) { return g_probe.exchange(probe); }

}  // namespace platform
