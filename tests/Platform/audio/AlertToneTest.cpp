// MessageBeep's alert tones: under SDL a short non-silent wave with soft
// ends plays on the audio backend; the headless backend only counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "Platform/audio/AlertTone.h"
#include "Platform/testing/FakeAudioBackend.h"
#include "Platform/testing/HeadlessWindowTesting.h"
#include "Platform/ui/MessageBox.h"

namespace {

using platform::audio::FakeAudioBackend;

// Polls the condition about every millisecond and gives up after 60 seconds. The condition is
// tested before the clock, so one that already holds returns without sleeping. The limit only
// bounds a failing run.
bool WaitFor(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Reinterprets the played bytes as 16-bit samples. The copy avoids reading through a misaligned
// pointer, and an odd last byte is dropped by the division.
std::vector<int16_t> Samples(const std::vector<BYTE>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
    return samples;
}

// Largest absolute sample in [from, to), cut off at the end of the data; an empty range gives 0.
// The samples widen to int first, so -32768 becomes 32768 without overflow.
int Peak(const std::vector<int16_t>& samples, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to && i < samples.size(); ++i) peak = std::max(peak, std::abs(samples[i]));
    return peak;
}

// The fake device installed for the test, once a tone of an earlier test
// has ended; the test's own tone has ended before the fake goes.
class AlertTone : public ::testing::Test {
protected:
    void SetUp() override {
        // The backend is swapped only while no tone sounds, so that a tone begun on the previous
        // backend does not have it changed midway.
        ASSERT_TRUE(WaitFor([] { return !platform::audio::AlertToneSounding(); }));
        previous_ = platform::audio::SelectAudioBackend(&fake_);
    }
    void TearDown() override {
        // A test may end with its tone still queued, as ABeepWhileOneSoundsIsNotPlayedTwice does.
        // That block has to complete before the wait below can succeed, and the wait has to end
        // before fake_ is destroyed.
        fake_.Complete(1);
        EXPECT_TRUE(WaitFor([] { return !platform::audio::AlertToneSounding(); }));
        platform::audio::SelectAudioBackend(previous_);
    }

    FakeAudioBackend fake_;
    platform::audio::AudioBackend* previous_ = nullptr;
};

TEST_F(AlertTone, UnderSdlABeepPlaysAShortToneWithSoftEndsAndReturnsAtOnce) {
    platform::ScopedWindowBackend sdl("sdl");
    ASSERT_TRUE(sdl.Selected());
    EXPECT_TRUE(MessageBeep(MB_ICONHAND));
    // MessageBeep does not wait for the tone, so the block may reach the fake some time after the
    // call has returned.
    ASSERT_TRUE(WaitFor([&] { return fake_.Queued() == 1; }));
    EXPECT_EQ(fake_.LastFormat().nSamplesPerSec, platform::audio::kAlertToneRate);
    EXPECT_EQ(fake_.LastFormat().wBitsPerSample, 16);
    ASSERT_TRUE(fake_.CompleteOne());
    // The device must be closed as well as the tone over; only then are the played bytes read.
    ASSERT_TRUE(WaitFor([&] { return !fake_.IsOpen() && !platform::audio::AlertToneSounding(); }));

    const std::vector<int16_t> tone = Samples(fake_.Played().at(0));
    const std::size_t rate = platform::audio::kAlertToneRate;
    EXPECT_GT(tone.size(), rate / 20);  // longer than 50 ms
    EXPECT_LE(tone.size(), rate / 4);   // at most a quarter of a second
    // Only the middle half is measured here, because the ends are meant to be quiet.
    EXPECT_GT(Peak(tone, tone.size() / 4, tone.size() * 3 / 4), 8000);
    // No click: the first and last millisecond stay near silence.
    EXPECT_LT(Peak(tone, 0, rate / 1000), 800);
    EXPECT_LT(Peak(tone, tone.size() - rate / 1000, tone.size()), 800);
}

TEST_F(AlertTone, EachIconHasATone) {
    const UINT types[] = {MB_ICONHAND, MB_ICONEXCLAMATION, MB_ICONQUESTION, MB_ICONASTERISK, MB_OK};
    for (UINT a : types) {
        const std::vector<int16_t> tone = platform::audio::AlertToneSamples(a);
        // Two bytes per sample, so 8192 bytes allow at most 4096 samples.
        EXPECT_LE(tone.size() * 2, 8192u) << a;  // one block of the wave output
        for (UINT b : types) {
            if (a == b) continue;
            EXPECT_NE(tone, platform::audio::AlertToneSamples(b)) << a << " " << b;
        }
    }
    // A value outside the list falls back to the tone of MB_OK.
    EXPECT_EQ(platform::audio::AlertToneSamples(0xFFFFFFFFu), platform::audio::AlertToneSamples(MB_OK));
}

TEST_F(AlertTone, ABeepWhileOneSoundsIsNotPlayedTwice) {
    platform::ScopedWindowBackend sdl("sdl");
    ASSERT_TRUE(sdl.Selected());
    MessageBeep(MB_OK);
    ASSERT_TRUE(WaitFor([&] { return fake_.Queued() == 1; }));
    // The first block has not completed, so this beep must not open the device again: the count of
    // opens stays at 1.
    MessageBeep(MB_ICONASTERISK);
    EXPECT_EQ(fake_.Opens(), 1);
    ASSERT_TRUE(fake_.CompleteOne());
    ASSERT_TRUE(WaitFor([] { return !platform::audio::AlertToneSounding(); }));
    // Once the first tone has ended a beep is accepted again, which brings the count of opens to
    // 2.
    MessageBeep(MB_ICONASTERISK);
    ASSERT_TRUE(WaitFor([&] { return fake_.Queued() == 1; }));
    EXPECT_EQ(fake_.Opens(), 2);
}

TEST_F(AlertTone, TheHeadlessBackendCountsAndPlaysNothing) {
    platform::ScopedWindowBackend headless("headless");
    // The counter is compared with its earlier value, since other beeps may already have raised
    // it.
    const int before = platform::HeadlessBeepCount();
    EXPECT_TRUE(MessageBeep(MB_ICONEXCLAMATION));
    EXPECT_EQ(platform::HeadlessBeepCount(), before + 1);
    // There is no event to wait for when nothing should happen; the pause gives a wrongly started
    // tone time to show up.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(fake_.Opens(), 0);
    EXPECT_FALSE(platform::audio::AlertToneSounding());
}

}  // namespace
