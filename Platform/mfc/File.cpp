/*
 * Implements a descriptor file and a memory file behind one interface. CFile hands its work to
 * m_file, which reports failure as a nonzero errno, and turns that into a thrown CFileException;
 * Open sets m_hFile and m_strFileName only after m_file has opened, and Detach resets all three
 * together. CMemFile overrides the operations to work on a buffer with its own size, capacity and
 * position. Its Write and SetLength call GrowFile before they touch the buffer, which keeps
 * m_nFileSize within m_nBufferSize, while m_nPosition may lie beyond both.
 */
#include "Platform/mfc/File.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>

#include "Platform/fs/NativePath.h"

IMPLEMENT_DYNAMIC(CFile, CObject)
IMPLEMENT_DYNAMIC(CMemFile, CFile)

namespace {

bool IsAbsolute(std::string_view name) {
    // A colon in second place is enough, so "C:x" also counts as absolute; an empty name counts as
    // relative.
    return (!name.empty() && (name[0] == '\\' || name[0] == '/')) || (name.size() >= 2 && name[1] == ':');
}

// The name completed with the current directory when it is relative.
CString FullPath(LPCTSTR lpszFileName) {
    if (IsAbsolute(lpszFileName)) return lpszFileName;
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    // The file is already open when Open calls this, so an unreadable current directory leaves the
    // name as given instead of causing a failure.
    if (ec) return lpszFileName;
    return CString(platform::SystemPath(cwd).c_str()) + "/" + lpszFileName;
}

// The highest position or length a DWORD holds. Sums are made in 64 bits and compared with this
// before they are narrowed.
constexpr uint64_t kMaxPosition = 0xFFFFFFFFu;

}  // namespace

// --- CFile -----------------------------------------------------------------------------------

CFile::CFile() : m_hFile(hFileNull) {}

CFile::CFile(int hFile) : m_hFile(hFile), m_file(platform::File::Wrap(hFile)) {}

CFile::CFile(LPCTSTR lpszFileName, UINT nOpenFlags) : CFile() {
    CFileException error;
    // Open reports these failures by returning FALSE, which is turned into an exception here.
    // Called from a constructor, it is CFile's own Open that runs, not an override.
    if (!Open(lpszFileName, nOpenFlags, &error)) throw error;
}

CFile::~CFile() = default;  // m_file closes a descriptor this object opened

void CFile::ThrowErrno(int nErrno) const { CFileException::ThrowErrno(nErrno, m_strFileName); }

void CFile::Detach() {
    m_file.Release();
    m_hFile = hFileNull;
    m_strFileName.Empty();
}

BOOL CFile::Open(LPCTSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
    m_file = platform::File();  // closes a file this object opened; a wrapped one stays open
    m_hFile = hFileNull;
    m_strFileName.Empty();
    // The members were reset above, so every failure below leaves the object with no open file.
    auto fail = [&](int cause, int nErrno) {
        if (pError) *pError = CFileException(cause, nErrno, lpszFileName);
        return FALSE;
    };
    if (!lpszFileName) return fail(CFileException::badPath, -1);

    platform::FileOpenOptions options;
    // The low two bits select the access: modeCreate | modeReadWrite is 0x1002, and 0x1002 & 3 is
    // 2. The value 3 matches no mode and is refused.
    switch (nOpenFlags & 3) {
        case modeRead: options.access = platform::FileAccess::Read; break;
        case modeWrite: options.access = platform::FileAccess::Write; break;
        case modeReadWrite: options.access = platform::FileAccess::ReadWrite; break;
        default: return fail(CFileException::generic, EINVAL);
    }
    // modeNoTruncate counts only together with modeCreate; alone it changes nothing.
    if (nOpenFlags & modeCreate) {
        options.creation =
            (nOpenFlags & modeNoTruncate) ? platform::FileCreation::OpenAlways : platform::FileCreation::CreateAlways;
    }
    if (const int nErrno = m_file.Open(platform::NativePath(lpszFileName), options)) {
        // A folder cannot be opened as a file.
        if (nErrno == EISDIR) return fail(CFileException::accessDenied, EISDIR);
        return fail(CFileException::ErrnoToException(nErrno), nErrno);
    }
    m_hFile = m_file.Descriptor();
    m_strFileName = FullPath(lpszFileName);
    return TRUE;
}

UINT CFile::Read(void* lpBuf, UINT nCount) {
    std::size_t nDone = 0;
    if (const int nErrno = m_file.Read(lpBuf, nCount, nDone)) ThrowErrno(nErrno);
    return static_cast<UINT>(nDone);
}

// A write that takes no byte fails with ENOSPC, which is diskFull.
void CFile::Write(const void* lpBuf, UINT nCount) {
    std::size_t nDone = 0;
    if (const int nErrno = m_file.Write(lpBuf, nCount, nDone)) ThrowErrno(nErrno);
}

LONG CFile::Seek(LONG lOff, UINT nFrom) {
    // An unknown origin, like a target before the start, is EINVAL.
    int64_t pos = 0;
    if (const int nErrno = m_file.Seek(lOff, static_cast<int>(nFrom), pos)) {
        // ErrnoToException would make EINVAL generic, so badSeek is thrown directly.
        if (nErrno == EINVAL) AfxThrowFileException(CFileException::badSeek, EINVAL, m_strFileName);
        ThrowErrno(nErrno);
    }
    return static_cast<LONG>(pos);
}

void CFile::SeekToBegin() { Seek(0, begin); }

// A position such as 0x80000000 passes through LONG as a negative number, and the cast back to
// DWORD restores it.
DWORD CFile::SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }

DWORD CFile::GetLength() const {
    uint64_t nLength = 0;
    if (const int nErrno = m_file.Length(nLength)) ThrowErrno(nErrno);
    return static_cast<DWORD>(nLength);
}

void CFile::SetLength(DWORD dwNewLen) {
    if (const int nErrno = m_file.SetLength(dwNewLen)) ThrowErrno(nErrno);
}

DWORD CFile::GetPosition() const {
    int64_t pos = 0;
    if (const int nErrno = m_file.Position(pos)) ThrowErrno(nErrno);
    return static_cast<DWORD>(pos);
}

void CFile::LockRange(DWORD dwPos, DWORD dwCount) {
    // Names lockViolation itself, because ErrnoToException gives other causes for some errno
    // values, such as accessDenied for EACCES.
    if (const int nErrno = m_file.LockRange(dwPos, dwCount))
        AfxThrowFileException(CFileException::lockViolation, nErrno, m_strFileName);
}

void CFile::UnlockRange(DWORD dwPos, DWORD dwCount) {
    if (const int nErrno = m_file.UnlockRange(dwPos, dwCount))
        AfxThrowFileException(CFileException::lockViolation, nErrno, m_strFileName);
}

void CFile::Flush() {
    if (m_hFile == hFileNull) return;
    // Pipes and terminals have nothing to write back.
    const int nErrno = m_file.Sync();
    if (nErrno != 0 && nErrno != EINVAL && nErrno != EROFS) ThrowErrno(nErrno);
}

void CFile::Close() {
    if (m_hFile == hFileNull) return;
    // A wrapped descriptor is closed too, as Windows closes the handle.
    platform::File file = platform::File::Adopt(m_file.Release());
    // Detach empties m_strFileName, so the name is copied first for the exception. The object is
    // already reset when that is thrown, and a second Close returns at once.
    const CString strFileName = m_strFileName;
    Detach();
    if (const int nErrno = file.Close()) CFileException::ThrowErrno(nErrno, strFileName);
}

void CFile::Abort() {
    // The result of closing is dropped, which is what keeps this from throwing.
    if (m_hFile != hFileNull) platform::File::Adopt(m_file.Release()).Close();
    Detach();
}

CString CFile::GetFileName() const {
    const std::string_view path(m_strFileName, static_cast<size_t>(m_strFileName.GetLength()));
    const size_t slash = path.find_last_of("\\/");
    // For "/a/b.txt" the last slash is at 2, and Mid(3) gives "b.txt".
    return slash == std::string_view::npos ? m_strFileName : m_strFileName.Mid(static_cast<int>(slash) + 1);
}

CString CFile::GetFilePath() const { return m_strFileName; }

// --- CMemFile --------------------------------------------------------------------------------

CMemFile::CMemFile(UINT nGrowBytes)
    : m_nGrowBytes(nGrowBytes),
      m_nPosition(0),
      m_nBufferSize(0),
      m_nFileSize(0),
      m_lpBuffer(nullptr),
      m_bAutoDelete(TRUE) {}

// The delegated constructor must null m_lpBuffer first, since Attach begins with FreeBuffer, which
// reads it.
CMemFile::CMemFile(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) : CMemFile(nGrowBytes) {
    Attach(lpBuffer, nBufferSize, nGrowBytes);
}

CMemFile::~CMemFile() { FreeBuffer(); }

void CMemFile::FreeBuffer() {
    if (m_lpBuffer && m_bAutoDelete) std::free(m_lpBuffer);
    m_lpBuffer = nullptr;
    m_bAutoDelete = TRUE;  // whatever is allocated from now on is ours
    m_nBufferSize = 0;
    m_nFileSize = 0;
    m_nPosition = 0;
}

void CMemFile::Attach(BYTE* lpBuffer, UINT nBufferSize, UINT nGrowBytes) {
    FreeBuffer();
    m_nGrowBytes = nGrowBytes;
    m_lpBuffer = lpBuffer;
    m_nBufferSize = lpBuffer ? nBufferSize : 0;
    // A 100-byte buffer is a 100-byte file when nGrowBytes is 0, but an empty file with 100 bytes
    // of room otherwise.
    m_nFileSize = nGrowBytes == 0 ? m_nBufferSize : 0;
    // Must follow FreeBuffer, which sets the flag to TRUE.
    m_bAutoDelete = FALSE;
}

BYTE* CMemFile::Detach() {
    BYTE* lpBuffer = m_lpBuffer;
    m_lpBuffer = nullptr;  // the caller has it now
    FreeBuffer();
    return lpBuffer;
}

void CMemFile::GrowFile(DWORD dwNewLen) {
    if (dwNewLen <= m_nBufferSize) return;
    if (m_nGrowBytes == 0) AfxThrowMemoryException();
    // Rounds up to whole steps: 1025 bytes with a step of 1024 gives 2048. The 64-bit sum cannot
    // wrap near the top of the range.
    uint64_t nNewBufferSize = (static_cast<uint64_t>(dwNewLen) + m_nGrowBytes - 1) / m_nGrowBytes * m_nGrowBytes;
    nNewBufferSize = std::min(nNewBufferSize, kMaxPosition);
    void* p = std::realloc(m_lpBuffer, static_cast<size_t>(nNewBufferSize));
    // A failed realloc leaves the old block valid, and no member has changed yet, so the file
    // keeps its contents.
    if (!p) AfxThrowMemoryException();
    m_lpBuffer = static_cast<BYTE*>(p);
    m_nBufferSize = static_cast<DWORD>(nNewBufferSize);
    m_bAutoDelete = TRUE;
}

BOOL CMemFile::Open(LPCTSTR, UINT, CFileException*) { AfxThrowNotSupportedException(); }

UINT CMemFile::Read(void* lpBuf, UINT nCount) {
    // Also covers a position beyond the end, where the subtraction below would wrap.
    if (m_nPosition >= m_nFileSize) return 0;
    const UINT nRead = std::min<DWORD>(nCount, m_nFileSize - m_nPosition);
    std::memcpy(lpBuf, m_lpBuffer + m_nPosition, nRead);
    m_nPosition += nRead;
    return nRead;
}

void CMemFile::Write(const void* lpBuf, UINT nCount) {
    // Writing nothing beyond the end does not lengthen the file.
    if (nCount == 0) return;
    const uint64_t nEnd = static_cast<uint64_t>(m_nPosition) + nCount;
    if (nEnd > kMaxPosition) AfxThrowFileException(CFileException::diskFull);
    GrowFile(static_cast<DWORD>(nEnd));
    // With 10 bytes in the file and the position at 15, bytes 10 to 14 are zeroed before the data
    // goes in at 15.
    if (m_nPosition > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, m_nPosition - m_nFileSize);
    std::memcpy(m_lpBuffer + m_nPosition, lpBuf, nCount);
    m_nPosition = static_cast<DWORD>(nEnd);
    m_nFileSize = std::max(m_nFileSize, m_nPosition);
}

LONG CMemFile::Seek(LONG lOff, UINT nFrom) {
    int64_t base;
    switch (nFrom) {
        case begin: base = 0; break;
        case current: base = m_nPosition; break;
        case end: base = m_nFileSize; break;
        default: AfxThrowFileException(CFileException::badSeek);
    }
    // Added in 64 bits, so a target outside the range is caught before narrowing. From the end of
    // a 10-byte file, -3 gives 7.
    const int64_t target = base + lOff;
    if (target < 0 || static_cast<uint64_t>(target) > kMaxPosition) AfxThrowFileException(CFileException::badSeek);
    m_nPosition = static_cast<DWORD>(target);
    return static_cast<LONG>(m_nPosition);
}

DWORD CMemFile::GetLength() const { return m_nFileSize; }

void CMemFile::SetLength(DWORD dwNewLen) {
    GrowFile(dwNewLen);
    // Shrinking leaves old bytes in the buffer, so growing again has to clear them.
    if (dwNewLen > m_nFileSize) std::memset(m_lpBuffer + m_nFileSize, 0, dwNewLen - m_nFileSize);
    m_nFileSize = dwNewLen;
    // A position past the new end is pulled back to it: from 8, a new length of 5 leaves 5.
    m_nPosition = std::min(m_nPosition, dwNewLen);
}

DWORD CMemFile::GetPosition() const { return m_nPosition; }

void CMemFile::LockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }

void CMemFile::UnlockRange(DWORD, DWORD) { AfxThrowNotSupportedException(); }

void CMemFile::Flush() {}

// The contents go with an owned buffer; a caller who wants to keep them calls Detach first.
void CMemFile::Close() { FreeBuffer(); }

void CMemFile::Abort() { FreeBuffer(); }
