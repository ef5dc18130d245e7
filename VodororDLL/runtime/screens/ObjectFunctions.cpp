/*
 * Functions on active objects that take plain pointers and numbers: they create an object on a
 * page's screen, then move it, give it another picture, flag it, continue it or kill it. A name is
 * first turned into a sequence, and an object gets its look from that sequence and its place from
 * a path. A null object, project, page or name makes a call do nothing or return null.
 */
#include "VodororDLL/runtime/screens/ObjectFunctions.h"

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"

namespace {

// A sequence for the picture of that name on the screen, else for the frame
// control of that name; null when the name is neither.
Sequence* SequenceFor(Project* project, const char* name, LiveScreen* screen, ActiveObject* object) {
    if (Picture* picture = project->Pic(name, screen, 0)) return new FixedSequence(picture, object);
    if (FrameCtrl* frames = project->Frames(name, screen)) return new NodeSequence(animTimeGetTime(), frames, object);
    return nullptr;
}

// Joins a sequence built before its object existed: the sequence learns its object first, then the
// object takes path and sequence. The z-order is cut to 16 bits, so 40000 arrives as -25536.
ActiveObject* MakeObject(Page* page, int x, int y, Sequence* sequence, int zOrder) {
    auto* object = new ActiveObject(page->GetScreen(), static_cast<short>(zOrder));
    sequence->SetActiveObject(object);
    object->SetPath(new ImmediatePath(x, y));
    object->SetSequence(sequence);
    return object;
}

}  // namespace

ActiveObject* VodororCreateActiveObject(Project* project, Page* page, int x, int y, const char* name, int zOrder) {
    if (project == nullptr || page == nullptr || name == nullptr) return nullptr;
    // Looked up before any object is made, so an unknown name leaves nothing on the screen.
    Sequence* sequence = SequenceFor(project, name, page->GetScreen(), nullptr);
    return sequence != nullptr ? MakeObject(page, x, y, sequence, zOrder) : nullptr;
}

ActiveObject* VodororCreateActiveObjectFromPicture(Page* page, int x, int y, Picture* picture, int zOrder) {
    if (page == nullptr) return nullptr;
    return MakeObject(page, x, y, new FixedSequence(picture, nullptr), zOrder);
}

PDibPicture* VodororCreatePDibPicture(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy) {
    if (picture == nullptr) return nullptr;
    return new PDibPicture(picture->biBitCount, picture, mask, copy, nullptr, nullptr, false);
}

void VodororKillActObj(ActiveObject* object) {
    if (object != nullptr) object->Kill3();
}

void VodororMoveObject(ActiveObject* object, int x, int y, int duration) {
    if (object != nullptr) object->MoveTo(CPoint32(x, y), duration);
}

void VodororObjectSetPicture(Project* project, ActiveObject* object, const char* name) {
    if (project == nullptr || object == nullptr || name == nullptr) return;
    // The object exists here, so the sequence gets it at construction. An unknown name leaves the
    // present sequence in place.
    if (Sequence* sequence = SequenceFor(project, name, object->GetScreen(), object)) object->SetSequence(sequence);
}

void VodororSetObjectFlags(ActiveObject* object, short flags) {
    // The bits are kept and the sign is dropped: -1 becomes 65535.
    if (object != nullptr) object->SetObjectFlags(static_cast<unsigned short>(flags));
}

void VodororActObjContinue(ActiveObject* object) {
    if (object != nullptr) object->Continue();
}
