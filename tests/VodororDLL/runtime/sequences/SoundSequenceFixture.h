#pragma once
// An object on a page's screen whose project has a sound set loaded from a
// collection the test writes, with the sound library's output started on the
// fake device.  The engine clock and the sound library's clock are the
// test's.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Collections.h"
#include "Sources/CObString.h"
#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/pages/Page.h"
#include "VodororDLL/runtime/project/Project.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/NodeSequence.h"
#include "VodororDLL/runtime/sequences/PictureNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/runtime/values/ScriptValues.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "VodororDLL/sound/SoundServer.h"
#include "tests/VodororDLL/support/BarePage.h"
#include "tests/VodororDLL/support/PageScreen.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/VodororDLL/support/SoundTestRig.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/TempFolder.h"

namespace soundsequences {

// Play times of the collection's waves; BELL's stored time is 0 (1000 ms).
constexpr DWORD kDoorTime = 640;
constexpr DWORD kWindTime = 1500;
constexpr DWORD kStart = 50000;

inline std::atomic<int>& ProbeCalls() {
    static std::atomic<int> calls{0};
    return calls;
}
inline void Probe(DWORD_PTR, DWORD_PTR) { ++ProbeCalls(); }

// Whether a wave of that id plays: an end function is called at once for a
// wave that does not.  Replaces (and then removes) the wave's end function.
inline bool IsPlaying(int id) {
    if (id <= 0) return false;
    const int before = ProbeCalls().load();
    SetNotifyCallBack(static_cast<DWORD>(id), &Probe, 0, 0);
    const bool playing = ProbeCalls().load() == before;
    if (playing) SetNotifyCallBack(static_cast<DWORD>(id), nullptr, 0, 0);
    return playing;
}

struct TestPicture : ObjectPicture {
    TestPicture() : ObjectPicture(nullptr, nullptr, nullptr, nullptr) { m_nFlags &= ~kMaskOnly; }
};

struct TestPage : testing_pages::BarePage {
    explicit TestPage(Project* project) { m_pProject = project; }
};

// A page's screen that belongs to the page's project.
struct ProjectScreen : testing_screens::PageScreen {
    ProjectScreen(Page* page, Project* project) : PageScreen(page) { m_pProject = project; }
};

// A picture node of p<index>, 120 ms.
inline Node* Pic(int index) { return new NamedPicNode(new SimpString(("p" + std::to_string(index)).c_str()), nullptr); }

inline Node* InOrder(std::initializer_list<Node*> sons) {
    auto* node = new SeqNode;
    for (Node* son : sons) node->AddChild(son);
    return node;
}

class SoundSequenceTest : public testing::Test {
protected:
    SoundSequenceTest() {
        animSetTime(kStart);
        EXPECT_EQ(rig.Start(22050), 0);
        const auto file =
            soundfixtures::Collection({Wave("DOOR", kDoorTime), Wave("BELL", 0), Wave("WIND", kWindTime)});
        testsupport::WriteFile(collection, file.bytes);
        EXPECT_EQ(SetWaveCollection(collection.c_str(), nullptr), 1);
        for (int i = 0; i < 2; ++i) project->GetPicturePool()->emplace("p" + std::to_string(i), &pics[i]);
    }
    ~SoundSequenceTest() override {
        object.SetSequence(nullptr);
        ActiveObject::ClearFree();
        CloseWaveCollection();
    }

    static soundfixtures::CollectedWave Wave(const char* name, std::uint32_t playTime) {
        soundfixtures::CollectedWave wave;
        wave.name = name;
        wave.playTime = playTime;
        wave.data = soundfixtures::Samples(std::vector<std::int16_t>(400, 1000));
        return wave;
    }

    // A base object whose one frame control plays `root`, its sounds
    // collected into the sound set (with those of `more`); the frame control.
    FrameCtrl* Load(Node* root, const std::vector<BaseObject*>& more = {}) {
        auto* frameCtrl = new FrameCtrl(CObString("Sounds"));
        frameCtrl->AddNode(root, -1);
        bases.push_back(std::make_unique<BaseObject>("Object"));
        bases.back()->AddFrameCtrl(frameCtrl);
        CObList list;
        list.AddTail(bases.back().get());
        for (BaseObject* other : more) list.AddTail(other);
        sounds.LoadNewSet(&list);
        return frameCtrl;
    }
    // A sequence of the object playing the frame control from `start`.
    NodeSequence* Start(FrameCtrl* frameCtrl, unsigned long start = kStart) {
        auto* sequence = new NodeSequence(start, frameCtrl, &object);
        object.SetSequence(sequence);
        return sequence;
    }

    soundtest::SoundRig rig;
    std::string collection = rig.folder() / "sounds.dat";
    testing_projects::ProjectPtr project = testing_projects::MakeProject();
    SoundServer sounds{project.get()};
    TestPage page{project.get()};
    ProjectScreen screen{&page, project.get()};
    TestPicture pics[2];
    std::vector<std::unique_ptr<BaseObject>> bases;
    ActiveObject object{&screen, 0};
};

}  // namespace soundsequences
