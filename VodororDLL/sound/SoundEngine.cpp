/*
 * Mixes the playing waves into a ring of blocks and keeps the wave output device fed with them.
 * PlayWave takes the output format from a file, builds the ring and starts the sound thread;
 * ExitSound undoes this. The device's callback moves m_lpBlockCurrent and raises m_bBlockFinished;
 * the thread then runs ReadBlocks, which mixes free blocks through AddAdditionalSounds and
 * Transfer and sends them. A wave mixed to its end gets a due time, and the thread reports and
 * frees it once that has passed. LockSound guards the shared tables, while the mailbox has a mutex
 * of its own.
 */
#include "VodororDLL/sound/SoundEngine.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "Platform/fs/NativePath.h"
#include "Platform/fs/NativeFile.h"
#include "Platform/process/ThreadPriority.h"
#include "Platform/time/Time.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace soundlib {

// Bytes per second of the started format (its nAvgBytesPerSec), not bytes per sample.
std::atomic<DWORD> m_nBytesSample{44100};
// Milliseconds one ring block plays. Transfer multiplies it by the queued blocks to tell when a
// wave's last sample will have been heard.
std::atomic<LONG> m_nTime4Block{0};
HWAVEOUT m_hWaveOut = nullptr;
// The first kRingBlocks entries are the ring's blocks; the playing waves use the entries from
// kFirstWaveSlot on. RingExists looks at entry 0 alone.
LPWAVEHDREX m_lpWaveHdr[kTableSize] = {};
// Exclusive upper bound of the wave slots to walk; kFirstWaveSlot means that there are none.
// DispatchingLoop lowers it again when the highest waves have ended.
LONG m_MAXWAVES = kFirstWaveSlot;
// The next block to fill. It moves on along lpNextBlock as blocks are sent, while m_lpBlockCurrent
// follows behind as the callback reports blocks played.
LPWAVEHDREX m_lpBlockRead = nullptr;
std::atomic<LPWAVEHDREX> m_lpBlockCurrent{nullptr};
// A volume of 128 leaves samples unchanged and 0 is silence, because the mixing computes (volume *
// sample) >> 7.
std::atomic<BYTE> m_acVolGroups[256];
_tagWaveBlockInfo m_alpBlockOffsets[kTableSize] = {};
std::atomic<LONG> m_nCurrentlyPlaying{0};
std::atomic<LONG> m_nCurrentlyFromCD{0};
// A count despite its prefix: the waves that have a due time (dwNotifyDue) and wait for their end
// report. Whoever clears a due time must lower it too.
std::atomic<LONG> m_bHave2Notify{0};
std::atomic<LONG> m_nInPlay{0};
std::atomic<LONG> m_bBlockFinished{0};
// Set while AddSoundOnCurrentlyPlayingWaves puts a new wave into the queued blocks. ReadBlocks and
// the sound thread hold back their filling meanwhile.
std::atomic<LONG> m_bInAdding{0};
std::atomic<LONG> m_bAdding{0};
std::atomic<LONG> m_bInInterrupt{0};
// With 1 the sound thread no longer fills blocks; the thread that loads does it through
// DispatchSoundMessages.
std::atomic<LONG> m_bLoadStrategy{0};
std::atomic<LONG> m_bClosed{0};
std::atomic<LONG> m_bSoundInitialized{0};
LONG m_nUniqueID = 1;
DWORD m_dwOldVolume = 0;
std::atomic<LONG> m_nResetVar{0};
std::recursive_mutex m_hIOMutex;

namespace {

constexpr DWORD L = m_usBlockLen;

std::atomic<SoundClock> g_clock{&timeGetTime};
std::atomic<SoundMessageWatch> g_watch{nullptr};

// The output format (m_hFormat) while the output is started.
std::unique_ptr<WAVEFORMATEX> g_format;
// The data blocks of the ring's 22 blocks (kept locked: lpData points in).
HGLOBAL g_blockData[kRingBlocks] = {};
std::unique_ptr<BYTE[]> g_tmpMem;

// Records and data blocks the library holds: the playing copies it made.
// Messages that free or refill act only on these.
std::unordered_set<LPWAVEHDREX> g_heldRecords;
std::unordered_set<HGLOBAL> g_heldData;
// Records the loaders handed to callers and FreeMemoryWave has not freed.
std::unordered_set<LPWAVEHDREX> g_loadedRecords;

// The sound thread's mailbox (the hidden window of the Windows library).
struct Mail {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
struct Mailbox {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Mail> queue;
    bool open = false;  // m_hwndSnd: the thread's mailbox exists
};
Mailbox g_mailbox;
std::thread g_thread;
std::atomic<bool> g_threadRunning{false};
std::thread::id g_threadId;

// The fill step's re-entry flag and the direction of the next walk over the
// wave slots.
std::atomic<bool> g_filling{false};
bool g_walkUp = true;
std::atomic<bool> g_inPlayDifferent{false};

struct GroupsAtUnity {
    GroupsAtUnity() {
        for (auto& volume : m_acVolGroups) volume.store(128);
    }
} g_groupsAtUnity;

BYTE* BlockData(LPWAVEHDREX block) { return reinterpret_cast<BYTE*>(block->header.lpData); }
bool IsFree(const _WAVEHDREX* block) { return (block->header.dwFlags.load() & WHDR_DONE) != 0; }

// The device's callback.  A completed block takes no lock, allocates nothing
// and calls no library function (it comes on the device's thread).  The
// opening is told to the sound thread's mailbox: it comes on the thread that
// opens the device, which may post.
void sndOutCallback(HWAVEOUT device, UINT message, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
    if (message == MM_WOM_OPEN) {
        PostSoundMessage(MM_WOM_OPEN, reinterpret_cast<WPARAM>(device), static_cast<LPARAM>(param1));
        return;
    }
    // Blocks returned after m_bClosed is set are ignored, so the waveOutReset in ExitSound does
    // not ask for another fill during the shut-down.
    if (message != MM_WOM_DONE || m_bClosed.load() != 0 || param1 == 0) return;
    // While this is set ReadBlocks returns at once, so no fill starts between the changes to the
    // current block and its flags.
    m_bInInterrupt.store(1);
    --m_nInPlay;
    // The record starts with the device's header, so the block's address is
    // the record's.
    auto* block = reinterpret_cast<LPWAVEHDREX>(param1);
    LPWAVEHDREX next = block->lpNextBlock;
    m_lpBlockCurrent.store(next);
    block->bBlockDone = 1;
    block->header.dwUser = 1;
    ++block->nPlayCount;
    // The next block starts to play now. SendBlock had set its stamp to 0, so a stamp other than 0
    // on a sent block is the time it began.
    if (next != nullptr) next->dwBlockStamp = SoundNow();
    m_bInInterrupt.store(0);
    if (m_bClosed.load() == 0) {
        m_bBlockFinished.store(1);
        // Wakes a thread that sleeps between turns; a wake that comes while
        // it checks is caught by its short wait.
        g_mailbox.wake.notify_one();
    }
}

// A group number outside 0 to 255 has no entry in the table and plays at the unchanged volume 128.
int GroupVolumeOf(const _WAVEHDREX& wave) {
    return wave.nGroup >= 0 && wave.nGroup <= 255 ? m_acVolGroups[wave.nGroup].load() : 128;
}

// Places n bytes of wave samples at `offset` of the block: copied (the first
// wave of a block) or added with clamping (every later one), at volume v.
void Place(BYTE* block, DWORD offset, const BYTE* from, DWORD n, bool add, int v) {
    // Volume 0 writes nothing: the callers clear a block before its first wave goes in, so it
    // stays silent there, and later waves are still added correctly.
    if (v == 0 || n == 0) return;
    // Cuts the copy at the block's end, so the guard bytes behind the L sample bytes are not
    // overwritten.
    n = std::min(n, L - std::min(offset, L));
    BYTE* to = block + offset;
    const DWORD samples = n / 2;
    if (!add) {
        if (v == 128) {
            std::memcpy(to, from, n);
            return;
        }
        for (DWORD i = 0; i < samples; ++i) {
            int16_t s;
            std::memcpy(&s, from + 2 * i, 2);
            // Example: at volume 60 a sample of 1000 becomes 60000 >> 7 = 468.
            const auto out = static_cast<int16_t>((v * s) >> 7);
            std::memcpy(to + 2 * i, &out, 2);
        }
        return;
    }
    for (DWORD i = 0; i < samples; ++i) {
        int16_t s;
        std::memcpy(&s, from + 2 * i, 2);
        if (s == 0) continue;
        int16_t d;
        std::memcpy(&d, to + 2 * i, 2);
        const int sum = d + (v == 128 ? s : ((v * s) >> 7));
        // The sum is built in an int and then limited, since two loud waves can leave the 16-bit
        // range: 30000 + 10000 gives 32767 instead of wrapping to a negative value.
        const auto out = static_cast<int16_t>(std::clamp(sum, -32768, 32767));
        std::memcpy(to + 2 * i, &out, 2);
    }
}

// Transfers the wave's next bytes into the block (CopyBlock, ClipBlock).
void Transfer(LPWAVEHDREX wave, BYTE* block, BYTE* data, bool add) {
    // A looping wave of length 0 would never fill the block in the loop below, which would then
    // run forever.
    if (wave->dwTotalLength == 0) return;
    const int v = GroupVolumeOf(*wave);
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(GlobalSize(wave->hData), 0xFFFFFFFFu));
    // Bytes of the data from `position` on that the data block holds.
    auto within = [size](DWORD position, DWORD n) { return position >= size ? 0 : std::min(n, size - position); };
    DWORD n = 0;
    // A wave held whole in memory: dwMixed is both the progress and the position in the data, so
    // there is no buffer to refill.
    if (wave->nFile == nullptr) {
        n = std::min(L, wave->dwTotalLength - std::min(wave->dwMixed, wave->dwTotalLength));
        Place(block, 0, data + std::min(wave->dwMixed, size), within(wave->dwMixed, n), add, v);
        wave->dwMixed += n;
        wave->dwBufferPos = 0;
    } else if (wave->dwMixed < wave->dwTotalLength) {
        // A streamed wave: its data block holds one stretch of the file and dwBufferPos tells how
        // much of that is used. Take the rest of it first, then refill and complete the block from
        // the buffer's start. Example: with dwBufferPos at L/4, the last 3L/4 bytes go in, the
        // buffer is refilled, L/4 bytes follow, and dwBufferPos is L/4 again.
        const DWORD a = L - std::min(wave->dwBufferPos, L);
        n = std::min(a, wave->dwTotalLength - wave->dwMixed);
        Place(block, 0, data + std::min(wave->dwBufferPos, size), within(wave->dwBufferPos, n), add, v);
        wave->dwMixed += n;
        wave->dwBufferPos += n;
        if (wave->dwMixed < wave->dwTotalLength) {
            GetNextAdditionalBlock(wave);
            wave->dwBufferPos = 0;
            if (a < L) {
                const DWORD m = std::min(L - a, wave->dwTotalLength - wave->dwMixed);
                Place(block, n, data, within(0, m), add, v);
                wave->dwBufferPos = m;
                wave->dwMixed += m;
                n += m;
            }
        }
    }
    while (wave->dwMixed >= wave->dwTotalLength) {
        if (wave->bLooped == 0) {
            // The end is heard only after the blocks queued ahead and this one have played.
            // Example: with 5 blocks queued and 100 ms per block the wave is due 600 ms from now.
            DWORD due = SoundNow() + static_cast<DWORD>((QueuedBlocks() + 1) * m_nTime4Block.load());
            if (due == 0) due = 1;  // 0 means "still mixing"
            // Counted once per end: mixing a finished wave into further
            // blocks (or again after a re-mix) only moves its due time.
            if (wave->dwNotifyDue == 0) ++m_bHave2Notify;
            wave->dwNotifyDue = due;
            return;
        }
        // A looping file wave goes back to the first byte of its samples and loads that stretch
        // before more is mixed.
        if (wave->nFile != nullptr) {
            wave->dwBytesRead = 0;
            wave->dwFilePos = wave->dwDataStart;
            GetNextAdditionalBlock(wave);
        }
        // Repeats the wave until the block is full. Example: a wave of 0.4 L goes in twice whole
        // and then with its first 0.2 L, and dwMixed ends at 0.2 L for the next block to go on
        // from.
        const DWORD m = std::min(L - n, wave->dwTotalLength);
        wave->dwMixed = m;
        wave->dwBufferPos = m;
        Place(block, n, data, within(0, m), add, v);
        n += m;
        if (n >= L) {
            // A looping wave that fills the block exactly to its own end
            // starts from its beginning in the next block (left at its end,
            // it would count as ended and fall silent for good).
            if (wave->dwMixed >= wave->dwTotalLength) {
                wave->dwMixed = 0;
                wave->dwBufferPos = 0;
                if (wave->nFile != nullptr) {
                    wave->dwBytesRead = 0;
                    wave->dwFilePos = wave->dwDataStart;
                    GetNextAdditionalBlock(wave);
                }
            }
            return;
        }
    }
}

// Must be called before Transfer, because it records where the wave stood before this block was
// mixed. Reset winds the wave back to exactly these values.
void StorePositions(int slot, const _WAVEHDREX* block, const _WAVEHDREX* wave) {
    const LONG i = block->nBlockIndex;
    if (i < 0 || i >= kRingBlocks) return;
    _tagWaveBlockInfo& info = m_alpBlockOffsets[slot];
    // The marker tells whose positions these are, so a re-mix does not wind
    // a later wave in this slot back to an earlier wave's positions.
    info.marker[i] = wave->nWaveID;
    info.dwBufferPos[i] = static_cast<LONG>(wave->dwBufferPos);
    info.dwFilePos[i] = static_cast<LONG>(wave->dwFilePos);
    info.dwMixed[i] = static_cast<LONG>(wave->dwMixed);
    info.dwBytesRead[i] = static_cast<LONG>(wave->dwBytesRead);
}

// Forgets the positions recorded for a block whose data is cleared.
void ClearMarkers(const _WAVEHDREX* block) {
    const LONG i = block->nBlockIndex;
    if (i < 0 || i >= kRingBlocks) return;
    for (auto& info : m_alpBlockOffsets) info.marker[i] = 0;
}

// Hands a block to the device (it was marked queued by the caller).
void SendBlock(LPWAVEHDREX block) {
    // The header may still be prepared from its last trip through the ring, so it is unprepared
    // before it is prepared again.
    waveOutUnprepareHeader(m_hWaveOut, &block->header, sizeof(WAVEHDR));
    waveOutPrepareHeader(m_hWaveOut, &block->header, sizeof(WAVEHDR));
    // Only blocks the device accepts are counted, since only those come back through the callback,
    // which counts them down.
    if (waveOutWrite(m_hWaveOut, &block->header, sizeof(WAVEHDR)) == MMSYSERR_NOERROR) ++m_nInPlay;
    // dwLengthMs holds the time of sending here, not a length. The stamp of 0 means that the block
    // has not started to play; the callback sets it when the block before completes.
    block->dwLengthMs = SoundNow();
    block->dwBlockStamp = 0;
}

// Fills the free blocks one wave after another (ReadSoundsOneAfterOther).
void ReadSoundsOneAfterOther() {
    // Collects the unbroken run of free blocks from the read position on. The count limit is
    // needed because the ring has no end: with all blocks free the walk would go round forever.
    LPWAVEHDREX run[kRingBlocks];
    int count = 0;
    LPWAVEHDREX block = m_lpBlockRead;
    while (count < kRingBlocks && IsFree(block)) {
        std::memset(BlockData(block), 0, L);
        ClearMarkers(block);
        run[count++] = block;
        block = block->lpNextBlock;
    }
    bool first = true;
    // The outer loop goes over the waves and the inner one over the blocks, so each wave reads all
    // its data for the run in one go, instead of the files taking turns at every block.
    for (int slot = m_MAXWAVES - 1; slot >= kFirstWaveSlot; --slot) {
        LPWAVEHDREX wave = m_lpWaveHdr[slot];
        if (wave == nullptr) continue;
        auto* data = wave->hData != nullptr ? static_cast<BYTE*>(GlobalLock(wave->hData)) : nullptr;
        // After the first wave the blocks are already with the device, so later waves are added
        // under the lock on the queued data.
        if (!first) platform::audio::LockQueuedData(m_hWaveOut);
        for (int i = 0; i < count; ++i) {
            // At least one whole 16-bit sample, two bytes, must be left to mix.
            if (wave->dwTotalLength > wave->dwMixed + 1 && data != nullptr) {
                StorePositions(slot, run[i], wave);
                Transfer(wave, BlockData(run[i]), data, !first);
            }
            // The first wave's pass sends every block of the run as soon as it is mixed, so sound
            // goes out while the other waves are still being read.
            if (first) {
                if (m_hWaveOut == nullptr) OpenDevice();
                run[i]->header.dwUser = 0;
                run[i]->bBlockDone = 0;
                SendBlock(run[i]);
            }
        }
        if (!first) platform::audio::UnlockQueuedData(m_hWaveOut);
        if (data != nullptr) GlobalUnlock(wave->hData);
        first = false;
    }
    if (first) {
        // No wave at all: the blocks go out silent.
        for (int i = 0; i < count; ++i) {
            run[i]->header.dwUser = 0;
            run[i]->bBlockDone = 0;
            SendBlock(run[i]);
        }
    }
    m_lpBlockRead = block;
}

// The device must be closed or have no blocks queued, since it still uses the headers and data of
// queued ones. It also copes with a half-built ring, where later entries are null.
void FreeRing() {
    for (int i = 0; i < kRingBlocks; ++i) {
        delete m_lpWaveHdr[i];
        m_lpWaveHdr[i] = nullptr;
        if (g_blockData[i] != nullptr) {
            GlobalUnlock(g_blockData[i]);
            GlobalFree(g_blockData[i]);
            g_blockData[i] = nullptr;
        }
    }
    m_lpBlockRead = nullptr;
    m_lpBlockCurrent.store(nullptr);
}

bool BuildRing() {
    for (int i = 0; i < kRingBlocks; ++i) {
        auto* block = new (std::nothrow) _WAVEHDREX{};
        HGLOBAL data = GlobalAlloc(GHND, L + kBlockGuardSize);
        if (block == nullptr || data == nullptr) {
            // This pair is not in the tables yet, so FreeRing would not find it; FreeRing then
            // releases the blocks built before it.
            delete block;
            GlobalFree(data);
            FreeRing();
            return false;
        }
        m_lpWaveHdr[i] = block;
        g_blockData[i] = data;
        block->header.lpData = static_cast<LPSTR>(GlobalLock(data));
        block->header.dwBufferLength = L;
        // A new block counts as free, because IsFree looks at the done flag alone.
        block->header.dwFlags = WHDR_DONE;
        block->header.dwLoops = 0;
        block->header.dwUser = 1;
        block->nBlockIndex = i;
        block->nPlayCount = 0;
        block->bBlockDone = 1;
        std::snprintf(block->szName, sizeof block->szName, "Main %d", i);
        // The text goes into the guard bytes behind the samples. dwBufferLength is L, so the
        // device does not play it.
        std::memcpy(block->header.lpData + L, "RVBLCK", 6);
    }
    // Closes the ring: the last block's successor is block 0. This takes a second pass because a
    // block's successor does not exist yet when the block is made.
    for (int i = 0; i < kRingBlocks; ++i) m_lpWaveHdr[i]->lpNextBlock = m_lpWaveHdr[(i + 1) % kRingBlocks];
    m_lpBlockRead = m_lpWaveHdr[0];
    m_lpBlockCurrent.store(nullptr);
    return true;
}

// Frees a record the library holds, with its data, at once.
void DeleteHeld(LPWAVEHDREX wave) {
    // The sets decide what is freed: data or a record that is no longer in them is left alone. The
    // record itself is read first, so it must still exist.
    if (wave == nullptr) return;
    if (wave->hData != nullptr && g_heldData.erase(wave->hData) != 0) GlobalFree(wave->hData);
    if (g_heldRecords.erase(wave) != 0) delete wave;
}

// The end-of-wave report (NotifyEndPlaying): 0 nothing done, 1 reported,
// 2 a looping wave.
int NotifyEndPlaying(LPWAVEHDREX wave, int slot) {
    // The signed difference keeps the comparison right when the millisecond clock wraps. Example:
    // now 0xFFFFFFF0 and due 0x10 differ by -32, so the wave is not yet due.
    if (wave->bSuspended != 0 || wave->dwNotifyDue == 0 || wave->dwMixed < wave->dwTotalLength ||
        static_cast<LONG>(SoundNow() - wave->dwNotifyDue) < 0)
        return 0;
    if (wave->bLooped != 0) return 2;
    // The counters are lowered before the device is looked at, so the last wave to end also closes
    // the device.
    --m_nCurrentlyPlaying;
    if (StreamsFromDataFile(*wave)) --m_nCurrentlyFromCD;
    --m_bHave2Notify;
    if (m_nCurrentlyPlaying.load() <= 0) CloseDevice();
    if (wave->hwndNotify != nullptr) PostMessageA(wave->hwndNotify, wave->nNotifyMsg, wave->wNotifyParam, 0);
    wave->dwMixed = 0;
    // The slot is emptied before the callback runs, so the callback finds the ended wave gone from
    // the table. The record is freed only afterwards, as its callback values are still read here.
    m_lpWaveHdr[slot] = nullptr;
    if (wave->lpfnNotify != nullptr) wave->lpfnNotify(wave->dwCallbackUser, wave->dwCallbackData);
    FreeHeldWave(wave);
    return 1;
}

// Serves one message of the mailbox (the window procedure).
void ServeMessage(const Mail& mail) {
    // The watch runs before the sound lock is taken, so it is called without that lock from here.
    if (SoundMessageWatch watch = g_watch.load()) watch(mail.message, mail.wParam, mail.lParam);
    LockSound lock;
    switch (mail.message) {
        case kMsgFill: ReadBlocks(); break;
        case kMsgFreeRecord: {
            auto* record = reinterpret_cast<LPWAVEHDREX>(mail.lParam);
            if (g_heldRecords.erase(record) != 0) delete record;
            break;
        }
        case kMsgFreeData: {
            auto data = reinterpret_cast<HGLOBAL>(mail.lParam);
            if (g_heldData.erase(data) != 0) GlobalFree(data);
            break;
        }
        case kMsgRefill: {
            auto* record = reinterpret_cast<LPWAVEHDREX>(mail.lParam);
            if (g_heldRecords.count(record) != 0) GetNextAdditionalBlock(record);
            break;
        }
        case kMsgStopWave: StopPlayingMemoryWave(static_cast<int>(mail.wParam), static_cast<int>(mail.lParam)); break;
        case MM_WOM_OPEN:  // the device opened: nothing to do
        default: break;
    }
}

bool TakeMail(Mail& mail) {
    // The message is copied out and the mailbox released before it is served. Serving may post
    // again, and this mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(g_mailbox.mutex);
    if (g_mailbox.queue.empty()) return false;
    mail = g_mailbox.queue.front();
    g_mailbox.queue.pop_front();
    return true;
}

bool Running() {
    if (m_bClosed.load() != 0) return false;
    std::lock_guard<std::mutex> lock(g_mailbox.mutex);
    return g_mailbox.open;
}

// Waits until a message or a wake comes, at most `ms` milliseconds (no
// limit for a negative value).
void WaitForWake(int ms) {
    std::unique_lock<std::mutex> lock(g_mailbox.mutex);
    // A completed block (the callback only notifies) ends the wait too,
    // unless the loading thread does the filling.
    auto ready = [] {
        return !g_mailbox.queue.empty() || !g_mailbox.open ||
               (m_bBlockFinished.load() != 0 && m_bLoadStrategy.load() != 1);
    };
    if (ms < 0)
        g_mailbox.wake.wait(lock, ready);
    else
        g_mailbox.wake.wait_for(lock, std::chrono::milliseconds(ms), ready);
}

void DispatchingLoop();

// The sound thread (DispatchingThread).  It runs below normal priority so
// that the page thread's drawing comes first; lowering its own priority
// needs no privileges.
void DispatchingThread() {
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_BELOW_NORMAL);
    DispatchingLoop();
    g_threadRunning.store(false);
}

void DispatchingLoop() {
    // Each turn serves at most one message, fills blocks if one has finished, and reports the
    // waves that are due. With nothing playing it closes the device and sleeps.
    while (Running()) {
        Mail mail;
        if (TakeMail(mail)) ServeMessage(mail);
        if (RingExists()) {
            if (m_bInAdding.load() == 0) {
                if (m_bBlockFinished.load() != 0 && m_bLoadStrategy.load() != 1) {
                    LockSound lock;
                    // Asked again under the lock, because ExitSound may have closed the output
                    // while this thread waited for it. The same holds for the checks below.
                    if (!Running()) return;
                    ReadBlocks();
                } else if (m_bHave2Notify.load() == 0) {
                    WaitForWake(50);
                }
            }
            if (m_bHave2Notify.load() != 0) {
                int reported = 0;
                LONG highest = kFirstWaveSlot - 1;
                for (int slot = kFirstWaveSlot;; ++slot) {
                    // The lock is taken anew for every slot, so other threads can get in between
                    // two end reports. m_MAXWAVES is read again each time because a report's
                    // callback or another thread may change it.
                    LockSound lock;
                    if (!Running()) return;
                    if (slot >= m_MAXWAVES) {
                        m_MAXWAVES = std::max<LONG>(kFirstWaveSlot, highest + 1);
                        break;
                    }
                    LPWAVEHDREX wave = m_lpWaveHdr[slot];
                    if (wave != nullptr && wave->bSuspended == 0 && NotifyEndPlaying(wave, slot) == 1) ++reported;
                    // The slot is looked at again after the report: an ended wave has left it, and
                    // a callback may have put a new one in.
                    if (m_lpWaveHdr[slot] != nullptr) highest = slot;
                }
                // Ends not yet due: look again soon rather than spin.
                if (reported == 0 && m_bBlockFinished.load() == 0) WaitForWake(5);
            }
        }
        if (m_nCurrentlyPlaying.load() <= 0) {
            {
                LockSound lock;
                if (!Running()) return;
                // The count was first read without the lock; a wave may have started since, and
                // closing the device would cut it off.
                if (m_nCurrentlyPlaying.load() <= 0) {
                    CloseDevice();
                    m_bHave2Notify.store(0);
                }
            }
            std::unique_lock<std::mutex> lock(g_mailbox.mutex);
            g_mailbox.wake.wait(lock, [] {
                return !g_mailbox.queue.empty() || !g_mailbox.open || m_bClosed.load() != 0 ||
                       m_nCurrentlyPlaying.load() > 0;
            });
        }
    }
}

// Ends and joins the sound thread, closes the device and frees what the
// library holds (the shut-down's second half, after m_bClosed is set).
void StopThreadAndFree() {
    {
        // The flag changes under the mailbox mutex, so the thread cannot test it, miss the wake
        // and then go to sleep.
        std::lock_guard<std::mutex> lock(g_mailbox.mutex);
        g_mailbox.open = false;
    }
    g_mailbox.wake.notify_all();
    if (g_thread.joinable()) {
        if (std::this_thread::get_id() == g_threadId) return;  // the thread's own call: it ends by itself
        // The sound lock must not be held by the caller: the thread takes it in its loop, and the
        // join would wait for a thread that waits for the lock.
        g_thread.join();
    }
    g_threadRunning.store(false);
    LockSound lock;
    // The order matters: the device lets go of its blocks before FreeRing deletes them.
    CloseDevice();
    g_format.reset();
    FreeRing();
    // The slots are only emptied; the playing copies are deleted through g_heldRecords below.
    // Records in g_loadedRecords belong to the callers and outlive the shut-down.
    for (int slot = kFirstWaveSlot; slot < kTableSize; ++slot) m_lpWaveHdr[slot] = nullptr;
    for (HGLOBAL data : g_heldData) GlobalFree(data);
    g_heldData.clear();
    for (LPWAVEHDREX record : g_heldRecords) delete record;
    g_heldRecords.clear();
    {
        std::lock_guard<std::mutex> mailLock(g_mailbox.mutex);
        g_mailbox.queue.clear();
    }
    g_tmpMem.reset();
    m_MAXWAVES = kFirstWaveSlot;
    m_nCurrentlyPlaying.store(0);
    m_nCurrentlyFromCD.store(0);
    m_bHave2Notify.store(0);
    m_nInPlay.store(0);
    m_bBlockFinished.store(0);
    m_bInAdding.store(0);
    m_bAdding.store(0);
}

}  // namespace

namespace {

// A process that ends with the output started (no ExitSound) shuts it down
// here, before the state above is destroyed: a running std::thread must not
// be destroyed.
struct ShutDownAtExit {
    // Static objects of one source file are destroyed in reverse order of definition, so this one
    // has to stay below the globals ExitSound uses.
    ~ShutDownAtExit() {
        if (g_thread.joinable()) ExitSound();
    }
} g_shutDownAtExit;

}  // namespace

DWORD SoundNow() { return g_clock.load()(); }
SoundClock SetSoundClock(SoundClock clock) { return g_clock.exchange(clock != nullptr ? clock : &timeGetTime); }
SoundMessageWatch WatchSoundMessages(SoundMessageWatch watch) { return g_watch.exchange(watch); }

// Returns FALSE when the sound thread has no mailbox or memory runs out; the caller still owns
// whatever the message was to free. Must not be called with the mailbox mutex held.
BOOL PostSoundMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    {
        std::lock_guard<std::mutex> lock(g_mailbox.mutex);
        if (!g_mailbox.open) return FALSE;
        try {
            g_mailbox.queue.push_back(Mail{message, wParam, lParam});
        } catch (const std::bad_alloc&) {
            return FALSE;
        }
    }
    g_mailbox.wake.notify_one();
    return TRUE;
}

bool SoundThreadRunning() { return g_threadRunning.load(); }

// Returns an empty record, or null when memory runs out. Registering it is what lets
// DeleteWaveRecord free it later.
LPWAVEHDREX NewWaveRecord() {
    auto* record = new (std::nothrow) _WAVEHDREX{};
    if (record == nullptr) return nullptr;
    LockSound lock;
    try {
        g_loadedRecords.insert(record);
    } catch (const std::bad_alloc&) {
        delete record;
        return nullptr;
    }
    return record;
}

bool IsLoadedWaveRecord(LPWAVEHDREX record) {
    LockSound lock;
    return record != nullptr && g_loadedRecords.count(record) != 0;
}

void DeleteWaveRecord(LPWAVEHDREX record) {
    LockSound lock;
    // The pointer is looked up before it is read, so null, a playing copy or a record already
    // freed is ignored.
    if (record == nullptr || g_loadedRecords.erase(record) == 0) return;
    if (record->hData != nullptr) GlobalFree(record->hData);
    delete record;
}

// One buffer for all, made on first use and kept until the output is shut down. Its contents last
// only until the next user, and null means there is no memory.
BYTE* SoundTmpMem() {
    if (!g_tmpMem) g_tmpMem.reset(new (std::nothrow) BYTE[kTmpMemSize]());
    return g_tmpMem.get();
}

void Widen8BitSamples(const BYTE* from, std::size_t count, BYTE* to) {
    // Backwards, so that `to` may be the buffer `from` lies at the start of.
    for (std::size_t i = count; i-- > 0;) {
        // The byte is read as signed, and the factor 255 keeps the result within 16 bits: 127
        // gives 32385 and -128 gives -32640. The target needs 2 * count bytes.
        const auto sample = static_cast<int16_t>(static_cast<signed char>(from[i]) * 255);
        std::memcpy(to + 2 * i, &sample, 2);
    }
}

// On success the file stands at the first sample byte, with format and dataSize filled in. The
// format chunk has to come before the data chunk; a data chunk met earlier is passed over like an
// unknown one. On failure the file may still be open and format partly filled.
bool OpenWaveFile(const char* path, platform::File& file, WAVEFORMATEX& format, DWORD& dataSize) {
    if (path == nullptr) return false;
    platform::FileOpenOptions options;
    if (file.Open(platform::NativePath(path), options) != 0) return false;
    std::uint64_t length = 0;
    if (file.Length(length) != 0) return false;
    auto read = [&file](void* to, std::size_t n) {
        std::size_t done = 0;
        return file.Read(to, n, done) == 0 && done == n;
    };
    BYTE riff[12];
    if (!read(riff, sizeof riff) || std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0)
        return false;
    // The chunks of the RIFF form, within the form's size and the file's.
    const std::uint64_t end = std::min<std::uint64_t>(length, 8 + std::uint64_t{LoadLe32(riff + 4)});
    std::uint64_t position = 12;
    bool haveFormat = false;
    while (position + 8 <= end) {
        std::int64_t at = 0;
        BYTE chunk[8];
        if (file.Seek(static_cast<std::int64_t>(position), 0, at) != 0 || !read(chunk, sizeof chunk)) return false;
        const DWORD size = LoadLe32(chunk + 4);
        const std::uint64_t body = position + 8;
        // The sum is 64-bit, so a huge chunk size cannot wrap and pass this test.
        if (body + size > end) return false;
        if (!haveFormat && std::memcmp(chunk, "fmt ", 4) == 0) {
            if (size < 16 || size > 1024) return false;
            BYTE bytes[1024];
            if (!read(bytes, size)) return false;
            format.wFormatTag = LoadLe16(bytes);
            format.nChannels = LoadLe16(bytes + 2);
            format.nSamplesPerSec = LoadLe32(bytes + 4);
            format.nAvgBytesPerSec = LoadLe32(bytes + 8);
            format.nBlockAlign = LoadLe16(bytes + 12);
            format.wBitsPerSample = LoadLe16(bytes + 14);
            // The extra-size field exists only in format chunks of 18 bytes or more.
            format.cbSize = size >= 18 ? LoadLe16(bytes + 16) : 0;
            if (format.wFormatTag != WAVE_FORMAT_PCM) return false;
            haveFormat = true;
        } else if (haveFormat && std::memcmp(chunk, "data", 4) == 0) {
            if (size == 0) return false;
            dataSize = size;
            return file.Seek(static_cast<std::int64_t>(body), 0, at) == 0;
        }
        // Chunks are padded to an even length. Example: a body at 20 with size 5 puts the next
        // chunk at 26.
        position = body + size + (size & 1);
    }
    return false;
}

bool RingExists() { return m_lpWaveHdr[0] != nullptr; }

int QueuedBlocks() {
    int queued = 0;
    for (int i = 0; i < kRingBlocks; ++i)
        if (m_lpWaveHdr[i] != nullptr && !IsFree(m_lpWaveHdr[i])) ++queued;
    return queued;
}

bool OpenDevice() {
    LockSound lock;
    if (m_hWaveOut != nullptr) return true;
    // The format is kept only while the output is started, so before PlayWave and after ExitSound
    // the device does not open.
    if (!g_format) return false;
    HWAVEOUT device = nullptr;
    if (waveOutOpen(&device, WAVE_MAPPER, g_format.get(), reinterpret_cast<DWORD_PTR>(&sndOutCallback), 0,
                    CALLBACK_FUNCTION) != MMSYSERR_NOERROR)
        return false;
    m_hWaveOut = device;
    return true;
}

void CloseDevice() {
    LockSound lock;
    if (m_hWaveOut == nullptr) return;
    // The reset hands back all queued blocks, which marks them free; waveOutClose fails while
    // blocks are still queued.
    waveOutReset(m_hWaveOut);
    waveOutClose(m_hWaveOut);
    m_hWaveOut = nullptr;
}

void FreeHeldWave(LPWAVEHDREX wave) {
    if (wave == nullptr) return;
    LockSound lock;
    // Away from the sound thread the freeing is left to that thread, data first and record second.
    // If the second message cannot be posted, DeleteHeld frees both here; the data message then
    // finds nothing in g_heldData and does no harm.
    if (g_threadRunning.load() && std::this_thread::get_id() != g_threadId) {
        bool posted = true;
        if (wave->hData != nullptr)
            posted = PostSoundMessage(kMsgFreeData, 0, reinterpret_cast<LPARAM>(wave->hData)) != FALSE;
        if (posted && PostSoundMessage(kMsgFreeRecord, 0, reinterpret_cast<LPARAM>(wave)) != FALSE) return;
    }
    DeleteHeld(wave);
}

bool HoldWave(LPWAVEHDREX wave) {
    LockSound lock;
    try {
        g_heldRecords.insert(wave);
        if (wave->hData != nullptr) g_heldData.insert(wave->hData);
    } catch (const std::bad_alloc&) {
        // A failed call leaves nothing registered, so the caller still owns the record and its
        // data.
        g_heldRecords.erase(wave);
        return false;
    }
    return true;
}

void FreeHeldWaveNow(LPWAVEHDREX wave) {
    LockSound lock;
    DeleteHeld(wave);
}

// Loads the next stretch of a streamed wave into its data block and moves the positions on; 0
// means nothing was loaded. A dwBufferLength equal to the total length marks a wave that is
// already in memory whole.
BOOL GetNextAdditionalBlock(LPWAVEHDREX wave) {
    if (wave == nullptr || wave->header.dwBufferLength == wave->dwTotalLength || wave->nFile == nullptr ||
        wave->dwBytesRead >= wave->dwTotalLength || wave->hData == nullptr)
        return 0;
    std::int64_t at = 0;
    // The file is positioned for every read, since Reset and the looping in Transfer set dwFilePos
    // back.
    if (wave->nFile->Seek(wave->dwFilePos, 0, at) != 0) return 0;
    auto* buffer = static_cast<BYTE*>(GlobalLock(wave->hData));
    if (buffer == nullptr) return 0;
    const DWORD size = static_cast<DWORD>(std::min<std::size_t>(GlobalSize(wave->hData), L));
    const DWORD bufferLength = std::min(wave->header.dwBufferLength, size);
    const DWORD r = wave->dwTotalLength - wave->dwBytesRead;
    DWORD k = 0;
    DWORD produced = 0;
    std::size_t done = 0;
    if (wave->b8Bit != 0) {
        // Every file byte becomes two bytes of samples, so half the even buffer length is read.
        // With less than two bytes left k is 0 and there is nothing to load.
        k = std::min(bufferLength & ~1u, r & ~1u) / 2;
        if (k == 0) {
            GlobalUnlock(wave->hData);
            return 0;
        }
        BYTE* tmp = SoundTmpMem();
        if (tmp == nullptr) {
            GlobalUnlock(wave->hData);
            return 0;
        }
        wave->nFile->Read(tmp, k, done);
        std::memset(tmp + done, 0, k - done);
        if (k < L / 2) std::memset(buffer, 0, bufferLength);
        Widen8BitSamples(tmp, k, buffer);
        // In a short block the last sample is set to silence.
        if (k < L / 2) std::memset(buffer + 2 * k - 2, 0, 2);
        produced = 2 * k;
    } else {
        k = std::min(bufferLength, r);
        wave->nFile->Read(buffer, k, done);
        std::memset(buffer + done, 0, k - done);  // a file cut short plays silence
        produced = k;
    }
    // The two positions use different units for 8-bit files: dwFilePos counts file bytes and
    // dwBytesRead counts 16-bit sample bytes. Reading 1000 bytes moves them by 1000 and 2000.
    wave->dwFilePos += k;
    wave->dwBytesRead += produced;
    GlobalUnlock(wave->hData);
    return 1;
}

// Mixes every playing wave into one block (AddAdditionalSounds); 1 when a
// wave contributed.
int AddAdditionalSounds(LPWAVEHDREX block) {
    // The block must be cleared by the caller, because the first wave is copied in and may not
    // reach the block's end.
    if (m_bInAdding.load() != 0) return 0;
    m_bAdding.store(1);
    if (m_bClosed.load() != 0) {
        m_bAdding.store(0);
        return 0;
    }
    const bool up = g_walkUp;
    g_walkUp = !g_walkUp;
    bool first = true;
    int any = 0;
    for (int k = kFirstWaveSlot; k < m_MAXWAVES; ++k) {
        // The walk turns round with every call. Example: with three slots the downward walk maps
        // the first k to m_MAXWAVES - 1, then one less each time.
        const int slot = up ? k : m_MAXWAVES - 1 - (k - kFirstWaveSlot);
        LPWAVEHDREX wave = m_lpWaveHdr[slot];
        if (wave == nullptr || wave->bSuspended != 0 || wave->dwMixed >= wave->dwTotalLength || wave->hData == nullptr)
            continue;
        auto* data = static_cast<BYTE*>(GlobalLock(wave->hData));
        if (data != nullptr && block->header.lpData != nullptr) {
            StorePositions(slot, block, wave);
            Transfer(wave, BlockData(block), data, !first);
            // Cleared only after a wave has really gone in, so skipped slots do not change which
            // wave is copied and which are added.
            first = false;
            any = 1;
        }
        if (data != nullptr) GlobalUnlock(wave->hData);
    }
    m_bAdding.store(0);
    return any;
}

void ReadBlocks() {
    // A first look without the lock, so a call with nothing to do does not wait; g_filling is
    // tested again under the lock. As the lock is recursive, that flag is what stops a fill within
    // a fill.
    if (g_filling.load() || m_bInAdding.load() != 0 || m_bInInterrupt.load() != 0 || m_nCurrentlyPlaying.load() <= 0)
        return;
    LockSound lock;
    if (g_filling.exchange(true)) return;
    if (!RingExists()) {
        g_filling.store(false);
        return;
    }
    // Cleared before the blocks are looked at: a completion after this
    // point sets it again, so none is missed and the thread does not spin.
    m_bBlockFinished.store(0);
    if (m_lpBlockRead == nullptr) m_lpBlockRead = m_lpWaveHdr[0];
    int free = 0;
    for (int i = 0; i < kRingBlocks; ++i)
        if (IsFree(m_lpWaveHdr[i])) ++free;
    const bool loading = m_bLoadStrategy.load() == 1;
    // The thread lets the queue run down to 7 blocks or fewer and then adds at most 8. Example: of
    // 22 blocks 15 are free, 8 are filled and 15 are queued. The loading strategy fills whatever
    // is free.
    if (free > 0 && (loading || kRingBlocks - free <= 7)) {
        const int quota = loading ? kRingBlocks : std::min(free, 8);
        if (m_nCurrentlyFromCD.load() >= 2) {
            // With two or more waves streaming from data files the filling waits for a longer run
            // of free blocks, so each file is read in larger pieces.
            if (free > 11) ReadSoundsOneAfterOther();
        } else {
            // The flag is looked at between blocks: a thread that wants to add a wave sets it
            // before it waits for the lock, and the fill makes way.
            for (int i = 0; i < quota && m_bInAdding.load() == 0; ++i) {
                LPWAVEHDREX block = m_lpBlockRead;
                if (!IsFree(block)) break;
                std::memset(BlockData(block), 0, L);
                ClearMarkers(block);
                AddAdditionalSounds(block);
                if (m_hWaveOut == nullptr) OpenDevice();
                block->header.dwUser = 0;
                block->bBlockDone = 0;
                // g_filling stays set here on purpose of the closed state; StartOutput clears it
                // for the next output.
                if (m_bClosed.load() != 0) return;  // no fill runs any more
                SendBlock(block);
                m_lpBlockRead = block->lpNextBlock;
            }
        }
    }
    g_filling.store(false);
}

// Mixes the queued blocks again from the playing one on, so they match the waves as they are now.
// Each wave is first wound back to where it stood before those blocks. With fewer than 3 blocks
// queued nothing is changed.
void Reset() {
    LockSound lock;
    LPWAVEHDREX current = m_lpBlockCurrent.load();
    if (!RingExists() || current == nullptr || IsFree(current) || m_nCurrentlyPlaying.load() <= 0) return;
    const int queued = QueuedBlocks();
    if (queued < 3) return;
    for (int slot = kFirstWaveSlot; slot < m_MAXWAVES; ++slot) {
        LPWAVEHDREX wave = m_lpWaveHdr[slot];
        if (wave == nullptr) continue;
        // The positions the wave had before its first block of the queue
        // (the playing block, or a later one for a wave that started
        // since); a wave mixed into none of them stays as it is.
        const _tagWaveBlockInfo& info = m_alpBlockOffsets[slot];
        LONG i = -1;
        LPWAVEHDREX block = current;
        for (int n = 0; n < queued; ++n, block = block->lpNextBlock) {
            if (info.marker[block->nBlockIndex] == wave->nWaveID) {
                i = block->nBlockIndex;
                break;
            }
        }
        if (i < 0) continue;
        const auto M = static_cast<DWORD>(info.dwMixed[i]);
        const auto F = static_cast<DWORD>(info.dwFilePos[i]);
        const auto B = static_cast<DWORD>(info.dwBufferPos[i]);
        const auto D = static_cast<DWORD>(info.dwBytesRead[i]);
        // Only a stream that is at least two blocks from its end takes this branch.
        if (wave->nFile != nullptr && wave->dwMixed > 0 && wave->dwTotalLength >= 2 * L &&
            wave->dwMixed <= wave->dwTotalLength - 2 * L) {
            // The stream buffer as it was: the block of the file that ends
            // at the recorded file position.
            const DWORD step = wave->b8Bit != 0 ? L / 2 : L;
            // The recorded positions lie behind the stretch then in the buffer, so one step back
            // reloads it: L sample bytes, which are L/2 file bytes for 8-bit data. The recorded
            // values are put back afterwards.
            if (F >= wave->dwDataStart + step && D >= L) {
                wave->dwBytesRead = D - L;
                wave->dwFilePos = F - step;
                GetNextAdditionalBlock(wave);
            }
            wave->dwBufferPos = B;
            wave->dwBytesRead = D;
            wave->dwFilePos = F;
        } else if (wave->nFile != nullptr && M == 0) {
            wave->dwBytesRead = 0;
            wave->dwFilePos = wave->dwDataStart;
            GetNextAdditionalBlock(wave);
            wave->dwBufferPos = 0;
        }
        wave->dwMixed = M;
        // The end is no longer mixed, so its due time and its count are taken back. Transfer sets
        // both again if the new mix reaches the end.
        if (wave->dwNotifyDue != 0 && M < wave->dwTotalLength) {
            wave->dwNotifyDue = 0;
            --m_bHave2Notify;
        }
    }
    LPWAVEHDREX block = current;
    for (int n = 0; n < queued; ++n) {
        platform::audio::LockQueuedData(m_hWaveOut);
        std::memset(BlockData(block), 0, L);
        ClearMarkers(block);
        // This also records the positions anew, so a later Reset can wind back again.
        AddAdditionalSounds(block);
        platform::audio::UnlockQueuedData(m_hWaveOut);
        block = block->lpNextBlock;
    }
}

void AddSoundOnCurrentlyPlayingWaves(int slot, LPWAVEHDREX wave) {
    // Set before the lock is taken, so that a running fill stops early and releases the lock.
    m_bInAdding.store(1);
    wave->dwMixed = 0;
    wave->dwBufferPos = 0;
    LockSound lock;
    auto* data = wave->hData != nullptr ? static_cast<BYTE*>(GlobalLock(wave->hData)) : nullptr;
    const bool wasOpen = m_hWaveOut != nullptr;
    if (!wasOpen && !OpenDevice()) {
        m_bInAdding.store(0);
        if (data != nullptr) GlobalUnlock(wave->hData);
        return;
    }
    LPWAVEHDREX current = m_lpBlockCurrent.load();
    if (wasOpen && current != nullptr && QueuedBlocks() >= 1) {
        platform::audio::LockQueuedData(m_hWaveOut);
        // Read again under the device's lock, as a block may have completed since the first look.
        current = m_lpBlockCurrent.load();
        // Starts two blocks after the playing one, leaving that and its successor as they are.
        // Example: while block 3 plays, mixing starts in block 5. It stops at the first free block
        // or when it has gone round the ring.
        for (LPWAVEHDREX block = current->lpNextBlock->lpNextBlock; block != current && !IsFree(block);
             block = block->lpNextBlock) {
            if (data == nullptr) break;
            if (block->header.lpData == nullptr) continue;
            StorePositions(slot, block, wave);
            Transfer(wave, BlockData(block), data, true);
        }
        platform::audio::UnlockQueuedData(m_hWaveOut);
    } else {
        waveOutReset(m_hWaveOut);
        waveOutRestart(m_hWaveOut);
    }
    if (data != nullptr) GlobalUnlock(wave->hData);
    m_bInAdding.store(0);
    // The thread fills the free blocks with the new wave at its next turn.
    m_bBlockFinished.store(1);
    // An idle thread sleeps without a time limit, so it needs this message to notice the wave.
    PostSoundMessage(kMsgWake, 0, 0);
}

}  // namespace soundlib

using namespace soundlib;

int InitSound(HINSTANCE) {
    if (m_bSoundInitialized.exchange(1) != 0) return 1;
    LockSound lock;
    for (auto& volume : m_acVolGroups) volume.store(128);
    return 1;
}

namespace {

// PlayWave's work under the mutex: 0 started, 1 first block refused, -1
// failed before the thread started, -2 failed after (the caller shuts the
// output down again).
int StartOutput(const char* path) {
    LockSound lock;
    platform::File file;
    WAVEFORMATEX format{};
    DWORD dataSize = 0;
    if (!OpenWaveFile(path, file, format, dataSize) || format.nAvgBytesPerSec == 0) return -1;
    file.Close();
    if (waveOutOpen(nullptr, WAVE_MAPPER, &format, 0, 0, WAVE_FORMAT_QUERY) != MMSYSERR_NOERROR) return -1;
    const DWORD perSecond = format.nAvgBytesPerSec;
    const DWORD blocksPerSecond = perSecond / L;
    // Below one block per second a block plays for L × 1000 / bytes per second.
    const auto time4Block = blocksPerSecond != 0 ? static_cast<LONG>(1000.0 / blocksPerSecond)
                                                 : static_cast<LONG>(std::uint64_t{L} * 1000 / perSecond);
    g_format.reset(new (std::nothrow) WAVEFORMATEX(format));
    // The conversion buffer is made here already, so a lack of memory shows up as a failed start.
    if (!g_format || SoundTmpMem() == nullptr) {
        g_format.reset();
        return -1;
    }
    m_nTime4Block.store(time4Block);
    m_nBytesSample.store(perSecond);
    FreeRing();
    for (auto& entry : m_lpWaveHdr) entry = nullptr;
    if (!BuildRing()) {
        g_format.reset();
        return -1;
    }
    // This flag and the open mailbox must be set before the thread starts, or its loop would end
    // at once.
    m_bClosed.store(0);
    g_filling.store(false);
    m_MAXWAVES = kFirstWaveSlot;
    m_nCurrentlyPlaying.store(0);
    m_nCurrentlyFromCD.store(0);
    m_bHave2Notify.store(0);
    m_bBlockFinished.store(0);
    {
        std::lock_guard<std::mutex> mailLock(g_mailbox.mutex);
        g_mailbox.open = true;
        g_mailbox.queue.clear();
    }
    try {
        g_thread = std::thread(DispatchingThread);
    } catch (const std::system_error&) {
        {
            std::lock_guard<std::mutex> mailLock(g_mailbox.mutex);
            g_mailbox.open = false;
        }
        FreeRing();
        g_format.reset();
        return -1;
    }
    g_threadId = g_thread.get_id();
    g_threadRunning.store(true);
    // The thread is running by now, so the caller has to shut it down.
    if (!OpenDevice()) return -2;
    for (int i = 0; i < kRingBlocks; ++i) {
        LPWAVEHDREX block = m_lpWaveHdr[i];
        block->header.dwUser = 1;
        block->header.dwFlags |= WHDR_DONE;
        block->dwBlockStamp = static_cast<DWORD>(i) * L;
    }
    m_lpBlockCurrent.store(m_lpWaveHdr[kRingBlocks - 1]);
    // Group 10 starts at 60 of 128, a little under half volume.
    m_acVolGroups[10].store(60);
    // One silent block starts the device.
    LPWAVEHDREX first = m_lpWaveHdr[0];
    std::memset(BlockData(first), 0, L);
    waveOutPrepareHeader(m_hWaveOut, &first->header, sizeof(WAVEHDR));
    if (waveOutWrite(m_hWaveOut, &first->header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return 1;
    ++m_nInPlay;
    return 0;
}

}  // namespace

int PlayWave(const char* path) {
    // A started output is shut down first: one thread and one ring at a time.
    if (g_thread.joinable()) ExitSound();
    m_nInPlay.store(0);
    m_bInAdding.store(0);
    const int result = StartOutput(path);
    // The shut-down happens here because StartOutput holds the sound lock, and joining the thread
    // under that lock could block forever.
    if (result == -2) {
        ExitSound();
        return -1;
    }
    return result;
}

int PlayDifferentWave(const char* path) {
    // A call made while another is still under way changes nothing and returns 0.
    if (g_inPlayDifferent.exchange(true)) return 0;
    ExitSound();
    const int result = PlayWave(path);
    g_inPlayDifferent.store(false);
    return result;
}

int ExitSound() {
    {
        LockSound lock;
        // Set before the reset, so the blocks the reset hands back are ignored by the callback.
        // The lock is released before StopThreadAndFree, which joins the thread.
        m_bClosed.store(1);
        if (m_hWaveOut != nullptr) {
            if (m_dwOldVolume != 0) waveOutSetVolume(m_hWaveOut, m_dwOldVolume);
            waveOutReset(m_hWaveOut);
        }
        m_dwOldVolume = 0;
    }
    StopThreadAndFree();
    return 1;
}

int DispatchSoundMessages() {
    if (m_bSoundInitialized.load() == 0 || m_nCurrentlyPlaying.load() <= 0 || m_bLoadStrategy.load() != 1) return 0;
    LockSound lock;
    if (!RingExists()) return 0;
    int free = 0;
    for (int i = 0; i < kRingBlocks; ++i)
        if (IsFree(m_lpWaveHdr[i])) ++free;
    // With 22 blocks this waits until at most 3 are still queued and then refills all the free
    // ones, so the loading thread must call often enough to keep the queue from running dry.
    if (free >= 19) ReadBlocks();
    return 0;
}

void SetLoadStrategy(int strategy) {
    m_bLoadStrategy.store(strategy);
    if (strategy == 1) {
        LockSound lock;
        ReadBlocks();
    }
}

int StopAllSounds() {
    LockSound lock;
    // Set to 0 first, so no fill starts while the waves are removed. The waves are dropped without
    // an end report: neither their message nor their callback is sent.
    m_nCurrentlyPlaying.store(0);
    if (RingExists()) {
        m_bHave2Notify.store(0);
        for (int slot = kFirstWaveSlot; slot < m_MAXWAVES; ++slot) {
            LPWAVEHDREX wave = m_lpWaveHdr[slot];
            if (wave == nullptr) continue;
            m_lpWaveHdr[slot] = nullptr;
            wave->dwNotifyDue = 0;
            FreeHeldWaveNow(wave);
        }
        m_MAXWAVES = kFirstWaveSlot;
        m_nCurrentlyFromCD.store(0);
        const int queued = QueuedBlocks();
        LPWAVEHDREX block = m_lpBlockCurrent.load();
        if (queued > 0 && block != nullptr) {
            const int samplesPerBlock = L / 2;
            // Fades the queued blocks out from full volume towards 0. Example: 4 blocks of 4096
            // samples give a step of 128, so the factor drops by one every 129 samples and has
            // reached 1 at the end.
            const int step = samplesPerBlock * queued / 128;
            int factor = 128;
            int counted = 0;
            platform::audio::LockQueuedData(m_hWaveOut);
            for (int n = 0; n < queued; ++n, block = block->lpNextBlock) {
                BYTE* data = BlockData(block);
                if (data == nullptr) continue;
                for (int k = 0; k < samplesPerBlock; ++k) {
                    int16_t s;
                    std::memcpy(&s, data + 2 * k, 2);
                    const auto faded = static_cast<int16_t>((factor * s) >> 7);
                    std::memcpy(data + 2 * k, &faded, 2);
                    if (++counted == step + 1) {
                        counted = 0;
                        if (factor > 0) --factor;
                    }
                }
            }
            platform::audio::UnlockQueuedData(m_hWaveOut);
        }
    }
    return 1;
}

void DebugStr(const char*) {}
int AddWave(int) { return 1; }
void SetReadingCallback(intptr_t, intptr_t, intptr_t) {}
