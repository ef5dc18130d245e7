/*
 * Answers from a single stat of the path and stops at the first failed test, so a missing file and
 * an unsuitable one give the same false.
 */
#include "Platform/fs/TrustedFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool IsTrustedFile(const std::string& nativePath, TrustedUse use) {
    if (nativePath.empty() || nativePath.front() != '/') return false;
    struct stat info {};
    if (stat(nativePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) return false;
    if (use == TrustedUse::Run && (info.st_mode & S_IXUSR) == 0) return false;
    return info.st_uid == geteuid() || info.st_uid == 0;
}

}  // namespace platform
