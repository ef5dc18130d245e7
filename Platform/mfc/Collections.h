#pragma once
// MFC's collections.  CObList is a doubly linked list of CObject pointers
// whose nodes are allocated in blocks; it does not own the objects.
#include <memory>
#include <vector>

#include "Platform/mfc/Object.h"

// A place in a collection; null is "none".
struct AfxPosition {};
typedef AfxPosition* POSITION;

class CObList : public CObject {
    DECLARE_SERIAL(CObList)
public:
    explicit CObList(int nBlockSize = 10);
    ~CObList() override;
    CObList(const CObList&) = delete;
    CObList& operator=(const CObList&) = delete;

    int GetCount() const { return m_nCount; }
    BOOL IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty.
    CObject*& GetHead();
    CObject* GetHead() const;
    CObject*& GetTail();
    CObject* GetTail() const;
    CObject* RemoveHead();
    CObject* RemoveTail();

    POSITION AddHead(CObject* newElement);
    POSITION AddTail(CObject* newElement);
    // Adds the other list's elements in their order (the list may be this one).
    void AddHead(CObList* pNewList);
    void AddTail(CObList* pNewList);
    void RemoveAll();

    POSITION GetHeadPosition() const;
    POSITION GetTailPosition() const;
    // The element at rPosition; rPosition moves on (null after the last).
    CObject*& GetNext(POSITION& rPosition);
    CObject* GetNext(POSITION& rPosition) const;
    CObject*& GetPrev(POSITION& rPosition);
    CObject* GetPrev(POSITION& rPosition) const;

    CObject*& GetAt(POSITION position);
    CObject* GetAt(POSITION position) const;
    void SetAt(POSITION pos, CObject* newElement);
    void RemoveAt(POSITION position);
    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, CObject* newElement);
    POSITION InsertAfter(POSITION position, CObject* newElement);

    // The first element equal to searchValue after startAfter (null: from
    // the head), or null.
    POSITION Find(CObject* searchValue, POSITION startAfter = nullptr) const;
    // The nIndex-th element from 0, or null when there is none.
    POSITION FindIndex(int nIndex) const;

    // WriteCount and each element with WriteObject; loading reads the count
    // and appends each element read with ReadObject for any class.
    void Serialize(CArchive& ar) override;
    void Dump(CDumpContext& dc) const override;

private:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        CObject* data;
    };

    static CNode* NodeAt(POSITION position) { return reinterpret_cast<CNode*>(position); }
    static POSITION PositionOf(CNode* pNode) { return reinterpret_cast<POSITION>(pNode); }
    // The node at rPosition; rPosition moves on along `link` (pNext or pPrev).
    static CNode* Step(POSITION& rPosition, CNode* CNode::*link) {
        CNode* pNode = NodeAt(rPosition);
        rPosition = PositionOf(pNode->*link);
        return pNode;
    }
    CNode* NewNode(CNode* pPrev, CNode* pNext, CObject* data);
    void FreeNode(CNode* pNode);
    // A new node between two neighbours (null at either end of the list).
    CNode* Link(CNode* pPrev, CNode* pNext, CObject* data);

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    CNode* m_pNodeFree = nullptr;
    std::vector<std::unique_ptr<CNode[]>> m_blocks;
    int m_nBlockSize;
};
