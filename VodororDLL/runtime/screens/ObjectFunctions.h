#pragma once
// The engine's functions on active objects, as a host program calls them:
// objects made on a page's screen from a picture or frame control name or
// from a picture, killed, moved, given a new picture, flagged and continued.
// A null handle does nothing and answers null.
#include "Platform/win32/GdiTypes.h"

class ActiveObject;
class Page;
class PDibPicture;
class Picture;
class Project;

extern "C" {

// An object at (x, y) on the page's screen showing the picture of that name
// or, when there is none, running the frame control of that name; null when
// the name is neither.
ActiveObject* VodororCreateActiveObject(Project* project, Page* page, int x, int y, const char* name, int zOrder);
// The same, showing the given picture.
ActiveObject* VodororCreateActiveObjectFromPicture(Page* page, int x, int y, Picture* picture, int zOrder);
// A picture over the DIB and its mask, copied (copy non-zero) or wrapped.
PDibPicture* VodororCreatePDibPicture(BITMAPINFOHEADER* picture, BITMAPINFOHEADER* mask, int copy);
// Kills the object: gone from its screen at the next cycle.
void VodororKillActObj(ActiveObject* object);
// Moves the object to (x, y) within `duration` ms (0: at once).
void VodororMoveObject(ActiveObject* object, int x, int y, int duration);
// Gives the object a new sequence for the picture or frame control of that
// name; it keeps its sequence when the name is neither.
void VodororObjectSetPicture(Project* project, ActiveObject* object, const char* name);
// The object's hit-test flags.
void VodororSetObjectFlags(ActiveObject* object, short flags);
void VodororActObjContinue(ActiveObject* object);

}  // extern "C"
