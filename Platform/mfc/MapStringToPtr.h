#pragma once
// MFC's map from text to untyped pointer.  Keys are copies of the text given
// and compare byte for byte, so case matters; a null key is the empty text.
// The hash table starts at the size InitHashTable gives (17 without it) and
// grows as entries are added, so the size is only a hint.
//
// Iteration (GetStartPosition, GetNextAssoc) visits the entries in the order
// their keys were first entered: SetAt on a present key keeps its place, a
// key removed and entered again comes last.  An entry never moves while it
// is in the map, so a reference from operator[] and a POSITION stay valid
// until that entry is removed, also when the table grows.  While iterating,
// the entry GetNextAssoc just returned may be removed (the position has
// already moved past it) and entries may be added (they come at the end and
// are visited); removing the entry the position points to makes the
// position invalid, as in MFC.
#include <vector>

#include "Platform/mfc/CollectionPosition.h"
#include "Platform/mfc/String.h"
#include "Platform/win32/WinTypes.h"

class CMapStringToPtr {
public:
    // Entries are allocated one by one: the block size is accepted and not
    // used.
    explicit CMapStringToPtr(int nBlockSize = 10);
    ~CMapStringToPtr();
    CMapStringToPtr(const CMapStringToPtr&) = delete;
    CMapStringToPtr& operator=(const CMapStringToPtr&) = delete;

    int GetCount() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // TRUE with the value when the key is present; rValue is left as it is
    // otherwise.
    BOOL Lookup(LPCSTR key, void*& rValue) const;
    // The value of the key, entered as null when the key is new.
    void*& operator[](LPCSTR key);
    void SetAt(LPCSTR key, void* newValue) { (*this)[key] = newValue; }
    // FALSE when the key is not present.
    BOOL RemoveKey(LPCSTR key);
    void RemoveAll();

    // Null when the map is empty.
    POSITION GetStartPosition() const;
    // The entry at rNextPosition; rNextPosition moves to the next entry
    // (null after the last).
    void GetNextAssoc(POSITION& rNextPosition, CString& rKey, void*& rValue) const;

    // The table size to start with (0 counts as 1).  With entries present
    // they are spread over a table of that size, which grows again as
    // needed.  bAllocNow makes the table at once instead of at the first
    // entry.
    void InitHashTable(UINT hashSize, BOOL bAllocNow = TRUE);

private:
    struct CAssoc {
        CAssoc* pNext;      // the next entry of the same bucket
        CAssoc* pPrevious;  // neighbours in the order of entry
        CAssoc* pFollowing;
        UINT nHashValue;
        CString key;
        void* value;
    };

    static UINT HashKey(LPCSTR key);
    // The entry of the key (null is the empty text), or null.
    CAssoc* Find(LPCSTR key, UINT nHash) const;
    // Spreads the entries over nSize buckets.
    void Rehash(size_t nSize);

    std::vector<CAssoc*> m_table;  // empty until the first entry (or InitHashTable)
    UINT m_nHashTableSize;         // the size the table starts with
    CAssoc* m_pFirst = nullptr;    // the order of entry
    CAssoc* m_pLast = nullptr;
    int m_nCount = 0;
};
