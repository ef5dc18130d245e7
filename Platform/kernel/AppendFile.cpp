/*
 * Writes bytes to the end of one file, which it creates when missing, and tells when that file has
 * lost its last name.
 */
#include "Platform/kernel/AppendFile.h"

namespace platform {

int AppendFile::Open(const std::string& native) {
    Close();
    FileOpenOptions options;
    options.access = FileAccess::Write;
    options.creation = FileCreation::OpenAlways;
    options.mode = 0600;
    options.append = true;
    options.noFollow = true;
    return file_.Open(native, options);
}

int AppendFile::Append(const void* data, std::size_t count) {
    std::size_t done = 0;
    return file_.Write(data, count, done);
}

// False as well when nothing is open or the count cannot be read.
bool AppendFile::Removed() const {
    std::uint64_t links = 1;
    return file_.IsOpen() && file_.LinkCount(links) == 0 && links == 0;
}

}  // namespace platform
