#pragma once
// An append-only log file: opened for writing only, every write going to the
// end (O_APPEND), a symbolic link as the last component refused, created
// private (0600) when missing.  Each Append is one write of the whole record,
// so records of several writers never interleave inside a line.
//
// On Linux a file can be removed while it is open; the writer keeps writing
// into a file that no name reaches.  Removed() tells that from the link count
// so that the caller can make the file anew.  The open file is watched
// (RemovalWatch.h), so that the link count is read only after its names or
// attributes changed; where it cannot be watched, on every call.
#include <cstddef>
#include <string>

#include "Platform/fs/NativeFile.h"
#include "Platform/fs/RemovalWatch.h"

namespace platform {

class AppendFile {
public:
    AppendFile() = default;
    AppendFile(const AppendFile&) = delete;
    AppendFile& operator=(const AppendFile&) = delete;

    // Opens (creating with mode 0600 when missing) the native path, closing
    // what was open before.  0 or the errno value (ELOOP for a symbolic link,
    // EISDIR for a folder, EACCES...).
    int Open(const std::string& native);
    bool IsOpen() const { return file_.IsOpen(); }
    void Close();

    // Writes the bytes at the end of the file in one call (again after a
    // signal or a partial write); 0 or the errno value.
    int Append(const void* data, std::size_t count);

    // Whether the open file has no name left (its link count is 0).  False
    // when nothing is open or the status cannot be read.  A removal by
    // another process shows once the watch has seen it, a few microseconds
    // after the name went.
    bool Removed();

private:
    File file_;
    RemovalWatch watch_;
};

}  // namespace platform
