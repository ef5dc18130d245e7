/*
 * Maps storages to folders and streams to plain files. A storage keeps its path with a trailing
 * backslash, checks element names with IsElementName and appends them to that path; opening then
 * runs through OpenFile to WySimpStream::Open. File errors arrive as CFileException and are turned
 * into null or failure values before they leave the storage or stream methods, except that Open
 * itself rethrows them. Enumeration works on a list taken by FindFirst and read by index through
 * FindNext.
 */
#include "VeviVevade/color/storage/WySimpStorage.h"

#include <cstring>
#include <iterator>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/Io.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/time/Time.h"
#include "Platform/ui/MessageBox.h"
#include "Sources/TraceLog.h"
#include "VeviVevade/color/framework/CVeviVevade.h"

namespace {

// 50 attempts with a 100 ms wait after each give a held file about five seconds to become free.
constexpr int kOpenAttempts = 50;
constexpr DWORD kOpenRetryMs = 100;

// An element name is one path component: no separator, no drive prefix, no
// "." or "..", no control character.  Wildcards pass when asked for (search
// patterns).
bool IsElementName(const char* name, bool wildcards = false) {
    if (name == nullptr || *name == '\0') return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    for (const char* c = name; *c != '\0'; ++c) {
        // The unsigned value keeps characters from 0x80 up out of the control range; as negative
        // chars they would compare below 0x20.
        const auto byte = static_cast<unsigned char>(*c);
        if (byte < 0x20 || byte == 0x7F || *c == '\\' || *c == '/' || *c == ':') return false;
        if (!wildcards && (*c == '*' || *c == '?')) return false;
    }
    return true;
}

bool FolderExists(const char* path) {
    platform::FileStatus status;
    // A link has a kind of its own, so a symbolic link to a folder does not count as a folder
    // here.
    return platform::LinkStatus(platform::NativePath(path), status) == 0 &&
           status.kind == platform::FileKind::Directory;
}

bool IsLink(const char* path) {
    platform::FileStatus status;
    return platform::LinkStatus(platform::NativePath(path), status) == 0 && status.kind == platform::FileKind::Link;
}

// The text at most `limit` characters long.
WyString Cut(const WyString& text, int limit) { return text.GetLength() > limit ? text.Left(limit) : text; }

// Indexed by CFileException::m_cause, so the order must follow that enumeration: 2 is a missing
// file and 14 the end of file. Causes 0 and 1 have no text.
const char* const kCauseTexts[] = {
    nullptr,
    nullptr,
    "\nThe file could not be located.",
    "\nAll or part of the path is invalid.",
    "\nThe permitted number of open files was exceeded.",
    "\nThe file could not be accessed.",
    "\nThere was an attempt to use an invalid file handle.",
    "\nThe current working directory cannot be removed.",
    "\nThere are no more directory entries.",
    "\nThere was an error trying to set the file pointer.",
    "\nThere was a hardware error.",
    "\nSHARE.EXE was not loaded, or a shared region was locked.",
    "\nThere was an attempt to lock a region that was already locked.",
    "\nThe disk is full.",
    "\nThe end of file was reached.",
};

}  // namespace

WyString FileExceptionText(const CFileException& exception) {
    if (exception.m_cause == CFileException::none) return WyString();
    WyString text;
    text.Format("Error processing file '%s'", static_cast<const char*>(exception.m_strFileName));
    const int cause = exception.m_cause;
    if (cause > 0 && cause < static_cast<int>(std::size(kCauseTexts)) && kCauseTexts[cause] != nullptr)
        text += kCauseTexts[cause];
    return text;
}

void ReportFileException(const CFileException& exception) {
    if (exception.m_cause == CFileException::none) return;
    // The box holds the calling thread until the user closes it. Of the stream methods, only
    // stWrite reports this way.
    MessageBoxA(nullptr, FileExceptionText(exception), "Error", MB_OK);
}

// ---------------------------------------------------------------- streams

UINT WySimpStream::FileFlags(unsigned mode) {
    UINT flags = 0;
    if (mode & WyOpenMode::kCreate) {
        flags |= CFile::modeCreate;
        // modeCreate alone empties an existing file. Mode 11 therefore adds modeNoTruncate and
        // keeps the content, while mode 75 (64 + 11) leaves it out and starts from an empty file.
        if (!(mode & WyOpenMode::kTruncate)) flags |= CFile::modeNoTruncate;
    }
    const bool read = (mode & WyOpenMode::kRead) != 0;
    const bool write = (mode & WyOpenMode::kWrite) != 0;
    if (read && write)
        flags |= CFile::modeReadWrite | CFile::shareExclusive;
    else if (write)
        flags |= CFile::modeWrite | CFile::shareExclusive;
    else if (read)
        flags |= CFile::modeRead | CFile::shareDenyNone;
    else
        flags |= CFile::modeRead | CFile::shareExclusive;
    // A read-only open shares the file with others; an open that can write takes it exclusively.
    return flags;
}

WySimpStream* WySimpStream::Open(const char* path, unsigned mode) {
    // Checked before opening, because an open would follow the link to a file that may lie outside
    // the storage's folder.
    if (IsLink(path)) {
        TraceLog(0).Format(0, "WySimpStream: %s is a symbolic link, not opened", path);
        return nullptr;
    }
    const UINT flags = FileFlags(mode);
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        try {
            // Ownership of the new stream passes to the caller. Null means a link or a file that
            // stayed held; other open errors leave as exceptions, which OpenFile turns into null.
            return new WySimpStream(std::make_unique<CFile>(path, flags));
        } catch (const CFileException& e) {
            // Another process holding the file: wait and try again.  Any
            // other error, a lasting denial of access among them, ends it.
            if (e.m_cause == CFileException::sharingViolation || e.m_cause == CFileException::lockViolation) {
                Sleep(kOpenRetryMs);
                continue;
            }
            TraceLog(0).Write(0, Cut(FileExceptionText(e), 256));
            throw;
        }
    }
    TraceLog(0).Format(0, "WySimpStream: %s stays held by another process", path);
    return nullptr;
}

WySimpStream::~WySimpStream() = default;

DWORD WySimpStream::stRead(void* buffer, DWORD count) {
    try {
        return m_pFile->Read(buffer, count);
    } catch (const CFileException& e) {
        TraceLog(0).Write(0, Cut(FileExceptionText(e), 1024));
        // A failed read looks like the end of the file to the caller; only the trace log tells
        // them apart.
        return 0;
    }
}

DWORD WySimpStream::stWrite(const void* buffer, DWORD count) {
    try {
        m_pFile->Write(buffer, count);
        // The answer is the full count or 0; a write that failed partway is not reported as a
        // partial count.
        return count;
    } catch (const CFileException& e) {
        ReportFileException(e);
        return 0;
    }
}

DWORD WySimpStream::stLength() {
    try {
        return m_pFile->GetLength();
    } catch (const CFileException&) {
        // A caller cannot tell this failure from an empty file.
        return 0;
    }
}

DWORD WySimpStream::stPosition() {
    try {
        return m_pFile->GetPosition();
    } catch (const CFileException&) {
        return 0;
    }
}

DWORD WySimpStream::stSeek(LONG offset, int origin) {
    // The origin is passed on as a number, so the IWySeek values must agree with CFile's seek
    // origins. A bad origin and a failed seek both answer 0xFFFFFFFF.
    if (origin < IWySeek::kBegin || origin > IWySeek::kEnd) return static_cast<DWORD>(-1);
    try {
        return static_cast<DWORD>(m_pFile->Seek(offset, static_cast<UINT>(origin)));
    } catch (const CFileException&) {
        return static_cast<DWORD>(-1);
    }
}

int WySimpStream::stLock(DWORD offset, DWORD length, DWORD) {
    try {
        m_pFile->LockRange(offset, length);
        return 1;
    } catch (const CFileException& e) {
        TraceLog(0).Write(0, Cut(FileExceptionText(e), 1024));
        return 0;
    }
}

void WySimpStream::stUnlock(DWORD offset, DWORD length) {
    try {
        m_pFile->UnlockRange(offset, length);
    } catch (const CFileException&) {
    }
}

void WySimpStream::SetSize(DWORD length) {
    try {
        m_pFile->SetLength(length);
    } catch (const CFileException& e) {
        TraceLog(0).Write(0, Cut(FileExceptionText(e), 1024));
    }
}

// ---------------------------------------------------------------- storage

WyString WySimpStorage::MapName(const char* name, bool plainFolder) {
    WyString path(name != nullptr ? name : "");
    if (plainFolder) return path;
    // Only the first component gets the suffix: "Films" becomes "Films_wy" and "Films/a/b" becomes
    // "Films_wy\a/b". SetPath later turns the remaining slashes into backslashes.
    const int slash = path.Find('/');
    if (slash < 0) return path + "_wy";
    return path.Left(slash) + "_wy\\" + path.Mid(slash + 1);
}

WySimpStorage* WySimpStorage::CreateNewWyStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) {
    // The name is mapped for this top storage only; child storages made by CreateStorage use their
    // names unchanged.
    return new WySimpStorage(MapName(name, plainFolder), mode, fileMode, plainFolder);
}

WySimpStorage::WySimpStorage(const char* path, unsigned mode, bool fileMode, bool plainFolder)
    : m_bFileMode(fileMode), m_bPlainFolder(plainFolder) {
    SetPath(path, mode);
}

WySimpStorage::~WySimpStorage() { EndSearch(); }

bool WySimpStorage::SetPath(const char* path, unsigned mode) {
    m_strPath = path != nullptr ? path : "";
    m_strPath.Replace('/', '\\');
    m_nError = 0;
    // The other methods append element names directly to m_strPath, so it has to end in a
    // backslash.
    if (m_strPath.IsEmpty() || m_strPath[m_strPath.GetLength() - 1] != '\\') m_strPath += '\\';
    // A running listing belongs to the previous path and must not continue under the new one.
    EndSearch();
    // Only a plain folder is created at once. For other storages the folder is made when
    // CreateStream or OpenStream first needs it, and the answer is false although the path has
    // been set.
    if (m_bPlainFolder && (mode & WyOpenMode::kCreate)) return CVeviVevade::MakeDirectoryPath(m_strPath) == 0;
    return m_bPlainFolder;
}

bool WySimpStorage::MakeDirsForFile(const char* path) {
    const WyString text(path != nullptr ? path : "");
    // For "C:\a\b\" the backslash at index 2 is skipped, then "C:\a" and "C:\a\b" are made. The
    // last component counts as a folder only when a backslash follows it, so "C:\a\f.txt" makes
    // just "C:\a".
    const int driveLength = text.GetLength() >= 2 && text[1] == ':' ? 2 : 0;
    // Every prefix that ends just before a backslash, from the shortest on,
    // leaving out the drive itself.
    for (int i = 1; i < text.GetLength(); ++i) {
        if (text[i] != '\\' || i == driveLength) continue;
        const WyString prefix = text.Left(i);
        if (!FolderExists(prefix)) _mkdir(prefix);
    }
    // A folder that could not be made is not reported here; it shows when the file in it fails to
    // open.
    return true;
}

IWyStorageStream* WySimpStorage::OpenFile(const char* path, unsigned mode) {
    try {
        return WySimpStream::Open(path, mode);
    } catch (const CFileException& e) {
        TraceLog(1).Write(1, Cut(FileExceptionText(e), 1024));
        return nullptr;
    }
}

IWyStorageStream* WySimpStorage::CreateStream(const char* name, unsigned mode) {
    if (!IsElementName(name)) return nullptr;
    if (!FolderExists(m_strPath)) MakeDirsForFile(m_strPath);
    // The mode alone decides what happens to the file: without bit 8 a missing file is not
    // created, and without bit 0x40 an existing one keeps its content.
    return OpenFile(m_strPath + name, mode);
}

IWyStorageStream* WySimpStorage::OpenStream(const char* name, unsigned mode) {
    if (!IsElementName(name)) return nullptr;
    if (!Exists(name, nullptr)) {
        // A missing stream is answered here with null, without an exception or a trace entry.
        if (!(mode & WyOpenMode::kCreate)) return nullptr;
        if (!FolderExists(m_strPath)) CVeviVevade::MakeDirectoryPath(m_strPath);
    }
    return OpenFile(m_strPath + name, mode);
}

bool WySimpStorage::DestroyStream(const char* name) {
    // DeleteFileA removes files only, so a sub-storage's folder has to go through DestroyStorage.
    return IsElementName(name) && DeleteFileA(m_strPath + name) != FALSE;
}

IWyStorage* WySimpStorage::CreateStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) {
    if (!IsElementName(name)) return nullptr;
    // The result is non-null for every valid name, even when the folder does not exist or could
    // not be made. OpenStorage shares this, so a caller cannot use it to test for a folder.
    return new WySimpStorage(m_strPath + name, mode, fileMode, plainFolder);
}

IWyStorage* WySimpStorage::OpenStorage(const char* name, unsigned mode, bool fileMode, bool plainFolder) {
    return CreateStorage(name, mode, fileMode, plainFolder);
}

bool WySimpStorage::DestroyStorage(const char* name) {
    // RemoveDirectoryA removes only an empty folder, so the contents must be deleted first.
    if (name == nullptr) return RemoveDirectoryA(m_strPath) != FALSE;
    return IsElementName(name) && RemoveDirectoryA(m_strPath + name) != FALSE;
}

void WySimpStorage::EndSearch() {
    m_search.reset();
    m_nextEntry = 0;
}

bool WySimpStorage::ReportEntry(WyString& name, int& attributes) {
    if (!m_search || m_nextEntry >= m_search->size()) {
        // Dropping the list at its end makes further FindNext calls answer false until a new
        // FindFirst.
        EndSearch();
        return false;
    }
    const WySimpFoundEntry& entry = (*m_search)[m_nextEntry++];
    name = entry.name.c_str();
    attributes = entry.isFolder ? WyAttribute::kFolder : WyAttribute::kFile;
    return true;
}

bool WySimpStorage::FindFirst(WyString& name, int& attributes) {
    EndSearch();
    attributes = 0;
    // On entry, name carries the search pattern, and an empty one lists everything. The pattern
    // may point into name's own buffer, so name must not change before the search has been made.
    const char* pattern = name.IsEmpty() ? "*.*" : static_cast<const char*>(name);
    if (!IsElementName(pattern, true)) return false;
    m_search = std::make_unique<std::vector<WySimpFoundEntry>>();
    // The whole listing is taken now, so files created or deleted between FindNext calls do not
    // alter it.
    for (const platform::FoundFile& found : platform::FindFiles(m_strPath + pattern))
        m_search->push_back({found.name, found.isDirectory});
    return ReportEntry(name, attributes);
}

bool WySimpStorage::FindNext(WyString& name, int& attributes) { return ReportEntry(name, attributes); }

bool WySimpStorage::Exists(const char* name, int*) {
    // Mode 0 tests for existence alone, so a folder of that name also counts.
    return IsElementName(name) && _access(m_strPath + name, 0) == 0;
}

// Nothing needs committing, since streams work on their own files. The storage must have been made
// with new.
void WySimpStorage::Close() { delete this; }
