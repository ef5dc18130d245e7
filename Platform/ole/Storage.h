#pragma once
// Structured storage: the compound-file interfaces (IStorage, IStream,
// ILockBytes, IEnumSTATSTG) with their Windows slot order, the STGM mode
// flags, the STG_E result codes and the functions that open and create
// compound files on files, on lock bytes and on global memory.
//
// The compound files are our own reader and writer of the format: major
// versions 3 (512-byte sectors) and 4 (4,096-byte sectors) are read, new
// files are written as version 3, an existing file keeps its version.
// Everything read is checked (sector numbers, chains, directory links and
// sizes against the file); a damaged file is STG_E_DOCFILECORRUPT.
//
// Element names are at most 31 UTF-16 units and are found without regard to
// letter case; a longer name, an empty one or one holding '/', '\', ':' or
// '!' is STG_E_INVALIDNAME.
//
// Storages work in direct mode: changes reach the file at the latest when an
// element's Commit is called or when the last object of the file is
// released.  A file is written as a new file beside it, synced, renamed
// over it (over the file a symbolic link leads to, keeping the link) and the
// folder synced, so a failed or interrupted write leaves the file as it was
// (Platform/ole/CommitSteps.h names the steps).  Memory and lock-byte
// storages are written through their ILockBytes the same way (the whole
// image at once).
//
// Sharing: a file opened for writing holds an exclusive open-file lock on
// the whole file, a file opened for reading a shared one; a refused lock is
// STG_E_SHAREVIOLATION.  Readers share the file with each other.  Inside a
// file, an element is opened by one object at a time (STGM_SHARE_EXCLUSIVE;
// opening it again, or destroying or replacing an open element, is
// STG_E_ACCESSDENIED).  Child elements open no wider than their parent.
#include <cstdint>

#include "Platform/com/Unknown.h"
#include "Platform/kernel/Resources.h"  // HGLOBAL
#include "Platform/time/Time.h"       // FILETIME
#include "Platform/win32/WinTypes.h"

// ---------------------------------------------------------------------------
// Mode flags (grfMode).

constexpr DWORD STGM_DIRECT = 0x00000000;
constexpr DWORD STGM_TRANSACTED = 0x00010000;
constexpr DWORD STGM_SIMPLE = 0x08000000;
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;
constexpr DWORD STGM_SHARE_DENY_NONE = 0x00000040;
constexpr DWORD STGM_SHARE_DENY_READ = 0x00000030;
constexpr DWORD STGM_SHARE_DENY_WRITE = 0x00000020;
constexpr DWORD STGM_SHARE_EXCLUSIVE = 0x00000010;
constexpr DWORD STGM_PRIORITY = 0x00040000;
constexpr DWORD STGM_DELETEONRELEASE = 0x04000000;
constexpr DWORD STGM_NOSCRATCH = 0x00100000;
constexpr DWORD STGM_CREATE = 0x00001000;
constexpr DWORD STGM_CONVERT = 0x00020000;
constexpr DWORD STGM_FAILIFTHERE = 0x00000000;
constexpr DWORD STGM_NOSNAPSHOT = 0x00200000;
constexpr DWORD STGM_DIRECT_SWMR = 0x00400000;

// Element kinds (STATSTG::type).
constexpr DWORD STGTY_STORAGE = 1;
constexpr DWORD STGTY_STREAM = 2;
constexpr DWORD STGTY_LOCKBYTES = 3;
constexpr DWORD STGTY_PROPERTY = 4;

// Stat flags: with STATFLAG_DEFAULT the name is handed out (CoTaskMemAlloc,
// the caller frees it with CoTaskMemFree), with STATFLAG_NONAME it is null.
constexpr DWORD STATFLAG_DEFAULT = 0;
constexpr DWORD STATFLAG_NONAME = 1;
constexpr DWORD STATFLAG_NOOPEN = 2;

// Seek origins of IStream::Seek.
constexpr DWORD STREAM_SEEK_SET = 0;
constexpr DWORD STREAM_SEEK_CUR = 1;
constexpr DWORD STREAM_SEEK_END = 2;

// Commit flags.
constexpr DWORD STGC_DEFAULT = 0;
constexpr DWORD STGC_OVERWRITE = 1;
constexpr DWORD STGC_ONLYIFCURRENT = 2;
constexpr DWORD STGC_DANGEROUSLYCOMMITMERELYTODISKCACHE = 4;

// Region locks (LockRegion) are not supported by compound files: their
// Windows kind names would clash with the POSIX LOCK_* macros and are not
// declared.

// MoveElementTo flags.
constexpr DWORD STGMOVE_MOVE = 0;
constexpr DWORD STGMOVE_COPY = 1;

// ---------------------------------------------------------------------------
// Result codes (facility 3).

constexpr HRESULT STG_E_INVALIDFUNCTION = static_cast<HRESULT>(0x80030001u);
constexpr HRESULT STG_E_FILENOTFOUND = static_cast<HRESULT>(0x80030002u);
constexpr HRESULT STG_E_PATHNOTFOUND = static_cast<HRESULT>(0x80030003u);
constexpr HRESULT STG_E_TOOMANYOPENFILES = static_cast<HRESULT>(0x80030004u);
constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT STG_E_INVALIDHANDLE = static_cast<HRESULT>(0x80030006u);
constexpr HRESULT STG_E_INSUFFICIENTMEMORY = static_cast<HRESULT>(0x80030008u);
constexpr HRESULT STG_E_INVALIDPOINTER = static_cast<HRESULT>(0x80030009u);
constexpr HRESULT STG_E_NOMOREFILES = static_cast<HRESULT>(0x80030012u);
constexpr HRESULT STG_E_DISKISWRITEPROTECTED = static_cast<HRESULT>(0x80030013u);
constexpr HRESULT STG_E_SEEKERROR = static_cast<HRESULT>(0x80030019u);
constexpr HRESULT STG_E_WRITEFAULT = static_cast<HRESULT>(0x8003001Du);
constexpr HRESULT STG_E_READFAULT = static_cast<HRESULT>(0x8003001Eu);
constexpr HRESULT STG_E_SHAREVIOLATION = static_cast<HRESULT>(0x80030020u);
constexpr HRESULT STG_E_LOCKVIOLATION = static_cast<HRESULT>(0x80030021u);
constexpr HRESULT STG_E_FILEALREADYEXISTS = static_cast<HRESULT>(0x80030050u);
constexpr HRESULT STG_E_INVALIDPARAMETER = static_cast<HRESULT>(0x80030057u);
constexpr HRESULT STG_E_MEDIUMFULL = static_cast<HRESULT>(0x80030070u);
constexpr HRESULT STG_E_ABNORMALAPIEXIT = static_cast<HRESULT>(0x800300FAu);
constexpr HRESULT STG_E_INVALIDHEADER = static_cast<HRESULT>(0x800300FBu);
constexpr HRESULT STG_E_INVALIDNAME = static_cast<HRESULT>(0x800300FCu);
constexpr HRESULT STG_E_UNKNOWN = static_cast<HRESULT>(0x800300FDu);
constexpr HRESULT STG_E_UNIMPLEMENTEDFUNCTION = static_cast<HRESULT>(0x800300FEu);
constexpr HRESULT STG_E_INVALIDFLAG = static_cast<HRESULT>(0x800300FFu);
constexpr HRESULT STG_E_INUSE = static_cast<HRESULT>(0x80030100u);
constexpr HRESULT STG_E_NOTCURRENT = static_cast<HRESULT>(0x80030101u);
constexpr HRESULT STG_E_REVERTED = static_cast<HRESULT>(0x80030102u);
constexpr HRESULT STG_E_CANTSAVE = static_cast<HRESULT>(0x80030103u);
constexpr HRESULT STG_E_OLDFORMAT = static_cast<HRESULT>(0x80030104u);
constexpr HRESULT STG_E_OLDDLL = static_cast<HRESULT>(0x80030105u);
constexpr HRESULT STG_E_SHAREREQUIRED = static_cast<HRESULT>(0x80030106u);
constexpr HRESULT STG_E_NOTFILEBASEDSTORAGE = static_cast<HRESULT>(0x80030107u);
constexpr HRESULT STG_E_EXTANTMARSHALLINGS = static_cast<HRESULT>(0x80030108u);
constexpr HRESULT STG_E_DOCFILECORRUPT = static_cast<HRESULT>(0x80030109u);
constexpr HRESULT STG_E_BADBASEADDRESS = static_cast<HRESULT>(0x80030110u);
constexpr HRESULT STG_E_INCOMPLETE = static_cast<HRESULT>(0x80030201u);
constexpr HRESULT STG_E_TERMINATED = static_cast<HRESULT>(0x80030202u);

// ---------------------------------------------------------------------------
// Element description.

struct STATSTG {
    LPOLESTR pwcsName;  // CoTaskMemAlloc'd; null with STATFLAG_NONAME
    DWORD type;         // STGTY_*
    ULARGE_INTEGER cbSize;
    FILETIME mtime;
    FILETIME ctime;
    FILETIME atime;
    DWORD grfMode;  // the mode the element is open with (0 in enumerations)
    DWORD grfLocksSupported;
    CLSID clsid;
    DWORD grfStateBits;
    DWORD reserved;
};

// A list of element names ending with a null pointer.
typedef OLECHAR** SNB;

// ---------------------------------------------------------------------------
// Interfaces.

// {0000000A-0000-0000-C000-000000000046}
inline constexpr IID IID_ILockBytes = platform::GuidFromText("{0000000A-0000-0000-C000-000000000046}");
// {0000000B-0000-0000-C000-000000000046}
inline constexpr IID IID_IStorage = platform::GuidFromText("{0000000B-0000-0000-C000-000000000046}");
// {0000000C-0000-0000-C000-000000000046}
inline constexpr IID IID_IStream = platform::GuidFromText("{0000000C-0000-0000-C000-000000000046}");
// {0000000D-0000-0000-C000-000000000046}
inline constexpr IID IID_IEnumSTATSTG = platform::GuidFromText("{0000000D-0000-0000-C000-000000000046}");
// {0C733A30-2A1C-11CE-ADE5-00AA0044773D}
inline constexpr IID IID_ISequentialStream = platform::GuidFromText("{0C733A30-2A1C-11CE-ADE5-00AA0044773D}");

struct ISequentialStream : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;

protected:
    ~ISequentialStream() = default;
};

struct IStream : ISequentialStream {
    virtual HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER dlibMove, DWORD dwOrigin, ULARGE_INTEGER* plibNewPosition) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER libNewSize) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyTo(IStream* pstm, ULARGE_INTEGER cb, ULARGE_INTEGER* pcbRead,
                                             ULARGE_INTEGER* pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IStream** ppstm) = 0;

protected:
    ~IStream() = default;
};

struct IEnumSTATSTG : IUnknown {
    // S_OK when all celt elements were delivered, S_FALSE when fewer.
    virtual HRESULT STDMETHODCALLTYPE Next(ULONG celt, STATSTG* rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT STDMETHODCALLTYPE Skip(ULONG celt) = 0;
    virtual HRESULT STDMETHODCALLTYPE Reset() = 0;
    virtual HRESULT STDMETHODCALLTYPE Clone(IEnumSTATSTG** ppenum) = 0;

protected:
    ~IEnumSTATSTG() = default;
};

struct IStorage : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE CreateStream(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                                   DWORD reserved2, IStream** ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStream(const OLECHAR* pwcsName, void* reserved1, DWORD grfMode,
                                                 DWORD reserved2, IStream** ppstm) = 0;
    virtual HRESULT STDMETHODCALLTYPE CreateStorage(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved1,
                                                    DWORD reserved2, IStorage** ppstg) = 0;
    virtual HRESULT STDMETHODCALLTYPE OpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode,
                                                  SNB snbExclude, DWORD reserved, IStorage** ppstg) = 0;
    virtual HRESULT STDMETHODCALLTYPE CopyTo(DWORD ciidExclude, const IID* rgiidExclude, SNB snbExclude,
                                             IStorage* pstgDest) = 0;
    virtual HRESULT STDMETHODCALLTYPE MoveElementTo(const OLECHAR* pwcsName, IStorage* pstgDest,
                                                    const OLECHAR* pwcsNewName, DWORD grfFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Commit(DWORD grfCommitFlags) = 0;
    virtual HRESULT STDMETHODCALLTYPE Revert() = 0;
    virtual HRESULT STDMETHODCALLTYPE EnumElements(DWORD reserved1, void* reserved2, DWORD reserved3,
                                                   IEnumSTATSTG** ppenum) = 0;
    virtual HRESULT STDMETHODCALLTYPE DestroyElement(const OLECHAR* pwcsName) = 0;
    virtual HRESULT STDMETHODCALLTYPE RenameElement(const OLECHAR* pwcsOldName, const OLECHAR* pwcsNewName) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetElementTimes(const OLECHAR* pwcsName, const FILETIME* pctime,
                                                      const FILETIME* patime, const FILETIME* pmtime) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetClass(REFCLSID clsid) = 0;
    virtual HRESULT STDMETHODCALLTYPE SetStateBits(DWORD grfStateBits, DWORD grfMask) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    ~IStorage() = default;
};

// Bytes that a compound file lives on.
struct ILockBytes : IUnknown {
    virtual HRESULT STDMETHODCALLTYPE ReadAt(ULARGE_INTEGER ulOffset, void* pv, ULONG cb, ULONG* pcbRead) = 0;
    virtual HRESULT STDMETHODCALLTYPE WriteAt(ULARGE_INTEGER ulOffset, const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
    virtual HRESULT STDMETHODCALLTYPE Flush() = 0;
    virtual HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER cb) = 0;
    virtual HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER libOffset, ULARGE_INTEGER cb, DWORD dwLockType) = 0;
    virtual HRESULT STDMETHODCALLTYPE Stat(STATSTG* pstatstg, DWORD grfStatFlag) = 0;

protected:
    ~ILockBytes() = default;
};

template <>
struct platform::com::InterfaceTraits<ISequentialStream> : platform::com::InterfaceIs<IID_ISequentialStream> {};
template <>
struct platform::com::InterfaceTraits<IStream> : platform::com::InterfaceIs<IID_IStream, ISequentialStream> {};
template <>
struct platform::com::InterfaceTraits<IEnumSTATSTG> : platform::com::InterfaceIs<IID_IEnumSTATSTG> {};
template <>
struct platform::com::InterfaceTraits<IStorage> : platform::com::InterfaceIs<IID_IStorage> {};
template <>
struct platform::com::InterfaceTraits<ILockBytes> : platform::com::InterfaceIs<IID_ILockBytes> {};

// ---------------------------------------------------------------------------
// Opening and creating compound files.
//
// File names are the system's names as UTF-16 (any separator, any letter
// case, as platform::NativePath maps them).  Names of more than MAX_PATH - 1
// units are STG_E_INVALIDNAME.  Any share flag is accepted at the root
// (sharing follows the access, see above); STGM_PRIORITY opens for reading;
// STGM_TRANSACTED, STGM_SIMPLE, STGM_CONVERT and STGM_DELETEONRELEASE are
// STG_E_INVALIDFLAG (storages are direct).  Elements inside a file are
// opened and created with STGM_SHARE_EXCLUSIVE (else STG_E_INVALIDFLAG).
//
// On failure *ppstgOpen is null.

// An existing compound file: STG_E_FILENOTFOUND (missing file),
// STG_E_PATHNOTFOUND (missing folder), STG_E_ACCESSDENIED (no permission),
// STG_E_SHAREVIOLATION (held by another opener), STG_E_FILEALREADYEXISTS
// (not a compound file), STG_E_DOCFILECORRUPT (damaged).  pstgPriority and
// snbExclude must be null, reserved 0.
HRESULT StgOpenStorage(const OLECHAR* pwcsName, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude, DWORD reserved,
                       IStorage** ppstgOpen);

// A new, empty compound file (version 3).  With STGM_CREATE an existing file
// is replaced; without it an existing file is STG_E_FILEALREADYEXISTS.  The
// empty file is on disk when the call returns.  A null name is
// STG_E_INVALIDNAME (no temporary files).
HRESULT StgCreateDocfile(const OLECHAR* pwcsName, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);

// The compound file held by the lock bytes (which must answer Stat with
// their size).  The storage keeps a reference to them while it lives.
HRESULT StgOpenStorageOnILockBytes(ILockBytes* plkbyt, IStorage* pstgPriority, DWORD grfMode, SNB snbExclude,
                                   DWORD reserved, IStorage** ppstgOpen);

// A new, empty compound file in the lock bytes (their old contents are
// replaced; STGM_CREATE is not needed).
HRESULT StgCreateDocfileOnILockBytes(ILockBytes* plkbyt, DWORD grfMode, DWORD reserved, IStorage** ppstgOpen);

// Lock bytes over a global-memory block (GlobalAlloc, Platform/ole/
// DataObject.h): they read and write the block's bytes and grow it with
// GlobalReAlloc.  Their size is the block's size until SetSize or a write
// past the end changes it.  A null block: a new moveable block of 0 bytes,
// always freed with the lock bytes.  fDeleteOnRelease: the block is freed
// when the lock bytes are released.
HRESULT CreateILockBytesOnHGlobal(HGLOBAL hGlobal, BOOL fDeleteOnRelease, ILockBytes** pplkbyt);

// The block under lock bytes of CreateILockBytesOnHGlobal; E_INVALIDARG for
// other lock bytes.
HRESULT GetHGlobalFromILockBytes(ILockBytes* plkbyt, HGLOBAL* phglobal);
