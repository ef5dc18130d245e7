#pragma once
// A named group of pictures, frame controls and paths.  The runtime grows
// the class; the members here are those the pictures call.
#include "Sources/DObject.h"

class ObjectPicture;

class BaseObject : public DObject {
public:
    // The picture of that name, or null.
    ObjectPicture* Pic(const char* name);
};
