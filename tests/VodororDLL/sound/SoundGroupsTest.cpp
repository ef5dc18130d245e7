/*
 * Checks how group volumes travel between the settings and the engine's table of volumes.
 * InitSoundGroups reads a count and one value per group into the table, and UpdateSoundGroups
 * writes the counted groups back and answers how many it wrote. The table is global, so the
 * fixture resets it after each test, while the settings live in a temporary folder made anew for
 * each. The settings have to be initialised and given their path before either function is used.
 */
#include <gtest/gtest.h>

#include <string>

#include "Sources/QVRegistry.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace {

int Volume(int group) { return soundlib::m_acVolGroups[group].load(); }

// Group volumes through settings of a product whose machine settings live in
// a temporary folder.  Every group is back at 128 after each test.
class SoundGroupsTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitSound(nullptr);
        ASSERT_EQ(settings_.Init("Ozmar", "Suite", "1", "OZ", nullptr), QVREG_OK);
        ASSERT_EQ(settings_.RegisterPath(folder_.path().c_str()), QVREG_OK);
    }
    void TearDown() override {
        for (auto& volume : soundlib::m_acVolGroups) volume.store(128);
    }

    std::string IniText() const { return testsupport::ReadFile(folder_ / "Velmoor.ini"); }

    testsupport::TempFolder folder_;
    // Declared after folder_, whose path it needs when it is constructed; members are built in the
    // order of their declaration.
    testsupport::ScopedEnv machineStore_{"OZMAR_MACHINE_REGISTRY", (folder_ / "machine.reg").c_str()};
    testsupport::ScopedEnv userStore_{"OZMAR_USER_REGISTRY", (folder_ / "user.reg").c_str()};
    QVRegistry registry_;
    QVIRegistry& settings_ = registry_;
};

TEST_F(SoundGroupsTest, InitReadsTheStoredGroupsWithinTheirRange) {
    // The default count is 4: group 4 is not read.
    settings_.SetMachineKey("Snd", "Sound0", 121);
    settings_.SetMachineKey("Snd", "Sound1", 120);
    settings_.SetMachineKey("Snd", "Sound2", -5);
    settings_.SetMachineKey("Snd", "Sound4", 7);
    // The value 33 cannot come from the settings or the default, so a group still at 33 was not
    // touched.
    for (int group : {1, 2, 3, 4}) soundlib::m_acVolGroups[group].store(33);
    InitSoundGroups("Snd", &registry_);
    // A stored value above 120 is not cut to 120 but replaced by the full 128, whereas one below 0
    // becomes 0.
    EXPECT_EQ(Volume(0), 128);  // above 120
    EXPECT_EQ(Volume(1), 120);
    EXPECT_EQ(Volume(2), 0);    // below 0
    EXPECT_EQ(Volume(3), 128);  // missing
    EXPECT_EQ(Volume(4), 33);
}

TEST_F(SoundGroupsTest, InitReadsAtMost256Groups) {
    settings_.SetMachineKey("Snd", "SoundGroups", 300);
    settings_.SetMachineKey("Snd", "Sound255", 50);
    settings_.SetMachineKey("Snd", "Sound256", 60);
    InitSoundGroups("Snd", &registry_);
    EXPECT_EQ(Volume(255), 50);
    // The count of 300 is cut to 256, so 255 is the last group in use.
    EXPECT_EQ(UpdateSoundGroups("Snd", &registry_), 256);
    EXPECT_EQ(IniText().find("Sound256=50"), std::string::npos);
}

TEST_F(SoundGroupsTest, UpdateWritesEachCountedGroupAsDecimalText) {
    settings_.SetMachineKey("Snd", "SoundGroups", 3);
    soundlib::m_acVolGroups[0].store(128);
    soundlib::m_acVolGroups[1].store(0);
    soundlib::m_acVolGroups[2].store(77);
    soundlib::m_acVolGroups[3].store(5);
    EXPECT_EQ(UpdateSoundGroups("Snd", &registry_), 3);
    const std::string ini = IniText();
    EXPECT_NE(ini.find("Sound0=128\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Sound1=0\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("Sound2=77\r\n"), std::string::npos) << ini;
    EXPECT_EQ(ini.find("Sound3="), std::string::npos) << ini;
    EXPECT_NE(ini.find("SoundGroups=3\r\n"), std::string::npos) << ini;

    // Read back, the written volumes are the groups' volumes again.
    for (auto& volume : soundlib::m_acVolGroups) volume.store(128);
    // The 128 written for group 0 is above the 120 that is read as it stands, but such values
    // become 128, so it survives the round trip too.
    InitSoundGroups("Snd", &registry_);
    EXPECT_EQ(Volume(1), 0);
    EXPECT_EQ(Volume(2), 77);
}

// A count of -2 acts as 0: the stored 10 for group 0 is ignored.
TEST_F(SoundGroupsTest, NegativeCountReadsAndWritesNothing) {
    settings_.SetMachineKey("Snd", "SoundGroups", -2);
    settings_.SetMachineKey("Snd", "Sound0", 10);
    InitSoundGroups("Snd", &registry_);
    EXPECT_EQ(Volume(0), 128);
    EXPECT_EQ(UpdateSoundGroups("Snd", &registry_), 0);
}

TEST(SoundBytesPerSecond, AnswersTheOutputFormatsRate) { EXPECT_EQ(BytesPerSecond(), soundlib::m_nBytesSample.load()); }

}  // namespace
