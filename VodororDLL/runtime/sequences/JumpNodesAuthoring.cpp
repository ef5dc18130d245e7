// The authoring build's half of JumpNodes.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/JumpNodes.h"

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

GotoNode::GotoNode(const CObString& frameCtrlName) : m_pFrameCtrlName(new CObString(frameCtrlName)) {}

void GotoNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    if (m_pFrameCtrlName) {
        FrameCtrl* found = object ? object->Frames(*m_pFrameCtrlName) : nullptr;
        if (!found) {
            CString text;
            text.Format("FrameCtrl %s not found!\n", static_cast<const char*>(*m_pFrameCtrlName));
            VuzMessageBox(text);
            AfxThrowUserException();
        }
        m_pFrameCtrl = found;
    }
    Node::SetFrameCtrls(object, frameCtrl);
}

void GotoNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    if (m_pFrameCtrl == oldFrameCtrl) m_pFrameCtrl = newFrameCtrl;
    Node::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}
