/*
 * Builds WAV files in a temporary folder, loads them with LoadWave and checks the record that
 * comes back, or that none does. The fixture calls InitSound before each test, and LoadFile joins
 * the writing and the loading. A Wave owns its record and frees it when the test ends, so the
 * checks only copy bytes out of the sample block. The last test stands outside the fixture because
 * it works on a global memory block alone.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ole/DataObject.h"
#include "VodororDLL/sound/SoundLibrary.h"
#include "tests/VodororDLL/support/LoadedWaves.h"
#include "tests/VodororDLL/support/SoundFixtureFiles.h"
#include "tests/support/TempFolder.h"

namespace {

using soundfixtures::Chunk;
using soundfixtures::FormatBody;
using soundfixtures::RiffWave;
using soundfixtures::Samples;

using soundfixtures::BlockBytes;
using soundfixtures::Wave;

class WaveLoadingTest : public ::testing::Test {
protected:
    void SetUp() override { InitSound(nullptr); }

    // Gives an empty Wave when the load is refused, so callers assert on it before reading fields.
    // The refusal cases reuse one name and count on each write replacing the file before it.
    Wave LoadFile(const std::string& name, const std::string& bytes) {
        testsupport::WriteFile(folder_ / name, bytes);
        return Wave(LoadWave(folder_.SystemName(name).c_str()));
    }

    testsupport::TempFolder folder_;
};

// The quarter is a shift right by two, which rounds down: -3 becomes -1 and -1 stays -1, where a
// division by four would give 0 for both.
TEST_F(WaveLoadingTest, KeepsTheSamplesAtAQuarterWhole) {
    Wave wave = LoadFile("Boom.wav", soundfixtures::WaveFile({4000, -3, -32768, 1, 32767, -1}));
    ASSERT_TRUE(wave);
    EXPECT_EQ(BlockBytes(wave->hData, 12), Samples({1000, -1, -8192, 0, 8191, -1}));
    EXPECT_EQ(wave->header.dwBufferLength, 12u);
    EXPECT_EQ(wave->dwTotalLength, 12u);
    EXPECT_EQ(wave->dwLoadedLength, 12u);
    EXPECT_EQ(wave->header.dwFlags, 1u);
    EXPECT_EQ(wave->dwMixed, 0u);
    EXPECT_EQ(wave->nFile, nullptr);
    EXPECT_EQ(wave->dwLengthMs, 0u);
    EXPECT_STREQ(wave->szName, "Boom");
}

TEST_F(WaveLoadingTest, ReadsLongDataInPiecesAndSkipsOtherChunks) {
    // Three blocks and a sample more, behind an odd-sized chunk before and
    // after the format chunk; the format chunk is longer than 16 bytes.
    std::vector<std::int16_t> samples(3 * 4096 + 1);
    // The values run from -9000 to 10996 in steps of four, so their quarters are exact. The period
    // of 5000 does not line up with blocks of 4096 samples, so a block read twice or out of order
    // would show.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(4 * (i % 5000) - 9000);
    std::vector<std::int16_t> quarter(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) quarter[i] = static_cast<std::int16_t>(samples[i] >> 2);
    Wave wave = LoadFile("sounds.v2.long.wav",
                         RiffWave(Chunk("LIST", "abc") + Chunk("fmt ", FormatBody() + std::string(2, '\0')) +
                                  Chunk("junk", "x") + Chunk("data", Samples(samples))));
    ASSERT_TRUE(wave);
    // 12289 samples of two bytes make 24578 bytes: three full blocks of 8192 and a last piece of
    // 2.
    EXPECT_EQ(wave->dwTotalLength, 3 * 8192 + 2u);
    EXPECT_EQ(BlockBytes(wave->hData, 3 * 8192 + 2), Samples(quarter));
    EXPECT_EQ(wave->dwLengthMs, 3000u);
    EXPECT_STREQ(wave->szName, "sounds.v2.long");
}

TEST_F(WaveLoadingTest, NameLosesFolderAndExtension) {
    testsupport::WriteFile(folder_ / "Click.Wav", soundfixtures::WaveFile({1, 2}));
    std::string path = folder_.SystemName("Click.Wav");
    Wave wave(LoadWave(path.c_str()));
    ASSERT_TRUE(wave);
    EXPECT_STREQ(wave->szName, "Click");
    testsupport::WriteFile(folder_ / "plain", soundfixtures::WaveFile({1, 2}));
    Wave plain(LoadWave(folder_.SystemName("plain").c_str()));
    ASSERT_TRUE(plain);
    EXPECT_STREQ(plain->szName, "plain");
}

TEST_F(WaveLoadingTest, RefusesFilesThatAreNotNonEmptyPcmWaves) {
    const std::string format = Chunk("fmt ", FormatBody());
    const std::string data = Chunk("data", Samples({1, 2, 3}));
    std::string pastTheEnd = RiffWave(format + data);
    // The data chunk still states 6 bytes, but only 4 are left in the file.
    pastTheEnd.resize(pastTheEnd.size() - 2);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"not RIFF", "RIFX" + RiffWave(format + data).substr(4)},
        {"not WAVE", "RIFF" + soundfixtures::Le32(4 + 36) + "AVI " + format + data},
        {"no format", RiffWave(data)},
        {"format of 8 bytes", RiffWave(Chunk("fmt ", FormatBody().substr(0, 8)) + data)},
        {"format of 70,000 bytes", RiffWave(Chunk("fmt ", FormatBody() + std::string(70000 - 16, '\0')) + data)},
        {"not PCM", RiffWave(Chunk("fmt ", FormatBody(3)) + data)},
        {"no data", RiffWave(format)},
        {"data before format", RiffWave(data + format)},
        {"empty data", RiffWave(format + Chunk("data", ""))},
        {"data past the end", pastTheEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadFile("bad.wav", c.bytes), nullptr);
    }
    EXPECT_EQ(LoadWave(folder_.SystemName("missing.wav").c_str()), nullptr);
    EXPECT_EQ(LoadWave(nullptr), nullptr);
}

TEST(GlobalFreeTPtr, FreesALockedBlockByItsAddress) {
    // GHND makes a movable block, whose handle is not its address, so the handle has to be found
    // from the locked address.
    HGLOBAL block = GlobalAlloc(GHND, 64);
    void* address = GlobalLock(block);
    ASSERT_NE(address, nullptr);
    int elsewhere = 0;
    GlobalFreeTPtr(&elsewhere);  // not a block: ignored
    GlobalFreeTPtr(nullptr);
    EXPECT_EQ(GlobalSize(block), 64u);
    GlobalFreeTPtr(address);
    EXPECT_EQ(GlobalSize(block), 0u);  // the handle is no block any more
}

}  // namespace
