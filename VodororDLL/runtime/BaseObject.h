#pragma once
// A named group of pictures, frame controls and paths; a base object without
// a name belongs to the whole project.  The runtime grows the class; the
// members here are those the pictures and the project call.
#include "Platform/mfc/Archive.h"
#include "Sources/CObString.h"
#include "Sources/DObject.h"

class FrameCtrl;
class ObjectPicture;
class SoundServer;

class BaseObject : public DObject {
    DECLARE_SERIAL(BaseObject)
public:
    explicit BaseObject(const char* name = nullptr);
    ~BaseObject() override;
    BaseObject(const BaseObject&) = delete;
    BaseObject& operator=(const BaseObject&) = delete;

    // The picture of that name, or null.
    ObjectPicture* Pic(const char* name);
    // The frame control of that name, or null.
    FrameCtrl* Frames(const char* name);
    // The object's name; null for a base object of the whole project.
    const char* GetName() const;
    // Non-zero when the object has exactly that name.
    int IsNamed(const char* name) const;
    // Lets every frame control pass the sound set to its sound nodes and
    // conditions, which enter the names of their sounds (AddSound).
    void CollectSounds(SoundServer* server);

    void Serialize(CArchive& ar) override;

protected:
    CObString* m_pName = nullptr;
};
