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
