#pragma once
// A widget for the widget tests: place and size are fields, clipping and the
// child reports it receives are recorded, and it can take chosen messages.
// It links children through their parent and sibling fields only (the
// collections come later), so a test declares parents before children.
#include <set>
#include <string>
#include <vector>

#include "VodororDLL/pictures/base/RectWithZOrder.h"
#include "VodororDLL/widgets/base/CommonObject.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"

namespace widgettest {

class TestWidget : public CommonObject {
public:
    explicit TestWidget(CommonObjectEventManager* manager, TestWidget* parent = nullptr) : CommonObject(manager) {
        if (parent != nullptr) SetParent(parent);
    }

    tagPOINT32 GetPos() override { return pos; }
    int GetWidth() override { return width; }
    int GetHeight() override { return height; }
    void SetTransformMatrix(TransformMatrix*) override {}
    void SetClipRect(ActiveObject* clip) override { clips.push_back(clip == nullptr ? "none" : "object"); }
    void SetClipRect(CRect2* clip) override {
        clips.push_back(std::to_string(clip->left) + "," + std::to_string(clip->top) + "," +
                        std::to_string(clip->right) + "," + std::to_string(clip->bottom));
    }
    int AddZOrder(int) override { return 0; }
    void SetZOrder(int) override {}
    int GetZOrder() override { return 0; }
    bool IsObjectType(int type) override { return empty ? type == kEmpty : CommonObject::IsObjectType(type); }
    void Arrange() override { ++arranges; }
    void ExportObject() override { ++exports; }
    bool OnIdle(DWORD time) override {
        idles.push_back(time);
        return false;
    }
    // A child that dies leaves (no collection keeps a list here).
    ICommonObject* ExportChild(ICommonObject* child) override {
        exported.push_back(child->GetID());
        child->SetParent(nullptr);
        return child;
    }

    // Every event this widget handles, before its own handling; a message in
    // `takes` is taken without it.
    bool HandleEvent(COEvent* event) override {
        events.push_back(*event);
        if (takes.count(event->message) != 0) return true;
        return CommonObject::HandleEvent(event);
    }
    bool OnChildClicked(LONG child, int x, int y) override {
        childClicks.push_back({child, x, y});
        return takesChildClicks;
    }

    // The messages (in order) this widget received.
    std::vector<UINT> Messages() const {
        std::vector<UINT> messages;
        for (const COEvent& event : events) messages.push_back(event.message);
        return messages;
    }

    using CommonObject::HandleEvent;
    using CommonObject::OnChildDrag;
    using CommonObject::OnChildDrop;

    struct ChildClick {
        LONG child;
        int x, y;
        bool operator==(const ChildClick&) const = default;
    };

    tagPOINT32 pos;
    int width = 0;
    int height = 0;
    bool empty = false;
    bool takesChildClicks = false;
    std::set<UINT> takes;
    std::vector<COEvent> events;
    std::vector<ChildClick> childClicks;
    std::vector<std::string> clips;
    std::vector<DWORD> idles;
    std::vector<LONG> exported;
    int arranges = 0;
    int exports = 0;
};

}  // namespace widgettest
