#pragma once
// A leaf widget for the collection and layout tests: place and size are
// fields, sizes follow SetWidth/SetHeight unless fixed, and it can stand for
// an object widget (with a name and a script form) or an empty one.
#include <string>

#include "VodororDLL/widgets/base/CommonObject.h"

namespace layouttest {

class Leaf : public CommonObject {
public:
    Leaf(CommonObjectEventManager* manager, int x, int y, int width, int height)
        : CommonObject(manager), pos{x, y}, width(width), height(height) {}
    ~Leaf() override {
        if (deaths != nullptr) ++*deaths;
    }

    tagPOINT32 GetPos() override { return pos; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    using CommonObject::SetPos;
    void SetPos(int x, int y) override {
        pos = {x, y};
        ++moves;
    }
    bool HasFixedWidth() override { return fixedWidth; }
    bool HasFixedHeight() override { return fixedHeight; }
    void SetWidth(int w) override {
        if (!fixedWidth) width = w;
    }
    void SetHeight(int h) override {
        if (!fixedHeight) height = h;
    }
    void SetTransformMatrix(TransformMatrix* m) override { matrix = m; }
    void SetClipRect(ActiveObject*) override {}
    void SetClipRect(CRect2*) override {}
    int AddZOrder(int delta) override { return z += delta; }
    void SetZOrder(int value) override { z = value; }
    int GetZOrder() override { return z; }
    bool IsObjectType(int type) override {
        if (empty) return type == kEmpty;
        return object ? (type == kObject || type == kButton) : type == kText;
    }
    char* DumpSequence(bool, char* buffer, int length) override {
        if (script.empty() || int(script.size()) + 1 > length) return nullptr;
        script.copy(buffer, script.size());
        buffer[script.size()] = '\0';
        return buffer;
    }

    tagPOINT32 pos;
    int width;
    int height;
    bool fixedWidth = true;
    bool fixedHeight = true;
    bool object = true;  // else a text widget
    bool empty = false;
    int z = 0;
    int moves = 0;
    std::string script;
    TransformMatrix* matrix = nullptr;
    int* deaths = nullptr;  // counts this leaf's destruction
};

}  // namespace layouttest
