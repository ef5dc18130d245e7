#pragma once
// A stand-in for the base objects, for the engine's tests: an archivable
// base object that keeps its name, and answers picture and frame-control
// lookups from what the test entered for it.
#include <string>

#include "VodororDLL/runtime/BaseObject.h"

class FrameCtrl;

namespace doubles {

// Entries last as long as the object.
void AddPicture(const BaseObject* object, const std::string& name, ObjectPicture* picture);
void AddFrameCtrl(const BaseObject* object, const std::string& name, FrameCtrl* frames);

// A project-wide (unnamed) base object with pictures entered by name.
class PictureBaseObject : public BaseObject {
public:
    void Add(const std::string& name, ObjectPicture* picture) { AddPicture(this, name, picture); }
};

}  // namespace doubles
