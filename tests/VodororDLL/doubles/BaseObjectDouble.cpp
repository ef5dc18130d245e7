/*
 * Answers picture and frame-control lookups from a static table keyed by the object's address,
 * which tests fill through AddPicture and AddFrameCtrl. The table only borrows the pictures and
 * frame controls, and an object's destructor drops its entries.
 */
#include "tests/VodororDLL/doubles/BaseObjectDouble.h"

#include <map>

#include "tests/VodororDLL/doubles/NamedDeclaration.h"

namespace {

struct Contents {
    std::map<std::string, ObjectPicture*> pictures;
    std::map<std::string, FrameCtrl*> frames;
};

std::map<const BaseObject*, Contents>& Entered() {
    static std::map<const BaseObject*, Contents> entered;
    return entered;
}

}  // namespace

// The destructor is written out below because it also has to clear the table.
DOUBLES_NAMED_DECLARATION_WITHOUT_DESTRUCTOR(BaseObject)

BaseObject::~BaseObject() {
    // Without this, a later object at the same address would inherit the old entries.
    Entered().erase(this);
    DObject::Kill(m_pName);
}

const char* BaseObject::GetName() const { return m_pName != nullptr ? static_cast<const char*>(*m_pName) : nullptr; }

ObjectPicture* BaseObject::Pic(const char* name) {
    const auto object = Entered().find(this);
    return object == Entered().end() ? nullptr : doubles::FindByName(object->second.pictures, name);
}

FrameCtrl* BaseObject::Frames(const char* name) {
    const auto object = Entered().find(this);
    return object == Entered().end() ? nullptr : doubles::FindByName(object->second.frames, name);
}

namespace doubles {

void AddPicture(const BaseObject* object, const std::string& name, ObjectPicture* picture) {
    Entered()[object].pictures[name] = picture;
}

void AddFrameCtrl(const BaseObject* object, const std::string& name, FrameCtrl* frames) {
    Entered()[object].frames[name] = frames;
}

}  // namespace doubles
