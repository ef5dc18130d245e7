/*
 * Turns values, strings and graphs of objects into a buffered byte stream on a CFile and back.
 * Scalars go through PutLE and GetLE to Put and Get, which use one buffer that WriteBuffer empties
 * into the file and FillBuffer fills from it. Storing gives classes and objects indices in
 * m_storeMap, and loading rebuilds the same numbering in m_loadArray, so both sides must enter
 * them in the same order. Object reads meet in ReadObjectOf, which also tracks objects without an
 * owner and cleans up when a Serialize throws.
 */
#include "Platform/mfc/Archive.h"
#include "Platform/mfc/ArchiveStringLength.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr WORD wNullTag = 0;                 // a null object
constexpr WORD wNewClassTag = 0xFFFF;        // a class record follows
constexpr WORD wClassTag = 0x8000;           // or-ed with the index of a class already read
constexpr WORD wBigObjectTag = 0x7FFF;       // a DWORD tag follows
constexpr DWORD dwBigClassTag = 0x80000000;  // the class flag of a DWORD tag
constexpr DWORD nMaxMapCount = 0x7FFFFFFE;   // the last index a DWORD tag can carry

// Put and Get need a whole scalar, up to 8 bytes, to fit into the buffer at once.
constexpr int kMinBufSize = 128;

// Strings longer than this are read in pieces that grow with what has
// arrived, so a forged length cannot make the archive allocate ahead of data.
constexpr DWORD kStringPiece = 0x10000;

}  // namespace

CArchive::CArchive(CFile* pFile, UINT nMode, int nBufSize, void* lpBuf)
    : m_pFile(pFile), m_nMode(nMode), m_nMapCount(1) {
    if (lpBuf && nBufSize >= kMinBufSize) {
        m_nBufSize = static_cast<UINT>(nBufSize);
        m_lpBufStart = static_cast<BYTE*>(lpBuf);
    } else {
        m_nBufSize = static_cast<UINT>(std::max(nBufSize, kMinBufSize));
        m_ownBuffer = std::make_unique_for_overwrite<BYTE[]>(m_nBufSize);
        m_lpBufStart = m_ownBuffer.get();
    }
    m_lpBufCur = m_lpBufStart;
    // When loading, the buffer starts out empty, so the first read goes to the file; when storing,
    // the distance from m_lpBufCur to m_lpBufMax is the room left.
    m_lpBufMax = IsLoading() ? m_lpBufStart : m_lpBufStart + m_nBufSize;
    // This entry takes index 0, so that the first class read gets index 1, as m_nMapCount gives it
    // when storing.
    if (IsLoading()) m_loadArray.push_back({nullptr, nullptr});
    if (pFile) m_strFileName = pFile->GetFilePath();
}

CArchive::~CArchive() {
    // After Close or Abort m_pFile is null, so nothing is flushed a second time.
    if (m_pFile && !(m_nMode & bNoFlushOnDelete)) {
        try {
            Close();
        } catch (...) {
            // Errors surface through an explicit Flush or Close only.
        }
    }
}

void CArchive::ThrowArchive(int cause) const { AfxThrowArchiveException(cause, m_strFileName); }

void CArchive::CheckStoring() const {
    if (IsLoading()) ThrowArchive(CArchiveException::readOnly);
}

void CArchive::CheckLoading() const {
    if (IsStoring()) ThrowArchive(CArchiveException::writeOnly);
}

// --- buffer ------------------------------------------------------------------------------

void CArchive::WriteBuffer() {
    if (!m_pFile) ThrowArchive(CArchiveException::generic);
    if (m_lpBufCur != m_lpBufStart) m_pFile->Write(m_lpBufStart, static_cast<UINT>(m_lpBufCur - m_lpBufStart));
    m_lpBufCur = m_lpBufStart;
}

UINT CArchive::FillBuffer(UINT nNeeded) {
    if (!m_pFile) ThrowArchive(CArchiveException::generic);
    UINT nAvail = static_cast<UINT>(m_lpBufMax - m_lpBufCur);
    // Moving the unread bytes to the front makes room behind them: with 3 bytes unread in a buffer
    // of 4096, the file is asked for up to 4093 more.
    if (m_lpBufCur != m_lpBufStart) {
        std::memmove(m_lpBufStart, m_lpBufCur, nAvail);
        m_lpBufCur = m_lpBufStart;
        m_lpBufMax = m_lpBufStart + nAvail;
    }
    // A file may deliver less than asked for, so only a read of 0 bytes counts as its end.
    while (nAvail < nNeeded) {
        const UINT nRead = m_pFile->Read(m_lpBufMax, m_nBufSize - nAvail);
        if (nRead == 0) break;
        nAvail += nRead;
        m_lpBufMax += nRead;
    }
    return nAvail;
}

void CArchive::Put(const BYTE* p, UINT n) {
    CheckStoring();
    if (static_cast<UINT>(m_lpBufMax - m_lpBufCur) < n) WriteBuffer();
    std::memcpy(m_lpBufCur, p, n);
    m_lpBufCur += n;
}

void CArchive::Get(BYTE* p, UINT n) {
    CheckLoading();
    // The file is read only when the buffer holds too little. A value cut off by the end of the
    // data throws before anything is copied to p.
    if (static_cast<UINT>(m_lpBufMax - m_lpBufCur) < n && FillBuffer(n) < n) ThrowArchive(CArchiveException::endOfFile);
    std::memcpy(p, m_lpBufCur, n);
    m_lpBufCur += n;
}

void CArchive::Flush() {
    if (!m_pFile) return;
    if (IsStoring()) {
        WriteBuffer();
    } else {
        // After 4096 bytes were read from the file and 100 of them used, the file goes back by
        // 3996. The buffer is emptied too, so that the next read starts from the file's new
        // position.
        const auto nAhead = static_cast<LONG>(m_lpBufMax - m_lpBufCur);
        m_lpBufCur = m_lpBufMax = m_lpBufStart;
        if (nAhead) m_pFile->Seek(-nAhead, CFile::current);
    }
}

void CArchive::Close() {
    Flush();
    m_pFile = nullptr;
}

void CArchive::Abort() {
    m_pFile = nullptr;
    m_lpBufCur = m_lpBufStart;
    // With no bytes left and no file, a later read throws instead of giving out old buffer
    // contents.
    if (IsLoading()) m_lpBufMax = m_lpBufStart;
}

UINT CArchive::Read(void* lpBuf, UINT nMax) {
    CheckLoading();
    auto* dst = static_cast<BYTE*>(lpBuf);
    // What is buffered goes first, since it precedes the file's position in the stream.
    UINT nDone = std::min(nMax, static_cast<UINT>(m_lpBufMax - m_lpBufCur));
    if (nDone) std::memcpy(dst, m_lpBufCur, nDone);
    m_lpBufCur += nDone;
    UINT nLeft = nMax - nDone;
    if (nLeft == 0) return nDone;
    if (nLeft >= m_nBufSize) {  // large reads bypass the buffer, which is empty now
        if (!m_pFile) ThrowArchive(CArchiveException::generic);
        while (nLeft) {
            const UINT nRead = m_pFile->Read(dst + nDone, nLeft);
            if (nRead == 0) break;
            nDone += nRead;
            nLeft -= nRead;
        }
        return nDone;
    }
    // FillBuffer may hold more than is wanted, as it reads ahead, or less at the end of the data;
    // the smaller number is copied and the rest stays buffered.
    const UINT nCopy = std::min(FillBuffer(nLeft), nLeft);
    std::memcpy(dst + nDone, m_lpBufCur, nCopy);
    m_lpBufCur += nCopy;
    return nDone + nCopy;
}

void CArchive::Write(const void* lpBuf, UINT nMax) {
    CheckStoring();
    if (nMax == 0) return;
    if (nMax > static_cast<UINT>(m_lpBufMax - m_lpBufCur)) {
        // The buffered bytes must reach the file before the new ones to keep the order.
        // WriteBuffer also throws when there is no file, so m_pFile can be used below.
        WriteBuffer();
        if (nMax >= m_nBufSize) {  // large writes bypass the buffer
            m_pFile->Write(lpBuf, nMax);
            return;
        }
    }
    std::memcpy(m_lpBufCur, lpBuf, nMax);
    m_lpBufCur += nMax;
}

// --- scalars -----------------------------------------------------------------------------

template <typename U>
void CArchive::PutLE(U value) {
    BYTE bytes[sizeof(U)];
    // Shifting gives the low byte first on a host of either byte order: the WORD 0x1234 becomes 34
    // 12. U must be an unsigned type, so signed values are cast by the callers.
    for (size_t i = 0; i < sizeof(U); ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
    Put(bytes, sizeof(U));
}

template <typename U>
U CArchive::GetLE() {
    BYTE bytes[sizeof(U)];
    Get(bytes, sizeof(U));
    U value = 0;
    // Each byte is widened to U before its shift, since the shift reaches 56 bits for an
    // eight-byte value, more than an int holds.
    for (size_t i = 0; i < sizeof(U); ++i)
        value = static_cast<U>(value | static_cast<U>(static_cast<U>(bytes[i]) << (8 * i)));
    return value;
}

CArchive& CArchive::operator<<(BYTE by) {
    PutLE<BYTE>(by);
    return *this;
}
CArchive& CArchive::operator<<(WORD w) {
    PutLE<WORD>(w);
    return *this;
}
CArchive& CArchive::operator<<(LONG l) {
    PutLE<DWORD>(static_cast<DWORD>(l));
    return *this;
}
CArchive& CArchive::operator<<(DWORD dw) {
    PutLE<DWORD>(dw);
    return *this;
}
CArchive& CArchive::operator<<(short w) {
    PutLE<WORD>(static_cast<WORD>(w));
    return *this;
}
CArchive& CArchive::operator<<(char ch) {
    PutLE<BYTE>(static_cast<BYTE>(ch));
    return *this;
}

// The bit pattern is stored, not a converted number: 1.0f is 0x3F800000 and is written as 00 00 80
// 3F.
CArchive& CArchive::operator<<(float f) {
    DWORD bits;
    std::memcpy(&bits, &f, sizeof bits);
    PutLE<DWORD>(bits);
    return *this;
}

CArchive& CArchive::operator<<(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    PutLE<uint64_t>(bits);
    return *this;
}

CArchive& CArchive::operator>>(BYTE& by) {
    by = GetLE<BYTE>();
    return *this;
}
CArchive& CArchive::operator>>(WORD& w) {
    w = GetLE<WORD>();
    return *this;
}
CArchive& CArchive::operator>>(LONG& l) {
    l = static_cast<LONG>(GetLE<DWORD>());
    return *this;
}
CArchive& CArchive::operator>>(DWORD& dw) {
    dw = GetLE<DWORD>();
    return *this;
}
CArchive& CArchive::operator>>(short& w) {
    w = static_cast<short>(GetLE<WORD>());
    return *this;
}
CArchive& CArchive::operator>>(char& ch) {
    ch = static_cast<char>(GetLE<BYTE>());
    return *this;
}

CArchive& CArchive::operator>>(float& f) {
    const DWORD bits = GetLE<DWORD>();
    std::memcpy(&f, &bits, sizeof f);
    return *this;
}

CArchive& CArchive::operator>>(double& d) {
    const uint64_t bits = GetLE<uint64_t>();
    std::memcpy(&d, &bits, sizeof d);
    return *this;
}

void CArchive::WriteCount(DWORD dwCount) {
    // 0xFFFF marks the long form, so the count 65,535 must take that form itself: 65,534 is
    // written as FE FF, 65,535 as FF FF FF FF 00 00.
    if (dwCount < 0xFFFF) {
        *this << static_cast<WORD>(dwCount);
    } else {
        *this << static_cast<WORD>(0xFFFF) << dwCount;
    }
}

DWORD CArchive::ReadCount() {
    WORD wCount;
    *this >> wCount;
    if (wCount != 0xFFFF) return wCount;
    DWORD dwCount;
    *this >> dwCount;
    return dwCount;
}

// --- objects and classes -------------------------------------------------------------------

DWORD CArchive::NextIndex() {
    if (m_nMapCount > nMaxMapCount) ThrowArchive(CArchiveException::badIndex);
    return m_nMapCount++;
}

void CArchive::WriteIndexTag(DWORD nIndex, DWORD dwFlag) {
    // The class flag moves from bit 31 to bit 15 in the short form: class 5 is written as 0x8005.
    // Index 0x7FFF cannot be short, since it would read as wBigObjectTag, or as wNewClassTag with
    // the flag set; as a class it becomes 0x7FFF and then 0x80007FFF.
    if (nIndex < wBigObjectTag) {
        *this << static_cast<WORD>(nIndex | (dwFlag >> 16));
    } else {
        *this << wBigObjectTag << (nIndex | dwFlag);
    }
}

// Checks the range only; callers check the kind of entry. The reference holds until m_loadArray
// grows.
const CArchive::LoadEntry& CArchive::LoadedAt(DWORD nIndex) const {
    if (nIndex >= m_loadArray.size()) ThrowArchive(CArchiveException::badIndex);
    return m_loadArray[nIndex];
}

void CArchive::WriteClass(const CRuntimeClass* pClassRef) {
    CheckStoring();
    if (pClassRef->m_wSchema == 0xFFFF) AfxThrowNotSupportedException();  // not a serial class
    const auto it = m_storeMap.find(pClassRef);
    if (it != m_storeMap.end()) {
        WriteIndexTag(it->second, dwBigClassTag);
        return;
    }
    *this << wNewClassTag;
    pClassRef->Store(*this);
    // The class gets its index before the object that brought it: a first object makes its class 1
    // and itself 2, and a second of that class is written with the tag 0x8001 and becomes 3.
    m_storeMap.emplace(pClassRef, NextIndex());
}

void CArchive::WriteObject(const CObject* pOb) {
    CheckStoring();
    if (!pOb) {
        *this << wNullTag;
        return;
    }
    // Objects are known by address, so one already written must stay alive while the archive is in
    // use; another object at the same address would be written as a reference to it.
    const auto it = m_storeMap.find(pOb);
    if (it != m_storeMap.end()) {
        WriteIndexTag(it->second, 0);
        return;
    }
    WriteClass(pOb->GetRuntimeClass());
    // This must come before Serialize, so that a part pointing back to this object writes its
    // index instead of writing the object again without end.
    m_storeMap.emplace(pOb, NextIndex());
    const_cast<CObject*>(pOb)->Serialize(*this);
}

CRuntimeClass* CArchive::ReadClass(const CRuntimeClass* pClassRefRequested, UINT* pSchema, DWORD* pObTag) {
    CheckLoading();
    WORD wTag;
    *this >> wTag;
    // Both forms are brought to the DWORD layout: 0x8005 becomes 0x80000005 and 0x0005 becomes 5.
    // wNewClassTag becomes 0x80007FFF, which passes as a class below and is then told from a real
    // index by wTag.
    DWORD obTag;
    if (wTag == wBigObjectTag)
        *this >> obTag;
    else
        obTag = (static_cast<DWORD>(wTag & wClassTag) << 16) | (wTag & ~wClassTag);

    if (!(obTag & dwBigClassTag)) {
        if (!pObTag) ThrowArchive(CArchiveException::badIndex);
        *pObTag = obTag;
        return nullptr;
    }

    CRuntimeClass* pClassRef;
    UINT nSchema;
    if (wTag == wNewClassTag) {
        pClassRef = CRuntimeClass::Load(*this, &nSchema);
        if (!pClassRef || !pClassRef->m_pfnCreateObject || pClassRef->m_wSchema == 0xFFFF)
            ThrowArchive(CArchiveException::badClass);
        if (pClassRef->m_wSchema != nSchema) ThrowArchive(CArchiveException::badSchema);
        m_loadArray.push_back({nullptr, pClassRef});
    } else {
        pClassRef = LoadedAt(obTag & ~dwBigClassTag).pClass;
        if (!pClassRef) ThrowArchive(CArchiveException::badIndex);  // not a class
        // The stored schema was compared when the class record was first read, so the class's own
        // value stands for it.
        nSchema = pClassRef->m_wSchema;
    }
    if (pClassRefRequested && !pClassRef->IsDerivedFrom(pClassRefRequested)) ThrowArchive(CArchiveException::badClass);
    if (pSchema) *pSchema = nSchema;
    return pClassRef;
}

CObject* CArchive::ReadObject(const CRuntimeClass* pClassRefRequested) {
    return ReadObjectOf(pClassRefRequested, ReadKind::kPlain);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClassRefRequested) {
    return ReadObjectOf(pClassRefRequested, ReadKind::kOwned);
}

CObject* CArchive::ReadOwnedObject(const CRuntimeClass* pClassRefRequested, bool (*isShared)(const CObject*)) {
    return ReadObjectOf(pClassRefRequested, ReadKind::kOwned, isShared);
}

CObject* CArchive::ReadReferenceObject(const CRuntimeClass* pClassRefRequested, bool* pbNew) {
    return ReadObjectOf(pClassRefRequested, ReadKind::kReference, nullptr, pbNew);
}

void CArchive::ClaimObject(const CObject* pOb) {
    CheckLoading();
    // Claims follow their reads closely: search from the newest entry.
    for (auto it = m_loadArray.rbegin(); it != m_loadArray.rend(); ++it) {
        // Class entries also have a null pObject and must be passed over.
        if (it->pClass || it->pObject != pOb) continue;
        if (!it->bUnclaimed) break;
        it->bUnclaimed = false;
        return;
    }
    ThrowArchive(CArchiveException::badIndex);
}

// Serves the four public object reads. An object tag is answered from m_loadArray under the rules
// of the given kind; a class tag means that a new object's data follow, which is then created,
// entered and serialized.
CObject* CArchive::ReadObjectOf(const CRuntimeClass* pClassRefRequested, ReadKind kind,
                                bool (*isShared)(const CObject*), bool* pbNew) {
    CheckLoading();
    if (pbNew) *pbNew = false;
    DWORD obTag = 0;
    CRuntimeClass* pClassRef = ReadClass(pClassRefRequested, nullptr, &obTag);
    if (!pClassRef) {
        if (obTag == wNullTag) return nullptr;
        LoadedAt(obTag);  // range check
        // LoadedAt gives a const entry, while a claim below has to change it.
        LoadEntry& entry = m_loadArray[obTag];
        // A class is no object; an owner takes only what its own read made,
        // an unclaimed object or one that `isShared` names.
        if (entry.pClass || entry.bGone) ThrowArchive(CArchiveException::badIndex);
        if (kind == ReadKind::kOwned && !entry.bUnclaimed && !(isShared && entry.pObject && isShared(entry.pObject)))
            ThrowArchive(CArchiveException::badIndex);
        if (entry.pObject && pClassRefRequested && !entry.pObject->IsKindOf(pClassRefRequested))
            ThrowArchive(CArchiveException::badClass);
        // Claimed only once the read stands: an object of the wrong class
        // stays unclaimed, so that a failed load still frees it.
        if (kind == ReadKind::kOwned) entry.bUnclaimed = false;
        // The object may still be inside its own Serialize when one of its parts refers back to
        // it, so its data need not be complete yet.
        return entry.pObject;
    }
    // A class held to the top is refused inside another object before it is
    // made: making it may already change what the objects around it rely on.
    if (m_nLoadDepth > 0 && m_pTopLevelOnly && pClassRef->IsDerivedFrom(m_pTopLevelOnly))
        ThrowArchive(CArchiveException::badClass);
    if (m_nLoadDepth >= kMaxLoadDepth) ThrowArchive(CArchiveException::generic);

    // The index is taken before the object's data is read, as it was given
    // before its data was written.
    const size_t nIndex = m_loadArray.size();
    m_loadArray.push_back({nullptr, nullptr});
    CObject* pOb = pClassRef->CreateObject();
    if (!pOb) AfxThrowMemoryException();
    // The entry is looked up by index because Serialize may read further objects, and growing
    // m_loadArray moves its entries.
    m_loadArray[nIndex].pObject = pOb;
    m_loadArray[nIndex].bUnclaimed = kind == ReadKind::kReference;
    ++m_nLoadDepth;
    try {
        pOb->Serialize(*this);
    } catch (...) {
        --m_nLoadDepth;
        // The object goes, and with it what it owns: every object entered
        // since belongs to its data, so none of them may be handed out again.
        // Objects made since by reference reads that no owner claimed belong
        // to nobody (only objects read within this one could have claimed
        // them, and those are going): they go after it, since its parts may
        // still look at what they hold while they go.
        std::vector<CObject*> orphans = TakeUnclaimedFrom(nIndex + 1);
        // This has to follow TakeUnclaimedFrom, which needs the pointers cleared here. Entries are
        // marked rather than removed, so that the indices of the others stay right, and classes
        // remain usable.
        for (size_t i = nIndex; i < m_loadArray.size(); ++i) {
            if (m_loadArray[i].pClass) continue;
            m_loadArray[i].pObject = nullptr;
            m_loadArray[i].bGone = true;
        }
        delete pOb;
        DeleteOrphans(std::move(orphans));
        throw;
    }
    --m_nLoadDepth;
    if (pbNew) *pbNew = true;
    return pOb;
}

void CArchive::DeleteUnclaimedObjects() {
    CheckLoading();
    // Entry 0 is the null object, so the search starts at 1.
    DeleteOrphans(TakeUnclaimedFrom(1));
}

void CArchive::CheckAllClaimed() const {
    CheckLoading();
    for (const LoadEntry& entry : m_loadArray) {
        // The object is tested as well, because a reference read that failed leaves its entry
        // marked unclaimed with a null pointer.
        if (!entry.pClass && entry.bUnclaimed && entry.pObject) ThrowArchive(CArchiveException::badIndex);
    }
}

std::vector<CObject*> CArchive::TakeUnclaimedFrom(size_t first) {
    std::vector<CObject*> orphans;
    for (size_t i = first; i < m_loadArray.size(); ++i) {
        LoadEntry& entry = m_loadArray[i];
        if (entry.pClass || !entry.bUnclaimed || !entry.pObject) continue;
        orphans.push_back(entry.pObject);
        // The entry is cleared before the caller deletes the object, so the archive no longer
        // points to it while destructors run.
        entry = {nullptr, nullptr, true, false};
    }
    return orphans;
}

void CArchive::DeleteOrphans(std::vector<CObject*> orphans) {
    // Newest first, since an object made later may refer to an earlier one;
    // the objects the reader named go after all others.
    const auto last = std::stable_partition(orphans.begin(), orphans.end(), [this](const CObject* pOb) {
        return !(m_pfnReleasedLast && m_pfnReleasedLast(pOb));
    });
    // Only the first group is reversed: for objects A, B, C, D in order of reading, with B named
    // by the reader, the order of deletion is D, C, A, B.
    std::reverse(orphans.begin(), last);
    for (CObject* pOb : orphans) delete pOb;
}

// Storing and loading code must call this at the same point of the stream, as it uses up an index.
// When loading, the entry counts as owned already, so ReadOwnedObject refuses it unless isShared
// accepts it.
void CArchive::MapObject(const CObject* pOb) {
    if (IsStoring()) {
        if (pOb && !m_storeMap.contains(pOb)) m_storeMap.emplace(pOb, NextIndex());
    } else {
        m_loadArray.push_back({const_cast<CObject*>(pOb), nullptr});
    }
}

// --- free operators ------------------------------------------------------------------------

CArchive& operator<<(CArchive& ar, const CObject* pOb) {
    ar.WriteObject(pOb);
    return ar;
}

// Any class is accepted here; a caller that needs a certain one has to pass it to ReadObject
// instead. pOb keeps its old value when the read throws.
CArchive& operator>>(CArchive& ar, CObject*& pOb) {
    pOb = ar.ReadObject(nullptr);
    return ar;
}

CArchive& operator>>(CArchive& ar, const CObject*& pOb) {
    pOb = ar.ReadObject(nullptr);
    return ar;
}

void AfxWriteStringLength(CArchive& ar, DWORD nLength) {
    // The byte 0xFF marks the longer forms, so 255 no longer fits the first: it is written as FF
    // FF 00, 300 as FF 2C 01, and 70,000 as FF FF FF 70 11 01 00.
    if (nLength < 255) {
        ar << static_cast<BYTE>(nLength);
    } else if (nLength < 0xFFFE) {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(nLength);
    } else {
        ar << static_cast<BYTE>(0xFF) << static_cast<WORD>(0xFFFF) << nLength;
    }
}

CArchive& operator<<(CArchive& ar, const CString& string) {
    const auto nLength = static_cast<DWORD>(string.GetLength());
    AfxWriteStringLength(ar, nLength);
    ar.Write(static_cast<LPCSTR>(string), nLength);
    return ar;
}

CArchive& operator>>(CArchive& ar, CString& string) {
    BYTE bLength;
    ar >> bLength;
    DWORD nLength = bLength;
    if (bLength == 0xFF) {
        WORD wLength;
        ar >> wLength;
        nLength = wLength;
        if (wLength == 0xFFFF) ar >> nLength;
    }
    // The length must fit the int that GetBufferSetLength takes, with room for the terminator.
    if (nLength > INT_MAX - 1) AfxThrowArchiveException(CArchiveException::generic, ar.m_strFileName);
    string.Empty();
    DWORD nDone = 0;
    while (nDone < nLength) {
        // Each piece is at most as long as what has arrived, or kStringPiece if that is more:
        // 200,000 bytes come as 65,536, 65,536 and 68,928.
        const DWORD nPiece = std::min(nLength - nDone, std::max(kStringPiece, nDone));
        // The pointer is fetched anew for each piece, since growing the string may move its
        // buffer.
        LPSTR p = string.GetBufferSetLength(static_cast<int>(nDone + nPiece));
        if (ar.Read(p + nDone, nPiece) != nPiece) {
            // A string cut off by the end of the data is emptied, so the caller never sees part of
            // it.
            string.Empty();
            AfxThrowArchiveException(CArchiveException::endOfFile, ar.m_strFileName);
        }
        nDone += nPiece;
    }
    return ar;
}
