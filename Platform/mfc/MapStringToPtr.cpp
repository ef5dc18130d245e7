/*
 * Keeps each entry in two structures at once: a singly linked chain for its hash bucket, used for
 * lookup, and a doubly linked list in order of entry, used for iteration, rehashing and clearing.
 * The table holds only pointers to entries, so replacing it moves none of them. The hash is stored
 * with the entry, which spares Rehash from reading the key again.
 */
#include "Platform/mfc/MapStringToPtr.h"

#include <cassert>

namespace {

constexpr UINT kDefaultHashTableSize = 17;

LPCSTR KeyText(LPCSTR key) { return key ? key : ""; }

}  // namespace

CMapStringToPtr::CMapStringToPtr(int /*nBlockSize*/) : m_nHashTableSize(kDefaultHashTableSize) {}

CMapStringToPtr::~CMapStringToPtr() { RemoveAll(); }

UINT CMapStringToPtr::HashKey(LPCSTR key) {
    UINT nHash = 0;
    // Each step multiplies by 33 and adds the next byte, wrapping on overflow: "AB" gives 65, then
    // 65 * 33 + 66 = 2211. The cast makes bytes above 127 count the same whether char is signed or
    // not.
    for (const char* p = KeyText(key); *p; ++p) nHash = (nHash << 5) + nHash + static_cast<unsigned char>(*p);
    return nHash;
}

CMapStringToPtr::CAssoc* CMapStringToPtr::Find(LPCSTR key, UINT nHash) const {
    // Without a table the modulo below would divide by zero.
    if (m_table.empty()) return nullptr;
    for (CAssoc* pAssoc = m_table[nHash % m_table.size()]; pAssoc; pAssoc = pAssoc->pNext)
        if (pAssoc->nHashValue == nHash && pAssoc->key == KeyText(key)) return pAssoc;
    return nullptr;
}

BOOL CMapStringToPtr::Lookup(LPCSTR key, void*& rValue) const {
    const CAssoc* pAssoc = Find(key, HashKey(key));
    if (!pAssoc) return FALSE;
    rValue = pAssoc->value;
    return TRUE;
}

// Growth comes when there are as many entries as buckets: a table of 17 becomes 35 before the
// eighteenth entry goes in.
void*& CMapStringToPtr::operator[](LPCSTR key) {
    const UINT nHash = HashKey(key);
    if (CAssoc* pAssoc = Find(key, nHash)) return pAssoc->value;

    // Everything that can throw comes before the map changes.
    if (m_table.empty())
        Rehash(m_nHashTableSize);
    else if (static_cast<size_t>(m_nCount) >= m_table.size())
        Rehash(m_table.size() * 2 + 1);
    CAssoc* pAssoc = new CAssoc{nullptr, m_pLast, nullptr, nHash, CString(KeyText(key)), nullptr};

    // The bucket is chosen only now, because a Rehash above changes the table size.
    CAssoc*& rBucket = m_table[nHash % m_table.size()];
    pAssoc->pNext = rBucket;
    rBucket = pAssoc;
    (m_pLast ? m_pLast->pFollowing : m_pFirst) = pAssoc;
    m_pLast = pAssoc;
    ++m_nCount;
    return pAssoc->value;
}

BOOL CMapStringToPtr::RemoveKey(LPCSTR key) {
    if (m_table.empty()) return FALSE;
    const UINT nHash = HashKey(key);
    // ppLink is the address of the pointer leading to the entry, either the bucket head or a
    // pNext, so the first of a chain needs no special case.
    for (CAssoc** ppLink = &m_table[nHash % m_table.size()]; *ppLink; ppLink = &(*ppLink)->pNext) {
        CAssoc* pAssoc = *ppLink;
        if (pAssoc->nHashValue != nHash || pAssoc->key != KeyText(key)) continue;
        *ppLink = pAssoc->pNext;
        (pAssoc->pPrevious ? pAssoc->pPrevious->pFollowing : m_pFirst) = pAssoc->pFollowing;
        (pAssoc->pFollowing ? pAssoc->pFollowing->pPrevious : m_pLast) = pAssoc->pPrevious;
        delete pAssoc;
        if (--m_nCount == 0) RemoveAll();  // the last entry gives the table back
        return TRUE;
    }
    return FALSE;
}

void CMapStringToPtr::RemoveAll() {
    for (CAssoc* pAssoc = m_pFirst; pAssoc;) {
        // Read before the delete, as the link lies in the entry.
        CAssoc* pFollowing = pAssoc->pFollowing;
        delete pAssoc;
        pAssoc = pFollowing;
    }
    m_pFirst = m_pLast = nullptr;
    m_nCount = 0;
    m_table.clear();
    // clear alone keeps the capacity. The next new key makes a table of m_nHashTableSize again.
    m_table.shrink_to_fit();
}

POSITION CMapStringToPtr::GetStartPosition() const { return reinterpret_cast<POSITION>(m_pFirst); }

void CMapStringToPtr::GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const {
    const CAssoc* pAssoc = reinterpret_cast<const CAssoc*>(rNextPosition);
    assert(pAssoc);
    rKey = pAssoc->key;
    rValue = pAssoc->value;
    rNextPosition = reinterpret_cast<POSITION>(pAssoc->pFollowing);
}

void CMapStringToPtr::InitHashTable(UINT hashSize, BOOL bAllocNow) {
    m_nHashTableSize = hashSize > 0 ? hashSize : 1;
    if (bAllocNow || m_nCount > 0)
        Rehash(m_nHashTableSize);
    else
        m_table.clear();
}

void CMapStringToPtr::Rehash(size_t nSize) {
    // Allocated before any link changes, so a failure leaves the map as it was. pNext may be
    // overwritten in the loop because the walk follows pFollowing.
    std::vector<CAssoc*> table(nSize, nullptr);
    for (CAssoc* pAssoc = m_pFirst; pAssoc; pAssoc = pAssoc->pFollowing) {
        CAssoc*& rBucket = table[pAssoc->nHashValue % nSize];
        pAssoc->pNext = rBucket;
        rBucket = pAssoc;
    }
    m_table.swap(table);
}
