#include "tests/VodororDLL/doubles/BaseObjectDouble.h"

namespace {

std::map<const BaseObject*, std::map<std::string, ObjectPicture*>>& Pictures() {
    static std::map<const BaseObject*, std::map<std::string, ObjectPicture*>> pictures;
    return pictures;
}

}  // namespace

ObjectPicture* BaseObject::Pic(const char* name) {
    const auto object = Pictures().find(this);
    if (object == Pictures().end() || !name) return nullptr;
    const auto found = object->second.find(name);
    return found == object->second.end() ? nullptr : found->second;
}

namespace doubles {

PictureBaseObject::PictureBaseObject() { Pictures()[this]; }

PictureBaseObject::~PictureBaseObject() { Pictures().erase(this); }

void PictureBaseObject::Add(const std::string& name, ObjectPicture* picture) { Pictures()[this][name] = picture; }

}  // namespace doubles
