#pragma once
// MFC's typed list: CList<TYPE, ARG_TYPE> is a doubly linked list of TYPE
// values whose nodes come from blocks of nBlockSize nodes; a node's value is
// built when the node is taken and destroyed when it is given back, and the
// last removal gives every block back.  Values are compared with ==.
// Positions stay valid until their element is removed, so a walk with
// GetNext may remove the element it was just given.
// CPtrList is the list of untyped pointers.
#include <cassert>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "Platform/mfc/CollectionPosition.h"

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList {
public:
    explicit CList(int nBlockSize = 10) : m_nBlockSize(nBlockSize > 0 ? nBlockSize : 1) {}
    ~CList() { RemoveAll(); }
    CList(const CList&) = delete;
    CList& operator=(const CList&) = delete;

    int GetCount() const { return m_nCount; }
    int GetSize() const { return m_nCount; }
    bool IsEmpty() const { return m_nCount == 0; }

    // The list must not be empty.
    TYPE& GetHead() { return Head()->data; }
    const TYPE& GetHead() const { return Head()->data; }
    TYPE& GetTail() { return Tail()->data; }
    const TYPE& GetTail() const { return Tail()->data; }
    TYPE RemoveHead() { return Take(Head()); }
    TYPE RemoveTail() { return Take(Tail()); }

    POSITION AddHead(ARG_TYPE newElement) { return InsertBefore(nullptr, newElement); }
    POSITION AddTail(ARG_TYPE newElement) { return InsertAfter(nullptr, newElement); }
    // Adds the other list's elements in their order.
    void AddHead(const CList* pNewList) {
        POSITION pos = pNewList->GetTailPosition();
        for (int n = pNewList->GetCount(); n > 0; --n) AddHead(pNewList->GetPrev(pos));
    }
    void AddTail(const CList* pNewList) {
        POSITION pos = pNewList->GetHeadPosition();
        for (int n = pNewList->GetCount(); n > 0; --n) AddTail(pNewList->GetNext(pos));
    }

    void RemoveAll() {
        for (CNode* pNode = m_pNodeHead; pNode; pNode = pNode->pNext) pNode->data.~TYPE();
        m_pNodeHead = m_pNodeTail = nullptr;
        m_pFree = nullptr;
        m_nCount = 0;
        m_blocks.clear();
    }

    POSITION GetHeadPosition() const { return PositionOf(m_pNodeHead); }
    POSITION GetTailPosition() const { return PositionOf(m_pNodeTail); }
    // The element at rPosition; rPosition moves on (null after the last).
    TYPE& GetNext(POSITION& rPosition) { return Step(rPosition, &CNode::pNext)->data; }
    const TYPE& GetNext(POSITION& rPosition) const { return Step(rPosition, &CNode::pNext)->data; }
    TYPE& GetPrev(POSITION& rPosition) { return Step(rPosition, &CNode::pPrev)->data; }
    const TYPE& GetPrev(POSITION& rPosition) const { return Step(rPosition, &CNode::pPrev)->data; }

    TYPE& GetAt(POSITION position) { return NodeAt(position)->data; }
    const TYPE& GetAt(POSITION position) const { return NodeAt(position)->data; }
    void SetAt(POSITION pos, ARG_TYPE newElement) { NodeAt(pos)->data = newElement; }
    void RemoveAt(POSITION position) {
        CNode* pNode = NodeAt(position);
        (pNode->pPrev ? pNode->pPrev->pNext : m_pNodeHead) = pNode->pNext;
        (pNode->pNext ? pNode->pNext->pPrev : m_pNodeTail) = pNode->pPrev;
        FreeNode(pNode);
    }
    // A null position inserts at the head (before) or the tail (after).
    POSITION InsertBefore(POSITION position, ARG_TYPE newElement) {
        CNode* pNext = position ? NodeAt(position) : m_pNodeHead;
        return PositionOf(Link(pNext ? pNext->pPrev : nullptr, pNext, newElement));
    }
    POSITION InsertAfter(POSITION position, ARG_TYPE newElement) {
        CNode* pPrev = position ? NodeAt(position) : m_pNodeTail;
        return PositionOf(Link(pPrev, pPrev ? pPrev->pNext : nullptr, newElement));
    }

    // The first element equal to searchValue after startAfter (null: from
    // the head), or null.
    POSITION Find(ARG_TYPE searchValue, POSITION startAfter = nullptr) const {
        CNode* pNode = startAfter ? NodeAt(startAfter)->pNext : m_pNodeHead;
        for (; pNode; pNode = pNode->pNext)
            if (pNode->data == searchValue) return PositionOf(pNode);
        return nullptr;
    }
    // The nIndex-th element from 0, or null when there is none.
    POSITION FindIndex(int nIndex) const {
        if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
        CNode* pNode = m_pNodeHead;
        while (nIndex--) pNode = pNode->pNext;
        return PositionOf(pNode);
    }

private:
    struct CNode {
        CNode* pNext;
        CNode* pPrev;
        TYPE data;
    };
    // Storage of one node: a link while free, a node while in the list.
    union Slot {
        Slot() {}
        ~Slot() {}
        Slot* pFree;
        CNode node;
    };

    static CNode* NodeAt(POSITION position) { return reinterpret_cast<CNode*>(position); }
    static POSITION PositionOf(CNode* pNode) { return reinterpret_cast<POSITION>(pNode); }
    static CNode* Step(POSITION& rPosition, CNode* CNode::*link) {
        CNode* pNode = NodeAt(rPosition);
        rPosition = PositionOf(pNode->*link);
        return pNode;
    }
    CNode* Head() const {
        assert(m_pNodeHead);
        return m_pNodeHead;
    }
    CNode* Tail() const {
        assert(m_pNodeTail);
        return m_pNodeTail;
    }
    TYPE Take(CNode* pNode) {
        TYPE data = std::move(pNode->data);
        RemoveAt(PositionOf(pNode));
        return data;
    }

    // A new node between two neighbours (null at either end of the list).
    CNode* Link(CNode* pPrev, CNode* pNext, ARG_TYPE data) {
        if (!m_pFree) {
            auto block = std::make_unique<Slot[]>(static_cast<size_t>(m_nBlockSize));
            for (int i = m_nBlockSize - 1; i >= 0; --i) {
                block[i].pFree = m_pFree;
                m_pFree = &block[i];
            }
            m_blocks.push_back(std::move(block));
        }
        Slot* pSlot = m_pFree;
        m_pFree = pSlot->pFree;
        CNode* pNode = ::new (&pSlot->node) CNode{pNext, pPrev, TYPE(data)};
        ++m_nCount;
        (pPrev ? pPrev->pNext : m_pNodeHead) = pNode;
        (pNext ? pNext->pPrev : m_pNodeTail) = pNode;
        return pNode;
    }
    void FreeNode(CNode* pNode) {
        pNode->~CNode();
        Slot* pSlot = reinterpret_cast<Slot*>(pNode);
        pSlot->pFree = m_pFree;
        m_pFree = pSlot;
        if (--m_nCount == 0) RemoveAll();  // the last element gives every block back
    }

    CNode* m_pNodeHead = nullptr;
    CNode* m_pNodeTail = nullptr;
    int m_nCount = 0;
    Slot* m_pFree = nullptr;
    std::vector<std::unique_ptr<Slot[]>> m_blocks;
    int m_nBlockSize;
};

class CPtrList : public CList<void*, void*> {
public:
    using CList::CList;
};
