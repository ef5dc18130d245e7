#pragma once
// A stand-in for the base objects' picture lookup, for the engine's tests:
// each base object answers from the names the test entered for it.
#include <map>
#include <string>

#include "VodororDLL/runtime/BaseObject.h"

namespace doubles {

// The pictures of one base object by name; entered for the lifetime of the
// object, which then takes no memory of the project.
class PictureBaseObject : public BaseObject {
public:
    PictureBaseObject();
    ~PictureBaseObject() override;
    PictureBaseObject(const PictureBaseObject&) = delete;
    PictureBaseObject& operator=(const PictureBaseObject&) = delete;

    void Add(const std::string& name, ObjectPicture* picture);
};

}  // namespace doubles
