// The authoring build's half of Node.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/Node.h"

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"

namespace {

// Links nodes into trees, saves them and walks them. Each father keeps its sons in a singly linked
// list, and a node that already has a father is refused with a message and an MFC exception before
// any link changes.
[[noreturn]] void RefuseNode(const char* text) {
    VuzMessageBox(text);
    AfxThrowUserException();
}

}  // namespace

void Node::Store(CArchive& ar) {
    ar.WriteObject(m_pFather);
    // The null written after the last son marks the end of the list.
    for (Node* son = m_pFirstSon; son; son = son->m_pNext) ar.WriteObject(son);
    ar.WriteObject(nullptr);
    ar << m_nSons << m_nFactor;
}

void Node::AddChild(Node* son) {
    if (!son) return;
    if (son->m_pFather) RefuseNode("SeqNode::AddChild - pNewChild already has a father!\n");
    Node** last = &m_pFirstSon;
    while (*last) last = &(*last)->m_pNext;
    *last = son;
    son->m_pFather = this;
    ++m_nSons;
}

void Node::Add2Father(Node* father) {
    if (m_pFather) RefuseNode("SeqNode::AddChild - pNewChild already has a father!\n");
    if (father) father->AddChild(this);
}

// Gives the next node with fathers before sons: in A(B(C), D), C has no son or brother, so the
// climb reaches B and answers D. Null means the walk is over.
Node* Node::GetNextNode() {
    if (m_pFirstSon) return m_pFirstSon;
    for (Node* node = this; node; node = node->m_pFather) {
        if (node->m_pNext) return node->m_pNext;
    }
    return nullptr;
}
