// The authoring build's half of JumpNodes.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/runtime/sequences/JumpNodes.h"

#include "Platform/mfc/Exceptions.h"
#include "Sources/SystemHelpers.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"

GotoNode::GotoNode(const CObString& frameCtrlName) : m_pFrameCtrlName(new CObString(frameCtrlName)) {}
