#include "Platform/mfc/Collections.h"

#include <algorithm>
#include <cassert>

#include "Platform/mfc/Archive.h"

IMPLEMENT_SERIAL(CObList, CObject, 0)

CObList::CObList(int nBlockSize) : m_nBlockSize(std::max(nBlockSize, 1)) {}

CObList::~CObList() = default;

CObList::CNode* CObList::NewNode(CNode* pPrev, CNode* pNext, CObject* data) {
    if (!m_pNodeFree) {
        auto block = std::make_unique<CNode[]>(static_cast<size_t>(m_nBlockSize));
        for (int i = m_nBlockSize - 1; i >= 0; --i) {
            block[i].pNext = m_pNodeFree;
            m_pNodeFree = &block[i];
        }
        m_blocks.push_back(std::move(block));
    }
    CNode* pNode = m_pNodeFree;
    m_pNodeFree = pNode->pNext;
    *pNode = CNode{pNext, pPrev, data};
    ++m_nCount;
    return pNode;
}

void CObList::FreeNode(CNode* pNode) {
    pNode->pNext = m_pNodeFree;
    m_pNodeFree = pNode;
    if (--m_nCount == 0) RemoveAll();  // the last element gives every block back
}

void CObList::RemoveAll() {
    m_pNodeHead = m_pNodeTail = m_pNodeFree = nullptr;
    m_nCount = 0;
    m_blocks.clear();
}

CObject*& CObList::GetHead() {
    assert(m_pNodeHead);
    return m_pNodeHead->data;
}

CObject* CObList::GetHead() const {
    assert(m_pNodeHead);
    return m_pNodeHead->data;
}

CObject*& CObList::GetTail() {
    assert(m_pNodeTail);
    return m_pNodeTail->data;
}

CObject* CObList::GetTail() const {
    assert(m_pNodeTail);
    return m_pNodeTail->data;
}

POSITION CObList::AddHead(CObject* newElement) { return InsertBefore(nullptr, newElement); }

POSITION CObList::AddTail(CObject* newElement) { return InsertAfter(nullptr, newElement); }

void CObList::AddHead(CObList* pNewList) {
    POSITION pos = pNewList->GetTailPosition();
    for (int n = pNewList->GetCount(); n > 0; --n) AddHead(pNewList->GetPrev(pos));
}

void CObList::AddTail(CObList* pNewList) {
    POSITION pos = pNewList->GetHeadPosition();
    for (int n = pNewList->GetCount(); n > 0; --n) AddTail(pNewList->GetNext(pos));
}

CObject* CObList::RemoveHead() {
    assert(m_pNodeHead);
    CObject* data = m_pNodeHead->data;
    RemoveAt(PositionOf(m_pNodeHead));
    return data;
}

CObject* CObList::RemoveTail() {
    assert(m_pNodeTail);
    CObject* data = m_pNodeTail->data;
    RemoveAt(PositionOf(m_pNodeTail));
    return data;
}

POSITION CObList::GetHeadPosition() const { return PositionOf(m_pNodeHead); }

POSITION CObList::GetTailPosition() const { return PositionOf(m_pNodeTail); }

CObject*& CObList::GetNext(POSITION& rPosition) { return Step(rPosition, &CNode::pNext)->data; }

CObject* CObList::GetNext(POSITION& rPosition) const { return Step(rPosition, &CNode::pNext)->data; }

CObject*& CObList::GetPrev(POSITION& rPosition) { return Step(rPosition, &CNode::pPrev)->data; }

CObject* CObList::GetPrev(POSITION& rPosition) const { return Step(rPosition, &CNode::pPrev)->data; }

CObject*& CObList::GetAt(POSITION position) { return NodeAt(position)->data; }

CObject* CObList::GetAt(POSITION position) const { return NodeAt(position)->data; }

void CObList::SetAt(POSITION pos, CObject* newElement) { NodeAt(pos)->data = newElement; }

void CObList::RemoveAt(POSITION position) {
    CNode* pNode = NodeAt(position);
    (pNode->pPrev ? pNode->pPrev->pNext : m_pNodeHead) = pNode->pNext;
    (pNode->pNext ? pNode->pNext->pPrev : m_pNodeTail) = pNode->pPrev;
    FreeNode(pNode);
}

CObList::CNode* CObList::Link(CNode* pPrev, CNode* pNext, CObject* data) {
    CNode* pNode = NewNode(pPrev, pNext, data);
    (pPrev ? pPrev->pNext : m_pNodeHead) = pNode;
    (pNext ? pNext->pPrev : m_pNodeTail) = pNode;
    return pNode;
}

POSITION CObList::InsertBefore(POSITION position, CObject* newElement) {
    CNode* pNext = position ? NodeAt(position) : m_pNodeHead;
    return PositionOf(Link(pNext ? pNext->pPrev : nullptr, pNext, newElement));
}

POSITION CObList::InsertAfter(POSITION position, CObject* newElement) {
    CNode* pPrev = position ? NodeAt(position) : m_pNodeTail;
    return PositionOf(Link(pPrev, pPrev ? pPrev->pNext : nullptr, newElement));
}

POSITION CObList::Find(CObject* searchValue, POSITION startAfter) const {
    CNode* pNode = startAfter ? NodeAt(startAfter)->pNext : m_pNodeHead;
    for (; pNode; pNode = pNode->pNext)
        if (pNode->data == searchValue) return PositionOf(pNode);
    return nullptr;
}

POSITION CObList::FindIndex(int nIndex) const {
    if (nIndex < 0 || nIndex >= m_nCount) return nullptr;
    CNode* pNode = m_pNodeHead;
    while (nIndex--) pNode = pNode->pNext;
    return PositionOf(pNode);
}

void CObList::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteCount(static_cast<DWORD>(m_nCount));
        for (CNode* pNode = m_pNodeHead; pNode; pNode = pNode->pNext) ar << pNode->data;
    } else {
        for (DWORD nCount = ar.ReadCount(); nCount > 0; --nCount) AddTail(ar.ReadObject(nullptr));
    }
}

void CObList::Dump(CDumpContext& dc) const {
    CObject::Dump(dc);
    dc << "with " << m_nCount << " elements\n";
}
