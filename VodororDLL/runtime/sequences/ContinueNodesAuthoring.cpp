// The authoring build's half of ContinueNodes.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/ContinueNodes.h"

#include "Platform/mfc/Exceptions.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

ChildContinueNode::ChildContinueNode(const CObString& childFrameCtrlName)
    : m_pChildName(new CObString(childFrameCtrlName)) {}

void ChildContinueNode::SetFrameCtrls(BaseObject* object, FrameCtrl* frameCtrl) {
    if (m_pChildName) {
        FrameCtrl* found = object ? object->Frames(*m_pChildName) : nullptr;
        if (!found) {
            CString text;
            text.Format("ccntnode: FrameCtrl %s not found!", static_cast<const char*>(*m_pChildName));
            QVDebugMonitor("VodororDLL_Error", "%s", static_cast<const char*>(text));
            VuzMessageBox(text);
            AfxThrowUserException();
        }
        m_pChildFrameCtrl = found;
    }
    ContinueNode::SetFrameCtrls(object, frameCtrl);
}

void ChildContinueNode::ReplaceFrameCtrl(FrameCtrl* oldFrameCtrl, FrameCtrl* newFrameCtrl) {
    if (m_pChildFrameCtrl == oldFrameCtrl) m_pChildFrameCtrl = newFrameCtrl;
    ContinueNode::ReplaceFrameCtrl(oldFrameCtrl, newFrameCtrl);
}
