#pragma once
// The streams that the compound-file storages hand out, each over one
// IStream of the compound-file layer (owned, released when the stream is
// deleted).  Positions and lengths are answered as their low 32 bits; no
// locking.
#include "Platform/ole/Storage.h"
#include "VeviVevade/color/storage/IWyStorage.h"

// What both stream classes do.
class WyOleStream : public IWyStorageStream {
public:
    // Takes over the caller's reference.
    explicit WyOleStream(IStream* stream) : m_pStream(stream) {}
    ~WyOleStream() override;
    WyOleStream(const WyOleStream&) = delete;
    WyOleStream& operator=(const WyOleStream&) = delete;

    DWORD stRead(void* buffer, DWORD count) override;
    DWORD stWrite(const void* buffer, DWORD count) override;
    DWORD stLength() override;
    DWORD stPosition() override;
    // The signed offset from origin 0 (begin), 1 (current) or 2 (end);
    // answers the new position.
    DWORD stSeek(LONG offset, int origin) override;
    int stLock(DWORD, DWORD, DWORD) override { return 0; }
    void stUnlock(DWORD, DWORD) override {}

protected:
    IStream* m_pStream;
};

// The streams of WyCompoundStorage and its memory and resource forms.
class WyCompoundStream : public WyOleStream {
public:
    using WyOleStream::WyOleStream;
    // Sets the stream's length.
    void SetSize(DWORD length);
};

// The streams of WyStorage.
class WyStorageStream : public WyOleStream {
public:
    using WyOleStream::WyOleStream;
    // IStream::Stat with the default flag (the caller frees the name with
    // CoTaskMemFree).
    HRESULT Stat(STATSTG* stat);
};
