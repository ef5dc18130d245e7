#pragma once
// Wave output of WinMM: one output device per open handle, fed with blocks of
// PCM data that it plays in the order they were written and hands back one
// by one through the caller's callback (MM_WOM_DONE), on the device's own
// thread.
//
// What actually plays the blocks is a backend (AudioBackend.h): SDL2 audio,
// or a fake that keeps the blocks until a test completes them.  The device
// volume is a gain applied to the samples as they are played.
#include <atomic>
#include <cstdint>

#include "Platform/win32/WinTypes.h"

typedef UINT MMRESULT;
typedef uintptr_t DWORD_PTR;

constexpr MMRESULT MMSYSERR_NOERROR = 0;
constexpr MMRESULT MMSYSERR_ERROR = 1;
constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
constexpr MMRESULT MMSYSERR_NODRIVER = 6;
constexpr MMRESULT MMSYSERR_NOMEM = 7;
constexpr MMRESULT MMSYSERR_INVALFLAG = 10;
constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
constexpr MMRESULT WAVERR_BADFORMAT = 32;
constexpr MMRESULT WAVERR_STILLPLAYING = 33;
constexpr MMRESULT WAVERR_UNPREPARED = 34;

constexpr UINT WAVE_MAPPER = static_cast<UINT>(-1);
constexpr DWORD WAVE_FORMAT_QUERY = 0x0001;
constexpr DWORD CALLBACK_NULL = 0x00000000;
constexpr DWORD CALLBACK_FUNCTION = 0x00030000;

constexpr UINT MM_WOM_OPEN = 0x3BB;
constexpr UINT MM_WOM_CLOSE = 0x3BC;
constexpr UINT MM_WOM_DONE = 0x3BD;

constexpr WORD WAVE_FORMAT_PCM = 1;

constexpr DWORD WHDR_DONE = 0x00000001;
constexpr DWORD WHDR_PREPARED = 0x00000002;
constexpr DWORD WHDR_INQUEUE = 0x00000010;

// The format of a wave, as a "fmt " chunk of a wave file holds it.  In memory
// only: readers of files fill it field by field.
struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

namespace platform::audio {

// A word that the device's thread and the writer's threads both use without
// a common lock: loads acquire and stores release, so the block data written
// before a flag changes is seen by the thread that sees the flag.  Copying
// copies the value (records holding such words are copied whole).
template <typename T>
class SharedWord {
public:
    SharedWord(T value = T{}) : value_(value) {}
    SharedWord(const SharedWord& other) : value_(other.load()) {}
    SharedWord& operator=(const SharedWord& other) {
        store(other.load());
        return *this;
    }
    SharedWord& operator=(T value) {
        store(value);
        return *this;
    }
    operator T() const { return load(); }
    T load() const { return value_.load(std::memory_order_acquire); }
    void store(T value) { value_.store(value, std::memory_order_release); }
    T operator++() { return value_.fetch_add(1, std::memory_order_acq_rel) + 1; }
    T operator--() { return value_.fetch_sub(1, std::memory_order_acq_rel) - 1; }
    SharedWord& operator|=(T bits) {
        value_.fetch_or(bits, std::memory_order_acq_rel);
        return *this;
    }
    SharedWord& operator&=(T bits) {
        value_.fetch_and(bits, std::memory_order_acq_rel);
        return *this;
    }

private:
    std::atomic<T> value_;
};

}  // namespace platform::audio

// A block of wave data handed to the device.  In memory only (the pointers
// are the process's own).  The device sets WHDR_DONE in dwFlags when it has
// played the block (and when a reset hands it back).
struct WAVEHDR {
    LPSTR lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    platform::audio::SharedWord<DWORD_PTR> dwUser;
    platform::audio::SharedWord<DWORD> dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;
    DWORD_PTR reserved;
};
typedef WAVEHDR* LPWAVEHDR;

struct HWAVEOUT__;
typedef HWAVEOUT__* HWAVEOUT;

// The device's callback: MM_WOM_OPEN and MM_WOM_CLOSE on the thread that
// opens and closes, MM_WOM_DONE (param1 = the block) on the device's thread,
// or on the caller's thread for blocks handed back by waveOutReset and
// waveOutClose.  It must not call the waveOut functions.
typedef void (*WAVEOUTPROC)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

// Opens the output (only WAVE_MAPPER or device 0 exist) for 16-bit or 8-bit
// PCM.  With WAVE_FORMAT_QUERY it only answers whether the backend plays the
// format (device may be null then).  The callback, given with
// CALLBACK_FUNCTION, is a WAVEOUTPROC.  MMSYSERR_NODRIVER when the backend
// cannot open its output, WAVERR_BADFORMAT for a format it cannot play.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
// Hands every block still queued back (done) and closes the device; the
// backend has stopped calling back when it returns.
MMRESULT waveOutClose(HWAVEOUT device);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* block, UINT size);
// WAVERR_STILLPLAYING for a block that is queued.
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* block, UINT size);
// Queues a prepared block (WAVERR_UNPREPARED otherwise); a block already
// queued is refused (MMSYSERR_INVALPARAM).
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* block, UINT size);
// Stops the output and hands every queued block back as done, in order.
MMRESULT waveOutReset(HWAVEOUT device);
// The output plays whenever blocks are queued; restarting answers success.
MMRESULT waveOutRestart(HWAVEOUT device);
// Volume: left channel in the low word, right in the high word, 0xFFFF full.
MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume);
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume);

namespace platform::audio {

// Holds an open device's lock so that the caller may change the data of
// blocks it has queued: meanwhile the device's thread reads no block (its
// next pull waits) and no block completes.  The holder calls no waveOut
// function until it unlocks.  A null or closed device is ignored.
void LockQueuedData(HWAVEOUT device);
void UnlockQueuedData(HWAVEOUT device);

}  // namespace platform::audio
