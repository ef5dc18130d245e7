// The authoring build's half of VodororDLL.cpp: what only the authoring build
// runs.  The player build does not compile this file.
#include "VodororDLL/VodororDLLAuthoring.h"

#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/Node.h"
#include "VodororDLL/scripts/pages/DynaPage.h"

extern "C" {

void VodororSave(Project* project, const char* file) {
    if (project != nullptr) project->Save(file);
}

void VodororSaveMemory(Project* project) {
    if (project != nullptr) project->SaveMemory();
}

// The host passes no position, so it cannot choose which object comes next. A null project answers
// null, so a host that loops until null stops at once.
const char* VodororGetNextBaseObject(Project* project) {
    return project != nullptr ? project->GetNextBaseObject() : nullptr;
}

BaseObject* VodororGetNextBaseObjectPointer(Project* project) {
    return project != nullptr ? project->GetNextBaseObjectPointer() : nullptr;
}

const char* VodororGetBaseObjectName(BaseObject* object) { return object != nullptr ? object->GetName() : nullptr; }

const char* VodororGetNextPicture(Project* project, LiveScreen* screen) {
    return project != nullptr ? project->GetNextPicture(screen) : nullptr;
}

// Unlike the frame control calls below, this one answers a null object here and does not hand it
// on to the project.
const char* VodororGetNextPictureOfBaseObject(Project* project, BaseObject* object) {
    return project != nullptr && object != nullptr ? project->GetNextPicture(object) : nullptr;
}

const char* VodororGetNextFrameCtrl(Project* project, LiveScreen* screen) {
    return project != nullptr ? project->GetNextFrameCtrl(screen) : nullptr;
}

const char* VodororGetNextFrameCtrlOfBaseObject(Project* project, BaseObject* object) {
    return project != nullptr ? project->GetNextFrameCtrl(object) : nullptr;
}

FrameCtrl* VodororGetNextFrameCtrlPointerOfBaseObject(Project* project, BaseObject* object) {
    return project != nullptr ? project->GetNextFrameCtrlPointer(object) : nullptr;
}

const char* VodororGetFrameCtrlName(FrameCtrl* frameCtrl) {
    // The frame control answers a copy of its name; the host gets a pointer
    // that stays valid until the next call.
    static thread_local CString name;
    // This test comes before the static is touched, so a call with null leaves the name handed out
    // earlier on this thread readable.
    if (frameCtrl == nullptr) return nullptr;
    // The copy must live in the static: a pointer into the returned temporary would dangle as soon
    // as the statement ended. Being thread_local, it is overwritten only by later calls on the
    // same thread.
    name = frameCtrl->GetName();
    return name;
}

Node* VodororGetNextNode(Project* project, FrameCtrl* frameCtrl) {
    return project != nullptr ? project->GetNextNode(frameCtrl) : nullptr;
}

const char* VodororGetNodePicName(Node* node) { return node != nullptr ? node->GetPicName() : nullptr; }

// The answer 0 stands both for a null object and for an object without pictures, so a host that
// must tell them apart has to test its handle first.
int VodororGetNumOfPicturesOfBaseObject(BaseObject* object) {
    return object != nullptr ? static_cast<int>(object->GetPictures()->GetCount()) : 0;
}

int VodororGetNumOfFrameCtrlsOfBaseObject(BaseObject* object) {
    return object != nullptr ? object->GetNumOfFrameCtrls() : 0;
}

const char* VodororGetNextPage(Project* project) { return project != nullptr ? project->GetNextPage() : nullptr; }

DynaPage* VodororGetNextPagePointer(Project* project) {
    return project != nullptr ? project->GetNextPagePointer() : nullptr;
}

const char* VodororGetPageName(DynaPage* page) { return page != nullptr ? page->GetPageName() : nullptr; }

}  // extern "C"
