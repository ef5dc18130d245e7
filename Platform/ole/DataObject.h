#pragma once
// Data transfer between the parts of the program: the data-object interfaces
// of drag and drop and the clipboard, global-memory blocks as their media,
// clipboard format names and a process-local clipboard.
#include <cstddef>

#include "Platform/com/Unknown.h"
#include "Platform/kernel/Resources.h"  // HGLOBAL
#include "Platform/win32/WinTypes.h"

// ---------------------------------------------------------------------------
// Global memory: a sized heap block with a lock count.  Handles are checked:
// a handle that is not a live block fails every call instead of being used.

constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GMEM_SHARE = 0x2000;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;

// A new block of `bytes` (zero-filled whatever the flags), or null when the
// memory cannot be had.  A block of 0 bytes is valid and can be locked.
HGLOBAL GlobalAlloc(UINT flags, std::size_t bytes);
// The block's memory (the lock count goes up), or null for a bad handle.
LPVOID GlobalLock(HGLOBAL block);
// Counts one lock down; TRUE while the block is still locked.
BOOL GlobalUnlock(HGLOBAL block);
// The block's byte count, 0 for a bad handle.
std::size_t GlobalSize(HGLOBAL block);
// Frees the block and answers null; a bad handle is answered unchanged.
HGLOBAL GlobalFree(HGLOBAL block);
// Gives the block a new size, keeping its bytes (new bytes are zero) and its
// handle; the memory may move, so a locked block is refused.  Answers the
// handle, or null (the block unchanged) for a bad handle, a locked block or
// when the memory cannot be had.
HGLOBAL GlobalReAlloc(HGLOBAL block, std::size_t bytes, UINT flags);
// The live block whose memory starts at `address` (what GlobalLock
// answered), or null.
HGLOBAL GlobalHandle(LPCVOID address);

// ---------------------------------------------------------------------------
// Formats and media.

typedef WORD CLIPFORMAT;

constexpr CLIPFORMAT CF_TEXT = 1;
constexpr CLIPFORMAT CF_UNICODETEXT = 13;

// The target device is never described by this system: it is always null.
struct DVTARGETDEVICE;
struct IAdviseSink;
struct IEnumSTATDATA;

constexpr DWORD DVASPECT_CONTENT = 1;

constexpr DWORD TYMED_NULL = 0;
constexpr DWORD TYMED_HGLOBAL = 1;

constexpr DWORD DATADIR_GET = 1;
constexpr DWORD DATADIR_SET = 2;

struct FORMATETC {
    CLIPFORMAT cfFormat;
    DVTARGETDEVICE* ptd;
    DWORD dwAspect;
    LONG lindex;
    DWORD tymed;
};

// A medium: its type, its handle and the object whose Release frees it
// (null: the medium is freed by its type, a global block with GlobalFree).
struct STGMEDIUM {
    DWORD tymed;
    HGLOBAL hGlobal;
    IUnknown* pUnkForRelease;
};

// Frees the medium: through its release object when it has one, else a
// global block is freed.
void ReleaseStgMedium(STGMEDIUM* medium);

// A new block with a copy of `source`'s bytes (format and flags are not
// needed for global memory), or null when it cannot be made.
HANDLE OleDuplicateData(HANDLE source, CLIPFORMAT format, UINT flags);

// {00000103-0000-0000-C000-000000000046}
inline constexpr IID IID_IEnumFORMATETC = {0x00000103, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
// {0000010E-0000-0000-C000-000000000046}
inline constexpr IID IID_IDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

struct IEnumFORMATETC : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, FORMATETC* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** ppenum) = 0;

protected:
    ~IEnumFORMATETC() = default;
};

struct IDataObject : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE GetData(FORMATETC* pformatetcIn, STGMEDIUM* pmedium) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* pformatetc, STGMEDIUM* pmedium) = 0;
    virtual HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* pformatetc) = 0;
    virtual HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* pformatectIn,
                                                            FORMATETC* pformatetcOut) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetData(FORMATETC* pformatetc, STGMEDIUM* pmedium,
                                              BOOL fRelease) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD dwDirection,
                                                    IEnumFORMATETC** ppenumFormatEtc) = 0;
    virtual HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* pformatetc, DWORD advf,
                                              IAdviseSink* pAdvSink, DWORD* pdwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE DUnadvise(DWORD dwConnection) = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** ppenumAdvise) = 0;

protected:
    ~IDataObject() = default;
};

template <>
struct platform::com::InterfaceTraits<IEnumFORMATETC> : platform::com::InterfaceIs<IID_IEnumFORMATETC> {};
template <>
struct platform::com::InterfaceTraits<IDataObject> : platform::com::InterfaceIs<IID_IDataObject> {};

// ---------------------------------------------------------------------------
// Clipboard.  Format names are registered per process without regard to
// letter case; their numbers start at 0xC000.  The clipboard itself lives in
// this process: one opener at a time, and it owns the blocks given to it.

// The format's number (the same for every spelling of the name), or 0 for a
// null or empty name or when the numbers are used up.
UINT RegisterClipboardFormatA(LPCSTR name);

// FALSE while the clipboard is open already.
BOOL OpenClipboard(HWND owner);
// FALSE when the clipboard is not open.
BOOL CloseClipboard();
// Frees every block on the clipboard; FALSE when it is not open.
BOOL EmptyClipboard();
// Puts the block on the clipboard under the format, which then owns it (a
// block held before under that format is freed), and answers it; null when
// the clipboard is not open, the format is 0 or the handle is no block.
HANDLE SetClipboardData(UINT format, HANDLE data);
// The block of the format, still owned by the clipboard; null when the
// clipboard is not open or holds nothing of the format.
HANDLE GetClipboardData(UINT format);
BOOL IsClipboardFormatAvailable(UINT format);
