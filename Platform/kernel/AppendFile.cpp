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

bool AppendFile::Removed() const {
    FileStatus status;
    return file_.IsOpen() && file_.Status(status) == 0 && status.links == 0;
}

}  // namespace platform
