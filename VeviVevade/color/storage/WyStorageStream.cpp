/*
 * Turns the plain read, write and seek calls of the stream interface into IStream calls, answering
 * results as counts and positions instead of HRESULTs. A stream object without an IStream answers
 * 0 to these calls.
 */
#include "VeviVevade/color/storage/WyStorageStream.h"

WyOleStream::~WyOleStream() {
    if (m_pStream != nullptr) m_pStream->Release();
}

DWORD WyOleStream::stRead(void* buffer, DWORD count) {
    // Starts at 0 so that a missing stream answers 0 bytes.
    ULONG read = 0;
    if (m_pStream != nullptr) m_pStream->Read(buffer, count, &read);
    return read;
}

DWORD WyOleStream::stWrite(const void* buffer, DWORD count) {
    ULONG written = 0;
    if (m_pStream != nullptr) m_pStream->Write(buffer, count, &written);
    return written;
}

// Measures by seeking to the end and back, so the caller's next read goes on where it was: at
// position 10 of 500 bytes it answers 500 and stays at 10.
DWORD WyOleStream::stLength() {
    if (m_pStream == nullptr) return 0;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER here{}, end{};
    m_pStream->Seek(zero, STREAM_SEEK_CUR, &here);
    m_pStream->Seek(zero, STREAM_SEEK_END, &end);
    LARGE_INTEGER back{};
    back.QuadPart = static_cast<LONGLONG>(here.QuadPart);
    m_pStream->Seek(back, STREAM_SEEK_SET, nullptr);
    return static_cast<DWORD>(end.QuadPart);
}

DWORD WyOleStream::stPosition() {
    if (m_pStream == nullptr) return 0;
    LARGE_INTEGER zero{};
    ULARGE_INTEGER here{};
    m_pStream->Seek(zero, STREAM_SEEK_CUR, &here);
    return static_cast<DWORD>(here.QuadPart);
}

DWORD WyOleStream::stSeek(LONG offset, int origin) {
    if (m_pStream == nullptr) return 0;
    LARGE_INTEGER move{};
    move.QuadPart = offset;  // sign-extended
    ULARGE_INTEGER position{};
    // After a failed seek the answer is the current position, not an error value.
    if (FAILED(m_pStream->Seek(move, static_cast<DWORD>(origin), &position))) return stPosition();
    return static_cast<DWORD>(position.QuadPart);
}

void WyCompoundStream::SetSize(DWORD length) {
    if (m_pStream == nullptr) return;
    ULARGE_INTEGER size{};
    size.QuadPart = length;
    m_pStream->SetSize(size);
}

HRESULT WyStorageStream::Stat(STATSTG* stat) {
    if (m_pStream == nullptr) return E_FAIL;
    return m_pStream->Stat(stat, STATFLAG_DEFAULT);
}
