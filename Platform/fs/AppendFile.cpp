/*
 * Keeps a log file open for appending, paired with a watch on its descriptor that starts after a
 * successful open and stops before the close.
 */
#include "Platform/fs/AppendFile.h"

namespace platform {

int AppendFile::Open(const std::string& native) {
    // The previous file is closed first, so a failed open leaves nothing open.
    Close();
    FileOpenOptions options;
    options.access = FileAccess::Write;
    options.creation = FileCreation::OpenAlways;
    options.mode = 0600;
    options.append = true;
    options.noFollow = true;
    const int error = file_.Open(native, options);
    if (error == 0) watch_.Start(file_.Descriptor());
    return error;
}

void AppendFile::Close() {
    watch_.Stop();
    file_.Close();
}

int AppendFile::Append(const void* data, std::size_t count) {
    std::size_t done = 0;
    return file_.Write(data, count, done);
}

bool AppendFile::Removed() {
    if (!file_.IsOpen()) return false;
    // Nothing about the file changed since the last look: it has its names.
    if (watch_.Watching() && !watch_.TakeChange()) return false;
    // Starts at 1 so that only a successful read of 0 counts as removed.
    std::uint64_t links = 1;
    return file_.LinkCount(links) == 0 && links == 0;
}

}  // namespace platform
