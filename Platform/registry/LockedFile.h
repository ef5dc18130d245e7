#pragma once
// Read-modify-write of a whole file shared by several processes.
//
// The file is held under an exclusive open-file-description lock on all of
// it, which only a writer of the file can take, and is then replaced in one
// step: the new contents go to a temporary file in the same folder, which is
// renamed over it.  Readers that do not lock therefore always see either the
// old or the new file, whole.  A writer that finds the name replaced while
// it waited for the lock locks the new file instead.
#include <string>
#include <string_view>

#include "Platform/fs/NativeFile.h"

namespace platform {

class LockedFile {
public:
    LockedFile() = default;
    ~LockedFile() = default;  // closing the file frees the lock
    LockedFile(const LockedFile&) = delete;
    LockedFile& operator=(const LockedFile&) = delete;

    // Opens and locks the file, waiting for other writers.  A missing file is
    // created empty with exactly newMode when create is set.  0 or an errno
    // value (ENOENT when missing and not created, EACCES when not writable).
    int Open(const std::string& path, unsigned newMode, bool create);

    // The whole contents.  0 or an errno value.
    int Read(std::string& contents);

    // Replaces the contents, keeping the file's permission bits: written to
    // the temporary file, made durable, and only then renamed into place.
    // 0 or an errno value; on failure the file is unchanged and the
    // temporary file is gone.
    int Replace(std::string_view contents);

    bool created() const { return created_; }

private:
    File file_;
    std::string path_;  // the file's real path, so that a symbolic link stays one
    unsigned mode_ = 0;
    bool created_ = false;
};

// Reads a whole file without locking.  0 or an errno value.
int ReadWholeFile(const std::string& path, std::string& contents);

}  // namespace platform
