#pragma once
// The authoring library's part of the engine's flat C interface: saving a
// loaded project and enumerating its base objects, pictures, frame
// controls, nodes and pages.  The player library defines none of these.
#include "VodororDLL/VodororDLL.h"

extern "C" {

void VodororSave(Project* project, const char* file);
void VodororSaveMemory(Project* project);
const char* VodororGetNextBaseObject(Project* project);
BaseObject* VodororGetNextBaseObjectPointer(Project* project);
const char* VodororGetBaseObjectName(BaseObject* object);
const char* VodororGetNextPicture(Project* project, LiveScreen* screen);
const char* VodororGetNextPictureOfBaseObject(Project* project, BaseObject* object);
const char* VodororGetNextFrameCtrl(Project* project, LiveScreen* screen);
const char* VodororGetNextFrameCtrlOfBaseObject(Project* project, BaseObject* object);
FrameCtrl* VodororGetNextFrameCtrlPointerOfBaseObject(Project* project, BaseObject* object);
// The name stays valid until the next call.
const char* VodororGetFrameCtrlName(FrameCtrl* frameCtrl);
Node* VodororGetNextNode(Project* project, FrameCtrl* frameCtrl);
const char* VodororGetNodePicName(Node* node);
int VodororGetNumOfPicturesOfBaseObject(BaseObject* object);
int VodororGetNumOfFrameCtrlsOfBaseObject(BaseObject* object);
const char* VodororGetNextPage(Project* project);
DynaPage* VodororGetNextPagePointer(Project* project);
const char* VodororGetPageName(DynaPage* page);

}  // extern "C"
