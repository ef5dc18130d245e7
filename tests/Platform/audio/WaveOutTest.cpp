// The wave-output device over the fake backend: order of blocks, their
// flags and callbacks, reset and close, the gain, and refused formats.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Platform/audio/AudioBackend.h"
#include "Platform/testing/FakeAudioBackend.h"
#include "Platform/audio/WaveOut.h"

namespace {

using platform::audio::FakeAudioBackend;

// Fills in the derived fields so that they agree with each other: by default a frame is 2 * 16 / 8
// = 4 bytes and a second is 44100 * 4 = 176400 bytes. The refusal cases pass odd values through
// the same arithmetic.
WAVEFORMATEX Format(WORD channels = 2, WORD bits = 16, DWORD rate = 44100) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

// Blocks in the order they came back. It is global because the callback is a plain function with
// no access to the fixture, and SetUp empties it for each test.
std::vector<WAVEHDR*> g_done;

// Records a block only if the instance value is the 77 that Open passed in. A device that lost
// that value would leave g_done empty and fail the order checks.
void Callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    if (message == MM_WOM_DONE && instance == 77) g_done.push_back(reinterpret_cast<WAVEHDR*>(param1));
}

class WaveOutTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous_ = platform::audio::SelectAudioBackend(&fake_);
        g_done.clear();
    }
    void TearDown() override {
        // The device is closed while the fake is still selected and alive. A test that closes it
        // itself sets device_ to null so that it is not closed twice.
        if (device_ != nullptr) waveOutClose(device_);
        platform::audio::SelectAudioBackend(previous_);
    }
    void Open(const WAVEFORMATEX& format = Format()) {
        ASSERT_EQ(
            waveOutOpen(&device_, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&Callback), 77, CALLBACK_FUNCTION),
            MMSYSERR_NOERROR);
    }
    // A prepared block of four 16-bit samples of one value.
    WAVEHDR* Block(int16_t value) {
        // Growing data_ moves the inner vectors but not their heap buffers, so lpData of earlier
        // blocks stays valid. The headers are held by pointer for the same reason: the device
        // keeps their addresses while they are queued.
        auto& data = data_.emplace_back(4, value);
        auto& block = blocks_.emplace_back(std::make_unique<WAVEHDR>());
        block->lpData = reinterpret_cast<LPSTR>(data.data());
        // Four samples of two bytes, which is two frames in the default stereo format.
        block->dwBufferLength = 8;
        // The header is prepared after its data pointer and length are set, and it needs an open
        // device, so Open comes before Block in each test.
        EXPECT_EQ(waveOutPrepareHeader(device_, block.get(), sizeof(WAVEHDR)), MMSYSERR_NOERROR);
        return block.get();
    }

    FakeAudioBackend fake_;
    platform::audio::AudioBackend* previous_ = nullptr;
    HWAVEOUT device_ = nullptr;
    std::vector<std::vector<int16_t>> data_;
    std::vector<std::unique_ptr<WAVEHDR>> blocks_;
};

TEST_F(WaveOutTest, BlocksPlayInWrittenOrderAndComeBackDoneThroughTheCallback) {
    Open();
    WAVEHDR* a = Block(100);
    WAVEHDR* b = Block(200);
    ASSERT_EQ(waveOutWrite(device_, a, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device_, b, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(device_, a, sizeof(WAVEHDR)), MMSYSERR_INVALPARAM);  // already queued
    EXPECT_EQ(waveOutUnprepareHeader(device_, a, sizeof(WAVEHDR)), WAVERR_STILLPLAYING);
    // The mask leaves out other flags, such as the prepared one, which is set at this point too.
    EXPECT_EQ(a->dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_INQUEUE);
    EXPECT_EQ(fake_.Queued(), 2u);

    ASSERT_TRUE(fake_.CompleteOne());
    EXPECT_EQ(g_done, std::vector<WAVEHDR*>{a});
    EXPECT_EQ(a->dwFlags & (WHDR_DONE | WHDR_INQUEUE), WHDR_DONE);
    // The same call that was refused while the block was queued succeeds now that it is done.
    EXPECT_EQ(waveOutUnprepareHeader(device_, a, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    // Reset hands the rest back, in order.
    ASSERT_EQ(waveOutReset(device_), MMSYSERR_NOERROR);
    EXPECT_EQ(g_done, (std::vector<WAVEHDR*>{a, b}));
    // Reset has emptied the queue. The second block was handed back without being played, so only
    // the first one shows up in Played.
    EXPECT_FALSE(fake_.CompleteOne());
    ASSERT_EQ(fake_.Played().size(), 1u);
    int16_t first;
    std::memcpy(&first, fake_.Played()[0].data(), 2);
    EXPECT_EQ(first, 100);
}

TEST_F(WaveOutTest, CloseHandsQueuedBlocksBackAndTheHandleIsGone) {
    Open();
    WAVEHDR* a = Block(1);
    ASSERT_EQ(waveOutWrite(device_, a, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutClose(device_), MMSYSERR_NOERROR);
    // Closing reports the queued block through the callback just as completion does, so the owner
    // of the memory gets it back.
    EXPECT_EQ(g_done, std::vector<WAVEHDR*>{a});
    EXPECT_FALSE(fake_.IsOpen());
    EXPECT_EQ(waveOutWrite(device_, a, sizeof(WAVEHDR)), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutClose(device_), MMSYSERR_INVALHANDLE);
    // The handle is already closed; this keeps TearDown from closing it again.
    device_ = nullptr;
}

TEST_F(WaveOutTest, VolumeIsAGainOnEachChannel) {
    Open();
    ASSERT_EQ(waveOutSetVolume(device_, 0x8000FFFF), MMSYSERR_NOERROR);  // left full, right about half
    DWORD volume = 0;
    ASSERT_EQ(waveOutGetVolume(device_, &volume), MMSYSERR_NOERROR);
    EXPECT_EQ(volume, 0x8000FFFFu);
    WAVEHDR* a = Block(-20000);
    ASSERT_EQ(waveOutWrite(device_, a, sizeof(WAVEHDR)), MMSYSERR_NOERROR);
    ASSERT_TRUE(fake_.CompleteOne());
    std::vector<int16_t> played(4);
    std::memcpy(played.data(), fake_.Played()[0].data(), 8);
    // The samples alternate left and right. The left ones come through unchanged at full volume;
    // the right ones are -20000 * 0x8000 / 0xFFFF, about -10000.
    EXPECT_EQ(played, (std::vector<int16_t>{-20000, -10000, -20000, -10000}));
}

TEST_F(WaveOutTest, RefusedFormatsOpensAndWrites) {
    struct Case {
        WAVEFORMATEX format;
        MMRESULT expected;
    };
    WAVEFORMATEX notPcm = Format();
    notPcm.wFormatTag = 3;
    // PCM with one or two channels and 8 or 16 bits is accepted. Each refused case departs in one
    // respect: the format tag, six channels, 24 bits or a rate of zero.
    const Case cases[] = {{Format(), MMSYSERR_NOERROR},      {Format(1, 8, 22050), MMSYSERR_NOERROR},
                          {notPcm, WAVERR_BADFORMAT},        {Format(6), WAVERR_BADFORMAT},
                          {Format(2, 24), WAVERR_BADFORMAT}, {Format(2, 16, 0), WAVERR_BADFORMAT}};
    // A query only asks about the format, so it needs no place to store a handle.
    for (const Case& c : cases)
        EXPECT_EQ(waveOutOpen(nullptr, WAVE_MAPPER, &c.format, 0, 0, WAVE_FORMAT_QUERY), c.expected)
            << c.format.nChannels << " " << c.format.wBitsPerSample;
    EXPECT_EQ(fake_.Opens(), 0);  // queries open nothing

    fake_.RefuseOpens(true);
    HWAVEOUT device = nullptr;
    const WAVEFORMATEX format = Format();
    // The format is one accepted above, so this failure comes from the backend, and the handle
    // must stay null.
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &format, 0, 0, CALLBACK_NULL), MMSYSERR_NODRIVER);
    EXPECT_EQ(device, nullptr);
    fake_.RefuseOpens(false);

    Open();
    fake_.RefuseWrites(true);
    WAVEHDR* a = Block(1);
    EXPECT_EQ(waveOutWrite(device_, a, sizeof(WAVEHDR)), MMSYSERR_ERROR);
    WAVEHDR unprepared{};
    // Writes are allowed again first, so the next error can only come from the header that was not
    // prepared.
    fake_.RefuseWrites(false);
    EXPECT_EQ(waveOutWrite(device_, &unprepared, sizeof(WAVEHDR)), WAVERR_UNPREPARED);
    // Neither failed write may leave its block in the queue.
    EXPECT_EQ(fake_.Queued(), 0u);
}

}  // namespace
