// The sound set of a project: the waves of the names its base objects give,
// loaded from a collection file the tests write, their play times, and the
// lookup by name.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Collections.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/conditions/SoundConditions.h"
#include "VodororDLL/runtime/sequences/FrameCtrl.h"
#include "VodororDLL/runtime/sequences/SoundNodes.h"
#include "VodororDLL/runtime/sequences/StructureNodes.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "VodororDLL/sound/SoundServer.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using soundfixtures::CollectedWave;

// A collection of three short waves: one with a play time, one whose stored
// play time is 0 and one more.
class SoundServerTest : public testing::Test {
protected:
    void SetUp() override {
        InitSound(nullptr);
        const auto file = soundfixtures::Collection({Wave("DOOR", 640), Wave("BELL", 0), Wave("WIND", 1500)});
        testsupport::WriteFile(collection_, file.bytes);
        OpenCollection();
    }
    void TearDown() override { CloseWaveCollection(); }

    static CollectedWave Wave(const char* name, std::uint32_t playTime) {
        CollectedWave wave;
        wave.name = name;
        wave.playTime = playTime;
        wave.data = soundfixtures::Samples(std::vector<std::int16_t>(100, 1000));
        return wave;
    }
    void OpenCollection() { ASSERT_EQ(SetWaveCollection(collection_.c_str(), nullptr), 1); }

    // A base object whose one frame control names these sounds, in this
    // order.
    BaseObject* Naming(const std::vector<std::string>& names) {
        objects_.push_back(std::make_unique<BaseObject>("Things"));
        auto* root = new SeqNode;
        for (const std::string& name : names) {
            const CObString text(name.c_str());
            root->AddChild(new SoundNode(&text));
        }
        auto* frames = new FrameCtrl(CObString("sounds"));
        frames->AddNode(root, -1);
        objects_.back()->AddFrameCtrl(frames);
        return objects_.back().get();
    }
    // Loads the set of these base objects.
    void LoadSet(SoundServer& sounds, const std::vector<BaseObject*>& objects) {
        CObList list;
        for (BaseObject* object : objects) list.AddTail(object);
        sounds.LoadNewSet(&list);
    }

    testsupport::TempFolder folder_;
    std::string collection_ = folder_ / "sounds.dat";
    std::vector<std::unique_ptr<BaseObject>> objects_;
};

TEST_F(SoundServerTest, ASetHasTheWavesAndPlayTimesOfItsNames) {
    SoundServer sounds(nullptr);
    LoadSet(sounds, {Naming({"DOOR", "NOWHERE"}), Naming({"BELL", "DOOR"})});

    const struct {
        const char* name;
        bool wave;
        DWORD length;
    } cases[] = {
        {"DOOR", true, 640},       // named twice, one sound
        {"BELL", true, 1000},      // a stored play time of 0
        {"NOWHERE", false, 1000},  // not in the collection
        {"WIND", false, 1000},     // in the collection, but never named
        {"door", false, 1000},     // names of the set match with case
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sounds.GetSound(c.name) != nullptr, c.wave);
        EXPECT_EQ(sounds.GetSoundLength(c.name), c.length);
    }
    EXPECT_EQ(sounds.GetSound(nullptr), nullptr);
    EXPECT_EQ(sounds.GetSoundLength(nullptr), 1000u);
}

TEST_F(SoundServerTest, ConditionsOfRepeatNodesNameTheirSoundsToo) {
    // A repeat that waits while "BELL" plays, around a node playing "DOOR".
    objects_.push_back(std::make_unique<BaseObject>("Repeating"));
    const CObString bell("BELL"), door("DOOR");
    auto* repeat = new RepNode(new SoundConditionControl(&bell, nullptr));
    repeat->AddChild(new SoundNode(&door));
    auto* frames = new FrameCtrl(CObString("loop"));
    frames->AddNode(repeat, -1);
    objects_.back()->AddFrameCtrl(frames);
    SoundServer sounds(nullptr);
    LoadSet(sounds, {objects_.back().get()});
    EXPECT_NE(sounds.GetSound("BELL"), nullptr);
    EXPECT_NE(sounds.GetSound("DOOR"), nullptr);
    EXPECT_EQ(sounds.GetSound("WIND"), nullptr);
}

TEST_F(SoundServerTest, WavesThatStayInTheSetAreNotLoadedAgain) {
    SoundServer sounds(nullptr);
    LoadSet(sounds, {Naming({"DOOR", "BELL"})});
    _WAVEHDREX* door = sounds.GetSound("DOOR");
    ASSERT_NE(door, nullptr);
    ASSERT_NE(sounds.GetSound("BELL"), nullptr);

    // Without the collection nothing can load: a wave the next set still has
    // is the one loaded before.
    CloseWaveCollection();
    LoadSet(sounds, {Naming({"WIND"}), Naming({"DOOR"})});
    EXPECT_EQ(sounds.GetSound("DOOR"), door);
    EXPECT_EQ(sounds.GetSound("BELL"), nullptr);  // out of the set: unloaded
    EXPECT_EQ(sounds.GetSound("WIND"), nullptr);
    EXPECT_EQ(sounds.GetSoundLength("WIND"), 1000u);  // made while the collection was closed

    // A sound out of the set keeps its play time; back in the set it loads.
    OpenCollection();
    LoadSet(sounds, {Naming({"BELL"})});
    EXPECT_EQ(sounds.GetSound("DOOR"), nullptr);
    EXPECT_EQ(sounds.GetSoundLength("DOOR"), 640u);
    EXPECT_NE(sounds.GetSound("BELL"), nullptr);

    // No base objects: an empty set.
    sounds.AddSound(nullptr);
    sounds.LoadNewSet(nullptr);
    EXPECT_EQ(sounds.GetSound("BELL"), nullptr);
}

TEST_F(SoundServerTest, LookupsGoByTheNamesText) {
    SoundServer sounds(nullptr);
    // Asked for before the set has it, then after.
    char early[] = "WIND";
    EXPECT_EQ(sounds.GetSoundLength(early), 1000u);
    LoadSet(sounds, {Naming({"DOOR", "BELL", "WIND"})});
    EXPECT_EQ(sounds.GetSoundLength(early), 1500u);
    EXPECT_NE(sounds.GetSound(early), nullptr);

    // Two buffers with one text find one sound.
    char first[] = "DOOR";
    char second[] = "DOOR";
    ASSERT_NE(sounds.GetSound(first), nullptr);
    EXPECT_EQ(sounds.GetSound(second), sounds.GetSound(first));

    // A buffer that holds another name now (an address used again) finds
    // the other sound.
    char reused[] = "DOOR";
    _WAVEHDREX* door = sounds.GetSound(reused);
    std::strcpy(reused, "BELL");
    EXPECT_NE(sounds.GetSound(reused), door);
    EXPECT_EQ(sounds.GetSound(reused), sounds.GetSound("BELL"));
    EXPECT_EQ(sounds.GetSoundLength(reused), 1000u);
}

}  // namespace
