// The node base: the walk over a tree, the catch-up loop and the archive form.
#include "VodororDLL/runtime/project/ArchiveStoring.h"
#include "VodororDLL/runtime/sequences/Node.h"

#include "Platform/mfc/Exceptions.h"
#include "Sources/CObString.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

IMPLEMENT_SERIAL_VERSION(Node);

IMPLEMENT_SERIAL(Node, DObject, 1)

namespace {

constexpr short kNodeVersion = 5;
constexpr short kNodeOldest = 3;
constexpr short kNodePerObject = 3;
// Versions up to this one start with an obsolete name.
constexpr short kNodeLastWithName = 4;

[[noreturn]] void Refuse(const char* text) {
    VuzMessageBox(text);
    AfxThrowUserException();
}

}  // namespace

Node::~Node() {
    // Sons and brothers are unlinked before they go, so each deletion only
    // reaches down the sons, never along the brothers.
    for (Node* son = m_pFirstSon; son;) {
        Node* following = son->m_pNext;
        son->m_pNext = nullptr;
        delete son;
        son = following;
    }
    for (Node* brother = m_pNext; brother;) {
        Node* following = brother->m_pNext;
        brother->m_pNext = nullptr;
        delete brother;
        brother = following;
    }
}

void Node::CollectSounds(SoundServer* server) {
    for (Node* son = m_pFirstSon; son; son = son->m_pNext) son->CollectSounds(server);
}

void Node::StartCycle(NodeSequence*, unsigned long) { Refuse("Node::StartCycle - unqualified node\n"); }

const char* Node::GetPicName() { return nullptr; }

void Node::AniCycleFromSon(NodeSequence*, unsigned long, Node*) {
    Refuse("Node::AniCycleFromSon - unqualified father node\n");
}

void Node::AnimationCycle(NodeSequence* sequence, unsigned long now) {
    sequence->SetCurNode(this);
    // Times of the engine clock wrap: "later" is a positive difference.
    while (static_cast<long>(static_cast<int32_t>(now - sequence->GetNextTime())) > 0 && sequence->GetCurNode() &&
           !sequence->GetKillflag()) {
        Node* current = sequence->GetCurNode();
        if (current->m_pFather) {
            current->m_pFather->AniCycleFromSon(sequence, now, current);
        } else {
            sequence->Return(now);
        }
    }
    if (Page* page = sequence->GetPage()) page->SetMaxWait(static_cast<DWORD>(sequence->GetNextTime() - now));
}

void Node::AniCycleToFather(NodeSequence* sequence, unsigned long now) {
    if (m_pFather) {
        m_pFather->AniCycleFromSon(sequence, now, this);
    } else {
        sequence->Return(now);
    }
}

void Node::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreArchived(ar, sm_versionNode, kNodeVersion, *this);
        return;
    }
    const short version = SerialInit::LoadVersion(ar, sm_versionNode, kNodePerObject, kNodeOldest, kNodeVersion);
    if (version <= kNodeLastWithName) DObject::Kill(StringPool::LoadOwnedName(ar));
    // The father is the node whose sons are being read (it sets the link);
    // the stored reference is read over.  It names a node read before (or
    // null); a new node there would belong to nobody, so it is refused (the
    // archive frees it with this node).
    bool fatherIsNew = false;
    ar.ReadReferenceObject(RUNTIME_CLASS(Node), &fatherIsNew);
    if (fatherIsNew) AfxThrowArchiveException(CArchiveException::badIndex, ar.m_strFileName);
    short sons = 0;
    Node** last = &m_pFirstSon;
    while (*last) last = &(*last)->m_pNext;
    while (Node* son = static_cast<Node*>(ar.ReadOwnedObject(RUNTIME_CLASS(Node)))) {
        *last = son;
        last = &son->m_pNext;
        son->m_pFather = this;
        if (sons < 0x7FFF) ++sons;
    }
    short storedSons = 0;
    ar >> storedSons >> m_nFactor;
    m_nSons = sons;
}

void Node::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    for (Node* son = m_pFirstSon; son; son = son->m_pNext) son->SetFrameCtrls(object, frameCtrl);
}

void Node::ReplacePath(IPath* oldPath, IPath* newPath) {
    for (Node* son = m_pFirstSon; son; son = son->m_pNext) son->ReplacePath(oldPath, newPath);
}

void Node::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    for (Node* son = m_pFirstSon; son; son = son->m_pNext) son->ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}
