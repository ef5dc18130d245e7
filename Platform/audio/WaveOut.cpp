/*
 * Keeps a linked queue of the caller's own blocks for each open device. waveOutWrite appends at
 * the tail, and the backend's output takes from the head through PlayNext, which copies the
 * samples, marks the block done and calls the callback. The set of open handles has a lock of its
 * own, which is released before a device's lock is taken. A block must be prepared before it is
 * written, and its memory must stay valid until it is handed back.
 */
#include "Platform/audio/WaveOut.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <set>

#include "Platform/audio/AudioBackend.h"

// An open device: the queue of written blocks (linked through their lpNext)
// under the device's lock, the callback and the gain.  The backend's output
// pulls blocks through PlayNext.
struct HWAVEOUT__ : platform::audio::BlockSource {
    WAVEFORMATEX format{};
    WAVEOUTPROC callback = nullptr;
    DWORD_PTR instance = 0;
    mutable std::mutex mutex;
    WAVEHDR* head = nullptr;
    WAVEHDR* tail = nullptr;
    std::size_t count = 0;
    // Atomic, so that waveOutSetVolume can change it without waiting for the device's lock.
    std::atomic<DWORD> volume{0xFFFFFFFF};
    // The output may pull from this device for as long as it exists, so it must be destroyed
    // before the device is deleted.
    std::unique_ptr<platform::audio::AudioOutput> output;

    void Notify(UINT message, DWORD_PTR param1) {
        if (callback != nullptr) callback(this, message, instance, param1, 0);
    }

    // Takes the oldest block off the queue (lock held); null when none.
    WAVEHDR* Pop() {
        WAVEHDR* block = head;
        if (block == nullptr) return nullptr;
        head = block->lpNext;
        // Without this, the next write would link its block behind one that has already been
        // handed back.
        if (head == nullptr) tail = nullptr;
        block->lpNext = nullptr;
        --count;
        return block;
    }

    // Marks a block taken off the queue done and reports it (lock held, so
    // blocks are reported in their order).
    void Done(WAVEHDR* block) {
        // The flags change before the callback runs, so the callback sees the block as done. It
        // runs with the device's lock held, and that lock is not recursive: a waveOutWrite from
        // inside it would deadlock.
        block->dwFlags &= ~WHDR_INQUEUE;
        block->dwFlags |= WHDR_DONE;
        Notify(MM_WOM_DONE, reinterpret_cast<DWORD_PTR>(block));
    }

    // Scales each sample by its channel's gain over 0xFFFF. Mono uses the left gain; in stereo the
    // odd samples use the right. With a gain of 0x8000 a 16-bit sample of 1000 becomes 1000 *
    // 32768 / 65535 = 500.
    void CopyWithGain(BYTE* out, const BYTE* in, std::size_t bytes) const {
        const DWORD gain = volume.load(std::memory_order_relaxed);
        const DWORD left = gain & 0xFFFF;
        const DWORD right = gain >> 16;
        if (left == 0xFFFF && right == 0xFFFF) {
            std::memcpy(out, in, bytes);
            return;
        }
        if (format.wBitsPerSample == 16) {
            const std::size_t samples = bytes / 2;
            for (std::size_t i = 0; i < samples; ++i) {
                const DWORD g = (format.nChannels == 2 && (i & 1) != 0) ? right : left;
                // Joined from bytes, low byte first, so `in` needs no alignment; the cast to
                // int16_t restores the sign (0x18, 0xFC gives -1000).
                const int s = static_cast<int16_t>(static_cast<uint16_t>(in[2 * i] | in[2 * i + 1] << 8));
                // The gain is unsigned, so without the signed 64-bit casts a negative sample would
                // turn into a large positive one.
                const int scaled = static_cast<int>((static_cast<int64_t>(s) * static_cast<int64_t>(g)) / 0xFFFF);
                out[2 * i] = static_cast<BYTE>(scaled);
                out[2 * i + 1] = static_cast<BYTE>(scaled >> 8);
            }
            // An odd last byte is not a whole sample and is copied unscaled.
            if ((bytes & 1) != 0) out[bytes - 1] = in[bytes - 1];
        } else {
            for (std::size_t i = 0; i < bytes; ++i) {
                const DWORD g = (format.nChannels == 2 && (i & 1) != 0) ? right : left;
                // 8-bit samples are unsigned around 128, so the gain scales the distance from
                // there: at 0x8000 a byte of 228 gives 128 + 50 = 178.
                const int s = static_cast<int>(in[i]) - 128;
                out[i] = static_cast<BYTE>(128 + static_cast<int>((static_cast<int64_t>(s) * g) / 0xFFFF));
            }
        }
    }

    // The lock is held through the copy and the callback, which is what lets LockQueuedData keep a
    // block's data from being read while it changes.
    bool PlayNext(BYTE* out, std::size_t bytes) override {
        std::lock_guard<std::mutex> lock(mutex);
        WAVEHDR* block = Pop();
        const BYTE silence = format.wBitsPerSample == 8 ? 0x80 : 0;
        if (block == nullptr) {
            std::memset(out, silence, bytes);
            return false;
        }
        // One pull uses up one block whatever its length: for 8192 bytes, a block of 5000 is
        // followed by 3192 bytes of silence, and a longer block ends at 8192. A block without data
        // plays as silence and is still reported.
        const std::size_t n = block->lpData != nullptr ? std::min<std::size_t>(bytes, block->dwBufferLength) : 0;
        if (n > 0) CopyWithGain(out, reinterpret_cast<const BYTE*>(block->lpData), n);
        if (n < bytes) std::memset(out + n, silence, bytes - n);
        Done(block);
        return true;
    }

    std::size_t QueuedBlocks() const override {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }

    // Copies under the lock, so the result stays valid after the block has been played and reused.
    std::vector<BYTE> QueuedBlock(std::size_t index) const override {
        std::lock_guard<std::mutex> lock(mutex);
        const WAVEHDR* block = head;
        for (std::size_t i = 0; block != nullptr && i < index; ++i) block = block->lpNext;
        if (block == nullptr || block->lpData == nullptr) return {};
        const BYTE* data = reinterpret_cast<const BYTE*>(block->lpData);
        return std::vector<BYTE>(data, data + block->dwBufferLength);
    }

    // Empties the queue under a single hold of the lock, so no pull or write can come between two
    // blocks being handed back.
    void ResetQueue() {
        std::lock_guard<std::mutex> lock(mutex);
        while (WAVEHDR* block = Pop()) Done(block);
    }
};

namespace {

// The open devices: calls with any other handle are refused.
struct Devices {
    std::mutex mutex;
    std::set<HWAVEOUT> open;
};

Devices& TheDevices() {
    static auto* devices = new Devices;
    return *devices;
}

// Compares the handle's value without reading through it, so null and closed handles can be
// passed. The lock is gone on return: callers must not close a device while another thread is in a
// call on it.
bool IsOpen(HWAVEOUT device) {
    Devices& devices = TheDevices();
    std::lock_guard<std::mutex> lock(devices.mutex);
    return devices.open.count(device) != 0;
}

}  // namespace

MMRESULT waveOutOpen(HWAVEOUT* device, UINT deviceId, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    const bool query = (flags & WAVE_FORMAT_QUERY) != 0;
    if (deviceId != WAVE_MAPPER && deviceId != 0) return MMSYSERR_BADDEVICEID;
    if (format == nullptr || (!query && device == nullptr)) return MMSYSERR_INVALPARAM;
    const DWORD kind = flags & 0x00070000;
    if (kind != CALLBACK_NULL && kind != CALLBACK_FUNCTION) return MMSYSERR_INVALFLAG;
    // From here on a failed open leaves the caller's handle null; the argument errors above leave
    // it untouched.
    if (device != nullptr && !query) *device = nullptr;
    platform::audio::AudioBackend& backend = platform::audio::CurrentAudioBackend();
    if (!platform::audio::IsPlayableFormat(*format) || !backend.Plays(*format)) return WAVERR_BADFORMAT;
    if (query) return MMSYSERR_NOERROR;

    auto* opened = new (std::nothrow) HWAVEOUT__;
    if (opened == nullptr) return MMSYSERR_NOMEM;
    // These are set before the backend opens its output, because pulls may start on another thread
    // before Open returns.
    opened->format = *format;
    opened->callback = kind == CALLBACK_FUNCTION ? reinterpret_cast<WAVEOUTPROC>(callback) : nullptr;
    opened->instance = instance;
    opened->output = backend.Open(*format, *opened);
    if (!opened->output) {
        delete opened;
        return MMSYSERR_NODRIVER;
    }
    {
        Devices& devices = TheDevices();
        std::lock_guard<std::mutex> lock(devices.mutex);
        devices.open.insert(opened);
    }
    *device = opened;
    // Sent after the handle is stored and registered, so the caller's variable is already valid
    // inside the callback.
    opened->Notify(MM_WOM_OPEN, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    {
        Devices& devices = TheDevices();
        std::lock_guard<std::mutex> lock(devices.mutex);
        // Removing the handle first makes later calls, a second close included, fail with
        // MMSYSERR_INVALHANDLE.
        if (devices.open.erase(device) == 0) return MMSYSERR_INVALHANDLE;
    }
    // Handing the blocks back first keeps them from being played out during the close. The output
    // is then destroyed without the device's lock, since a pull in progress needs that lock to
    // finish.
    device->ResetQueue();
    device->output.reset();  // waits for a pull in progress
    // Catches a block queued after the first reset by a write that had already passed its handle
    // check.
    device->ResetQueue();
    device->Notify(MM_WOM_CLOSE, 0);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* block, UINT size) {
    if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
    if (block == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    block->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* block, UINT size) {
    if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
    if (block == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    // The device still links and reads a queued block, so its owner may not take it back yet.
    if ((block->dwFlags & WHDR_INQUEUE) != 0) return WAVERR_STILLPLAYING;
    block->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* block, UINT size) {
    if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
    if (block == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    if ((block->dwFlags & WHDR_PREPARED) == 0) return WAVERR_UNPREPARED;
    if ((block->dwFlags & WHDR_INQUEUE) != 0) return MMSYSERR_INVALPARAM;
    // Asked before the device's lock is taken: a fake output takes its own
    // lock, which it holds while it pulls.
    if (!device->output->Accept(*block)) return MMSYSERR_ERROR;
    std::lock_guard<std::mutex> lock(device->mutex);
    // Tested again under the lock, since two threads writing the same block could both pass the
    // first test; linking it twice would break the list.
    if ((block->dwFlags & WHDR_INQUEUE) != 0) return MMSYSERR_INVALPARAM;
    block->dwFlags &= ~WHDR_DONE;
    block->dwFlags |= WHDR_INQUEUE;
    block->lpNext = nullptr;
    if (device->tail != nullptr)
        device->tail->lpNext = block;
    else
        device->head = block;
    device->tail = block;
    ++device->count;
    return MMSYSERR_NOERROR;
}

// The output keeps running and gets silence until the next write.
MMRESULT waveOutReset(HWAVEOUT device) {
    if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
    device->ResetQueue();
    return MMSYSERR_NOERROR;
}

MMRESULT waveOutRestart(HWAVEOUT device) { return IsOpen(device) ? MMSYSERR_NOERROR : MMSYSERR_INVALHANDLE; }

MMRESULT waveOutGetVolume(HWAVEOUT device, DWORD* volume) {
    if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    *volume = device->volume.load();
    return MMSYSERR_NOERROR;
}

// Heard from the next block pulled, because the gain is read once per block.
MMRESULT waveOutSetVolume(HWAVEOUT device, DWORD volume) {
    if (!IsOpen(device)) return MMSYSERR_INVALHANDLE;
    device->volume.store(volume);
    return MMSYSERR_NOERROR;
}

namespace platform::audio {

// Returns with the mutex held. The same thread must unlock it, and the device must stay open until
// then, because UnlockQueuedData does nothing for a closed handle.
void LockQueuedData(HWAVEOUT device) {
    if (IsOpen(device)) device->mutex.lock();
}

void UnlockQueuedData(HWAVEOUT device) {
    if (IsOpen(device)) device->mutex.unlock();
}

}  // namespace platform::audio
