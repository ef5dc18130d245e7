/*
 * Presents inflated zlib data as a CFile whose position counts inflated bytes. Read and Skip draw
 * from one WyZlibRead and advance m_dwPosition by what they got, since inflation only runs
 * forward. Going back therefore takes Restart and then Skip, a pair that Seek and GetLength both
 * rely on. AsFileError wraps the operations that touch the source.
 */
#include "Sources/WyZCFileRead.h"

#include <algorithm>
#include <cstdint>
#include <limits>

IMPLEMENT_DYNAMIC(WyZCFileRead, CFile)

namespace {

// What Write and an unknown seek origin throw: MFC's file exception with
// cause and system error -1 and no file name.
constexpr int kNoCause = -1;

[[noreturn]] void ThrowDamaged() { AfxThrowFileException(CFileException::endOfFile, -1, "Zlib-Fehler"); }

// Runs an operation on the stream and turns a stream exception into MFC's
// file exception: the code becomes the cause, the text the file name.
template <class Operation>
auto AsFileError(Operation&& operation) {
    try {
        // Only stream exceptions are translated; the CFileException from ThrowDamaged passes
        // through unchanged.
        return operation();
    } catch (const WyStreamException& e) {
        AfxThrowFileException(e.GetCode(), -1, e.GetText());
    }
}

}  // namespace

// The start is noted before any inflating, because the reader fetches compressed bytes ahead and
// moves the source past what it has used.
WyZCFileRead::WyZCFileRead(IWyReadSeek& source)
    : m_source(source),
      m_dwStart(AsFileError([&] { return source.stPosition(); })),
      m_pZlib(AsFileError([&] { return std::make_unique<WyZlibRead>(source); })) {}

WyZCFileRead::~WyZCFileRead() = default;

DWORD WyZCFileRead::Inflate(void* buffer, DWORD count) const { return m_pZlib->stRead(buffer, count); }

DWORD WyZCFileRead::Skip(DWORD count) const {
    DWORD skipped = 0;
    while (skipped < count) {
        const DWORD piece = std::min<DWORD>(count - skipped, m_skipBuffer.size());
        const DWORD got = Inflate(m_skipBuffer.data(), piece);
        if (got == 0) break;
        skipped += got;
        // Counted piece by piece, so the position still matches the reader if a later piece
        // throws.
        m_dwPosition += got;
    }
    return skipped;
}

void WyZCFileRead::Restart() const {
    // The seek must precede the first read of the new reader; input buffered by the old one is
    // dropped with it.
    m_source.stSeek(static_cast<LONG>(m_dwStart), IWySeek::kBegin);
    m_pZlib = std::make_unique<WyZlibRead>(m_source);
    m_dwPosition = 0;
}

UINT WyZCFileRead::Read(void* lpBuf, UINT nCount) {
    return AsFileError([&] {
        const DWORD got = Inflate(lpBuf, nCount);
        m_dwPosition += got;
        if (got < nCount && Damaged()) ThrowDamaged();
        return static_cast<UINT>(got);
    });
}

void WyZCFileRead::Write(const void*, UINT) { AfxThrowFileException(kNoCause, -1, nullptr); }

LONG WyZCFileRead::Seek(LONG lOff, UINT nFrom) {
    int64_t base;
    switch (nFrom) {
        case begin: base = 0; break;
        case current: base = m_dwPosition; break;
        case end: base = GetLength(); break;
        default: AfxThrowFileException(kNoCause, -1, nullptr);
    }
    const int64_t target = base + lOff;
    if (target < 0) AfxThrowFileException(CFileException::badSeek, -1, nullptr);
    // With 100 inflated bytes, Seek(-10, end) wants 90: from position 40 it skips 50 more, from 95
    // it restarts and skips 90.
    const auto wanted = static_cast<DWORD>(std::min<int64_t>(target, std::numeric_limits<DWORD>::max()));
    AsFileError([&] {
        if (wanted < m_dwPosition) Restart();
        Skip(wanted - m_dwPosition);
    });
    return static_cast<LONG>(m_dwPosition);
}

DWORD WyZCFileRead::GetPosition() const { return m_dwPosition; }

DWORD WyZCFileRead::GetLength() const {
    if (m_dwLength) return *m_dwLength;
    return AsFileError([&] {
        const DWORD position = m_dwPosition;
        Skip(std::numeric_limits<DWORD>::max() - m_dwPosition);
        const DWORD length = m_dwPosition;
        // Asked before Restart, whose new reader begins with no error. The throw waits until the
        // position is restored, and no length is stored then, so the next call measures again.
        const bool damaged = Damaged();
        Restart();
        Skip(position);
        if (damaged) ThrowDamaged();
        m_dwLength = length;
        return length;
    });
}
