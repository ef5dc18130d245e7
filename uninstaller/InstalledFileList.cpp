/*
 * Keeps the text list of installed paths, reading it into a sorted set and writing sets back as
 * lines. Reading and merging share one size check and one line splitter; merging and rewriting
 * share one writer, so both produce the same line format. Each operation opens the file anew and
 * records its outcome in m_lastError, which the next operation overwrites.
 */
#include "uninstaller/InstalledFileList.h"

#include <cerrno>
#include <string>
#include <utility>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Sources/QVRegistry.h"

namespace {

// The lines of the text, without their line ends; a last line without one
// counts.
template <typename Each>
void ForEachLine(const std::string& text, Each each) {
    // A CR is dropped only when an LF follows it: "a\r\nb\r" gives "a" and then "b\r". A blank
    // line is passed on as an empty string.
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos) end = text.size();
        size_t stop = end;
        if (stop > start && end != text.size() && text[stop - 1] == '\r') --stop;
        each(CString(text.data() + start, static_cast<int>(stop - start)));
        start = next;
    }
}

int ReadBounded(platform::File& file, std::string& text) {
    std::uint64_t length = 0;
    if (const int error = file.Length(length); error != 0) return error;
    // Checked before the read, so an oversized file is never loaded into memory.
    if (length > InstalledFileList::kMaxListBytes) return EFBIG;
    return file.ReadToEnd(text);
}

int WriteLines(platform::File& file, const InstalledPathSet& paths) {
    std::string text;
    for (const CString& path : paths) {
        text.append(path, static_cast<size_t>(path.GetLength()));
        text += "\r\n";
    }
    // The lines go out in a single write. Sync and Close results count too, since a write error
    // may surface only there.
    size_t done = 0;
    if (const int error = file.Write(text.data(), text.size(), done); error != 0) return error;
    if (const int error = file.Sync(); error != 0) return error;
    return file.Close();
}

}  // namespace

InstalledFileList::InstalledFileList(WyString path) : m_strPath(std::move(path)) {}

bool InstalledFileList::Read(InstalledPathSet& paths) {
    platform::File file;
    m_lastError = file.Open(platform::NativePath(static_cast<const char*>(m_strPath)), {});
    if (m_lastError != 0) return false;
    std::string text;
    m_lastError = ReadBounded(file, text);
    if (m_lastError == EFBIG) return false;
    ForEachLine(text, [&](CString line) { paths.insert(std::move(line)); });
    if (m_lastError != 0) return false;
    // The list file is in its own set, so RemoveListedEntries handles it like an installed file.
    paths.insert(CString(static_cast<const char*>(m_strPath), m_strPath.GetLength()));
    return true;
}

bool InstalledFileList::Add(WyString path) {
    // Merge erases from the set it is given, so it gets a temporary one here.
    InstalledPathSet one{CString(static_cast<const char*>(path), path.GetLength())};
    return Merge(one);
}

bool InstalledFileList::Merge(InstalledPathSet& paths) {
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::ReadWrite;
    options.creation = platform::FileCreation::OpenAlways;
    options.append = true;
    platform::File file;
    m_lastError = file.Open(platform::NativePath(static_cast<const char*>(m_strPath)), options);
    if (m_lastError != 0) return false;
    std::string text;
    m_lastError = ReadBounded(file, text);
    if (m_lastError != 0) return false;
    // With "a" and "b" in the file, a set of "b" and "c" shrinks to "c", which alone is appended.
    // The set stays reduced even if the write then fails.
    ForEachLine(text, [&](const CString& line) { paths.erase(line); });
    m_lastError = WriteLines(file, paths);
    return m_lastError == 0;
}

// Unlike Merge, this leaves the caller's set unchanged.
bool InstalledFileList::Write(InstalledPathSet& paths) {
    platform::FileOpenOptions options;
    options.access = platform::FileAccess::Write;
    options.creation = platform::FileCreation::CreateAlways;
    platform::File file;
    m_lastError = file.Open(platform::NativePath(static_cast<const char*>(m_strPath)), options);
    if (m_lastError == 0) m_lastError = WriteLines(file, paths);
    return m_lastError == 0;
}

WyString GetUninstallListPath() {
    QVRegistry settings("VOVuzarev", nullptr);
    QVIRegistry& registry = settings;
    WyString path;
    registry.GetMachineKey("Setup", "QVUninstall", "", path);
    return path;
}
