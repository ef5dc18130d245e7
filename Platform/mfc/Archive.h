#pragma once
// MFC's archive: a buffered binary stream over a CFile in MFC 4.2's
// persistent object format, byte for byte.
//
//   scalars   little-endian: BYTE and char 1 byte, WORD and short 2, LONG,
//             DWORD, int, unsigned and float 4, double 8
//   strings   length prefix, then the bytes without terminator: a length
//             below 255 is one byte; below 65,534 the byte 0xFF and a WORD;
//             longer 0xFF, the WORD 0xFFFF and a DWORD
//   counts    a WORD; from 0xFFFF on the WORD 0xFFFF and a DWORD
//   objects   the WORD 0 for a null pointer; an object already in the
//             archive by its index (a WORD, from 0x7FFF on the WORD 0x7FFF
//             and a DWORD); a new object as its class record and then its
//             own Serialize data
//   classes   a class already in the archive as the WORD 0x8000 | index
//             (from 0x7FFF on the WORD 0x7FFF and the DWORD 0x80000000 |
//             index); a new class as the WORD 0xFFFF, the WORD schema, the
//             WORD name length and the name
//
// Indices start at 1 and are shared by classes and objects in order of first
// appearance; an object's index is assigned before its Serialize runs.
// Loading errors throw CArchiveException: endOfFile when a value runs past
// the end of the data; badClass for a class that no registered class
// carries, that cannot be created, or that is not the requested class or
// derived from it; badSchema when the stored schema differs from the class's;
// badIndex for an index never assigned or of the wrong kind (a class where an
// object is expected, or the reverse, an object whose load failed, and a
// reference where an owning read asks for a new object, and an object that
// no owner claimed where every object must have one: CheckAllClaimed);
// badClass also for a class held to the top (SetTopLevelOnly) met below it;
// generic for objects nested deeper than kMaxLoadDepth.  Writing to a loading archive throws
// readOnly, reading from a storing one writeOnly.
#include <memory>
#include <unordered_map>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "Platform/mfc/File.h"
#include "Platform/mfc/Object.h"
#include "Platform/mfc/String.h"

class CArchive {
public:
    enum Mode { store = 0, load = 1, bNoFlushOnDelete = 2 };

    // lpBuf, when given, is used as the buffer and stays the caller's; it
    // must hold nBufSize bytes (at least 128, else the archive uses its own).
    CArchive(CFile* pFile, UINT nMode, int nBufSize = 4096, void* lpBuf = nullptr);
    // Flushes as Close does (unless bNoFlushOnDelete) but never throws:
    // errors surface only through an explicit Flush or Close.
    ~CArchive();
    CArchive(const CArchive&) = delete;
    CArchive& operator=(const CArchive&) = delete;

    BOOL IsLoading() const { return (m_nMode & load) != 0; }
    BOOL IsStoring() const { return (m_nMode & load) == 0; }
    CFile* GetFile() const { return m_pFile; }

    // Storing: writes the buffered bytes to the file.  Loading: moves the
    // file back over the bytes read ahead, so that the file's position is
    // the archive's.
    void Flush();
    // Flush, then detaches the file (which stays open).
    void Close();
    // Detaches the file without writing the buffer; never throws.
    void Abort();

    // The bytes actually read: fewer than nMax only at the end of the data.
    UINT Read(void* lpBuf, UINT nMax);
    void Write(const void* lpBuf, UINT nMax);

    CArchive& operator<<(BYTE by);
    CArchive& operator<<(WORD w);
    CArchive& operator<<(LONG l);    // also int
    CArchive& operator<<(DWORD dw);  // also unsigned
    CArchive& operator<<(short w);
    CArchive& operator<<(char ch);
    CArchive& operator<<(float f);
    CArchive& operator<<(double d);

    CArchive& operator>>(BYTE& by);
    CArchive& operator>>(WORD& w);
    CArchive& operator>>(LONG& l);
    CArchive& operator>>(DWORD& dw);
    CArchive& operator>>(short& w);
    CArchive& operator>>(char& ch);
    CArchive& operator>>(float& f);
    CArchive& operator>>(double& d);
    // One value of that type, read as operator>> reads it.
    template <typename T>
    T Read() {
        T value{};
        *this >> value;
        return value;
    }

    // Objects whose data hold objects nest their reads; a new object deeper
    // than this throws generic before it is made, long before the stack ends.
    static constexpr UINT kMaxLoadDepth = 1000;

    // Loading with a requested class accepts that class and classes derived
    // from it; null accepts any class.  A new object is made through its
    // class record; when its Serialize throws, the object is deleted before
    // the exception goes on, and the archive forgets it and every object read
    // within it (a later reference to one of them throws badIndex).
    void WriteObject(const CObject* pOb);
    CObject* ReadObject(const CRuntimeClass* pClassRefRequested);
    // For a field or list that owns what it reads: as ReadObject, but only
    // null or a new object, which this read creates, is accepted; a
    // reference to an object already in the archive throws badIndex, so no
    // object gets two owners.
    CObject* ReadOwnedObject(const CRuntimeClass* pClassRefRequested);
    // As ReadOwnedObject, but a reference is accepted when `isShared` answers
    // true for the object it names: an object that another owner keeps and
    // that the reader never frees (a project's localised strings).
    CObject* ReadOwnedObject(const CRuntimeClass* pClassRefRequested, bool (*isShared)(const CObject*));
    // For a field that refers to an object that an owner elsewhere in the
    // archive keeps: null, a reference, or a new object, which this read
    // creates without owning it.  Such an object is unclaimed until one owner
    // takes it: an owned read that meets a reference to it (one that throws,
    // for a class other than the requested one, takes nothing), or
    // ClaimObject.
    // When the read of an object throws, the unclaimed objects made within
    // it are freed with it: their readers must not free them.
    // *pbNew (when given) tells whether this read created the object.
    CObject* ReadReferenceObject(const CRuntimeClass* pClassRefRequested, bool* pbNew = nullptr);
    // The reader of an object read with ReadReferenceObject becomes its owner;
    // throws badIndex when it has an owner already (or is no loaded object).
    void ClaimObject(const CObject* pOb);
    // Frees every object made by a reference read that no owner claimed and
    // forgets it (a later reference to it throws badIndex).  For a reader
    // whose load failed at its own level, after what it owns is gone and
    // while the allocator those objects came from is still set up; nested
    // reads that throw free theirs alone, after the object that failed.
    void DeleteUnclaimedObjects();
    // Throws badIndex when an object made by a reference read has no owner:
    // for a reader at the end of what must own every object it read (the
    // throw then makes it a failed load, which frees them).
    void CheckAllClaimed() const;
    // Unclaimed objects that others may look at while they are freed (a
    // project's localised strings) go after all other unclaimed objects.
    void SetReleasedLast(bool (*isReleasedLast)(const CObject*)) { m_pfnReleasedLast = isReleasedLast; }
    // A new object of the class (or of one derived from it) is accepted only
    // as a top object of the archive, read by no other object; a record of
    // one anywhere else throws badClass before anything is made.  For
    // objects that set up the allocator for what is read into them (a
    // project, which selects a memory pool of its own).
    void SetTopLevelOnly(const CRuntimeClass* pClass) { m_pTopLevelOnly = pClass; }

    void WriteClass(const CRuntimeClass* pClassRef);
    // A class record; *pSchema gets its stored schema.  When the record is
    // an object tag instead, answers null and puts the tag in *pObTag, or
    // throws badIndex when pObTag is null.
    CRuntimeClass* ReadClass(const CRuntimeClass* pClassRefRequested = nullptr, UINT* pSchema = nullptr,
                             DWORD* pObTag = nullptr);

    void WriteCount(DWORD dwCount);
    DWORD ReadCount();

    // Gives an object an index without writing it (storing), or enters an
    // object the stream refers to without holding it (loading).
    void MapObject(const CObject* pOb);

    CString m_strFileName;  // the file's path, for the exceptions

private:
    struct LoadEntry {
        CObject* pObject;
        CRuntimeClass* pClass;
        bool bGone = false;       // an object whose load failed, deleted
        bool bUnclaimed = false;  // made by a reference read; no owner yet
    };

    void CheckStoring() const;
    void CheckLoading() const;
    [[noreturn]] void ThrowArchive(int cause) const;
    void Put(const BYTE* p, UINT n);
    void Get(BYTE* p, UINT n);
    template <typename U>
    void PutLE(U value);
    template <typename U>
    U GetLE();
    void WriteBuffer();
    // Moves the unread bytes to the start of the buffer and reads until at
    // least nNeeded are there or the file ends; answers the bytes there.
    UINT FillBuffer(UINT nNeeded);
    void WriteIndexTag(DWORD nIndex, DWORD dwFlag);
    DWORD NextIndex();
    const LoadEntry& LoadedAt(DWORD nIndex) const;
    std::vector<CObject*> TakeUnclaimedFrom(size_t first);
    void DeleteOrphans(std::vector<CObject*> orphans);
    enum class ReadKind { kPlain, kOwned, kReference };
    CObject* ReadObjectOf(const CRuntimeClass* pClassRefRequested, ReadKind kind,
                          bool (*isShared)(const CObject*) = nullptr, bool* pbNew = nullptr);

    CFile* m_pFile;
    UINT m_nMode;
    UINT m_nBufSize;
    std::unique_ptr<BYTE[]> m_ownBuffer;
    BYTE* m_lpBufStart;
    BYTE* m_lpBufCur;
    BYTE* m_lpBufMax;  // storing: the end of the buffer; loading: the end of the bytes read

    DWORD m_nMapCount;                                  // storing: the next index
    std::unordered_map<const void*, DWORD> m_storeMap;  // classes and objects written
    std::vector<LoadEntry> m_loadArray;                 // loading: entry 0 is the null object
    UINT m_nLoadDepth = 0;                              // loading: new objects being read
    bool (*m_pfnReleasedLast)(const CObject*) = nullptr;
    const CRuntimeClass* m_pTopLevelOnly = nullptr;
};

CArchive& operator<<(CArchive& ar, const CObject* pOb);
CArchive& operator>>(CArchive& ar, CObject*& pOb);
CArchive& operator>>(CArchive& ar, const CObject*& pOb);
CArchive& operator<<(CArchive& ar, const CString& string);
CArchive& operator>>(CArchive& ar, CString& string);
