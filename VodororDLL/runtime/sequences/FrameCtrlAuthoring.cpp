// The authoring build's half of FrameCtrl.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/sequences/Node.h"

void FrameCtrl::Store(CArchive& ar) {
    ar << m_bResolved;
    StringPool::StoreName(ar, m_pName);
    ar << m_bDirectional;
    if (m_bDirectional) {
        for (int d = 0; d < kDirections; ++d) ar.WriteObject(m_pNodes ? m_pNodes[d] : nullptr);
    } else {
        ar.WriteObject(m_pNode);
    }
}

void FrameCtrl::AddNode(Node* node, LONG directions) {
    const auto refuse = [this] {
        CString text;
        text.Format("\"%s\"->FrameCtrl::AddNode - Direction already used\n",
                    m_pName ? static_cast<const char*>(*m_pName) : "");
        VuzMessageBox(text);
        AfxThrowUserException();
    };
    if (directions == -1) {
        if (m_bDirectional || m_pNode) refuse();
        m_pNode = node;
        return;
    }
    if (!m_bDirectional) {
        // A single root already given cannot be shared out by direction.
        if (m_pNode) refuse();
        m_bDirectional = 1;
        m_pNodes = new Node*[kDirections]();
        m_pNodeList = new CObList(10);
    }
    // The root is listed once, however many directions and calls it serves:
    // the list is what deletes it.  When a direction is refused, those of
    // the call below it stay set, so the root is listed first and the frame
    // control owns what its table points to.
    const auto list = [this, node] {
        if (node && !m_pNodeList->Find(node)) m_pNodeList->AddHead(node);
    };
    for (int d = 0; d < kDirections; ++d) {
        if (!(static_cast<DWORD>(directions) & (DWORD{1} << d))) continue;
        if (m_pNodes[d]) {
            for (int lower = 0; lower < d; ++lower) {
                if (m_pNodes[lower] == node && node) list();
            }
            refuse();
        }
        m_pNodes[d] = node;
    }
    list();
}

void FrameCtrl::SetFrameCtrls(BaseObject* object) {
    if (m_bResolved) return;
    m_bResolved = 1;
    ForEachRoot([&](Node* node) { node->SetFrameCtrls(object, this); });
}

void FrameCtrl::ReplacePath(IPath* oldPath, IPath* newPath) {
    ForEachRoot([&](Node* node) { node->ReplacePath(oldPath, newPath); });
}

void FrameCtrl::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    if (oldFrameCtrl == this) return;
    ForEachRoot([&](Node* node) { node->ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl); });
}

int FrameCtrl::GetNextUniqueDirection(int& direction) const {
    if (!m_bDirectional) {
        direction = direction == 0 ? kDirections : 0;
        return direction;
    }
    for (int d = (direction < 0 ? 0 : direction + 1); d < kDirections; ++d) {
        bool seen = false;
        for (int lower = 0; lower < d && !seen; ++lower) seen = m_pNodes[lower] == m_pNodes[d];
        if (!seen) {
            direction = d;
            return d;
        }
    }
    direction = kDirections;
    return direction;
}
