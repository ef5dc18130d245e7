#pragma once
// A scene for the node kinds' tests: a page with a screen, a base object
// owning the frame controls a test builds, six pictures p0..p5, and an
// object on the screen (z-order 7) played by a node sequence.  Objects that
// start nodes add are the screen's and go with it.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/conditions/ConditionControls.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/sequences/ObjectPictureNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PageScreen.h"

namespace sequence_scene {

// A picture with colours (an object picture without files counts as
// mask-only), named as given.
struct ScenePicture : ObjectPicture {
    explicit ScenePicture(const std::string& name) : ObjectPicture(nullptr, name.c_str(), nullptr, nullptr) {
        m_nFlags &= ~kMaskOnly;
    }
    void MakeMaskOnly() { m_nFlags |= kMaskOnly; }
};

// Builders of trees; each node is the caller's until it is linked.
inline Node* Seq(std::initializer_list<Node*> sons) {
    auto* node = new SeqNode;
    for (Node* son : sons) node->AddChild(son);
    return node;
}
inline Node* Rep(ConditionControl* control, std::initializer_list<Node*> sons) {
    auto* node = new RepNode(control);
    for (Node* son : sons) node->AddChild(son);
    return node;
}
inline Node* Rand(std::initializer_list<std::pair<Node*, short>> sons) {
    auto* node = new RandNode;
    for (const auto& [son, factor] : sons) {
        son->SetFactor(factor);
        node->AddChild(son);
    }
    return node;
}

class Scene {
public:
    Scene() {
        for (int i = 0; i < 6; ++i) pics_.push_back(std::make_unique<ScenePicture>("p" + std::to_string(i)));
    }
    ~Scene() { object.SetSequence(nullptr); }
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    ScenePicture* P(int index) { return pics_[index].get(); }
    // A picture node of p<index>: 120 ms without a duration.
    Node* Pic(int index) { return new PicNode(P(index), nullptr); }
    Node* Pic(int index, LONG duration) { return new PicNode(P(index), new Value(duration)); }

    // A frame control of that name with one root for every direction; the
    // base object owns it.
    FrameCtrl* Frames(const char* name, Node* root) {
        auto* frameCtrl = new FrameCtrl(CObString(name));
        frameCtrl->AddNode(root, -1);
        base.AddFrameCtrl(frameCtrl);
        frames_.push_back(frameCtrl);
        return frameCtrl;
    }
    // Resolves every frame control's names, then plays `frameCtrl` on the
    // object from `start`.
    NodeSequence* Start(unsigned long start, FrameCtrl* frameCtrl) {
        for (FrameCtrl* each : frames_) each->SetFrameCtrls(&base);
        auto* sequence = new NodeSequence(start, frameCtrl, &object);
        object.SetSequence(sequence);
        return sequence;
    }

    testing_pages::BarePage page;
    testing_screens::PageScreen screen{&page};
    BaseObject base{"Object"};
    ActiveObject object{&screen, 7};

private:
    std::vector<std::unique_ptr<ScenePicture>> pics_;
    std::vector<FrameCtrl*> frames_;  // the base object's
};

}  // namespace sequence_scene
