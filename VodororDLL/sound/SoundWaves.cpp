// The per-wave operations of the sound library: starting, stopping, end
// notification and the group volumes.
#include <algorithm>
#include <cstring>
#include <new>

#include "Platform/fs/NativeFile.h"
#include "Platform/ole/DataObject.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"

using namespace soundlib;

namespace {

// A streamed copy holds one mixing block of data at a time, so its buffer is as long as a block.
constexpr DWORD kStreamBuffer = m_usBlockLen;

// The main wave's notification target (nothing posts to it).
HWND g_mainNotifyWindow = nullptr;
UINT g_mainNotifyMessage = 0;
WPARAM g_mainNotifyParam = 0;

// One past the highest occupied wave slot, at least 22.
void RecountSlots() {
    // Starting one below the first wave slot makes an empty table come out as kFirstWaveSlot. With
    // waves in slots 22 and 25, highest ends at 25 and m_MAXWAVES becomes 26, the bound at which
    // the searches here stop.
    LONG highest = kFirstWaveSlot - 1;
    for (int slot = kFirstWaveSlot; slot < kTableSize; ++slot)
        if (m_lpWaveHdr[slot] != nullptr) highest = slot;
    m_MAXWAVES = std::max<LONG>(kFirstWaveSlot, highest + 1);
}

// Takes a playing wave out of its slot without an end report; its record
// and data go back through the sound thread.  Answers whether the wave had
// been mixed to its end.
bool RemoveWave(int slot) {
    // The caller holds the mutex and has checked that the slot is occupied. The counters raised
    // for the wave are lowered here, so they keep matching the table.
    LPWAVEHDREX wave = m_lpWaveHdr[slot];
    m_lpWaveHdr[slot] = nullptr;
    if (wave->dwNotifyDue != 0) --m_bHave2Notify;
    wave->dwNotifyDue = 0;
    if (StreamsFromDataFile(*wave)) --m_nCurrentlyFromCD;
    // Worked out before FreeHeldWave, because the record must not be read once it has been handed
    // over.
    const bool ended = wave->dwMixed >= wave->dwTotalLength;
    --m_nCurrentlyPlaying;
    FreeHeldWave(wave);
    return ended;
}

// The playing copy of a loaded wave: record and data of its own.
LPWAVEHDREX CopyWave(LPWAVEHDREX record) {
    // The member-wise copy takes over the record's pointers, so the data handle and links are
    // cleared at once; otherwise freeing the copy would free the loaded wave's data. The file
    // pointer stays, since a streamed wave reads from the same file.
    auto* copy = new (std::nothrow) _WAVEHDREX(*record);
    if (copy == nullptr) return nullptr;
    copy->hData = nullptr;
    copy->lpNextBlock = nullptr;
    copy->header.lpData = nullptr;
    copy->header.lpNext = nullptr;
    if (record->hData != nullptr && record->nFile == nullptr) {
        const std::size_t size = std::min<std::size_t>(record->header.dwBufferLength, GlobalSize(record->hData));
        // GHND memory starts zeroed, so the slack behind the copied samples holds zeros.
        copy->hData = GlobalAlloc(GHND, size + kDataSlack);
        const void* from = GlobalLock(record->hData);
        if (copy->hData == nullptr || from == nullptr) {
            if (from != nullptr) GlobalUnlock(record->hData);
            GlobalFree(copy->hData);
            delete copy;
            return nullptr;
        }
        std::memcpy(GlobalLock(copy->hData), from, size);
        GlobalUnlock(copy->hData);
        GlobalUnlock(record->hData);
        // The data the copy holds bounds what it plays.
        copy->dwTotalLength = std::min<DWORD>(copy->dwTotalLength, static_cast<DWORD>(size));
        copy->header.dwBufferLength = copy->dwTotalLength;
    } else if (record->nFile == nullptr) {
        // A record with neither data nor file still gets a copy, but one of length 0.
        copy->dwTotalLength = 0;  // nothing to play
    }
    return copy;
}

// For copies that have not reached a slot; a wave taken from the table goes through FreeHeldWave
// instead.
void DeleteCopy(LPWAVEHDREX copy) {
    GlobalFree(copy->hData);
    delete copy;
}

// PlayMemoryWaveW: starts a playing copy of a loaded wave.
int PlayMemoryWaveW(int group, LPWAVEHDREX record, int looped) {
    // Answers the new wave's id, or 0 when nothing was started. A group at volume 0 refuses new
    // waves outright instead of playing them silently.
    LockSound lock;
    if (GetVolume(group) == 0 || record == nullptr || !IsLoadedWaveRecord(record) || !RingExists() ||
        m_bClosed.load() != 0)
        return 0;
    int slot = kFirstWaveSlot;
    while (slot < kTableSize && m_lpWaveHdr[slot] != nullptr) ++slot;
    if (slot == kTableSize) return 0;  // 78 waves play already
    LPWAVEHDREX copy = CopyWave(record);
    if (copy == nullptr) return 0;
    if (copy->nFile != nullptr) {
        // CopyWave leaves a streamed copy without data, so it gets its block buffer here.
        copy->hData = GlobalAlloc(GHND, kStreamBuffer + kDataSlack);
        if (copy->hData == nullptr) {
            DeleteCopy(copy);
            return 0;
        }
    }
    if (!HoldWave(copy)) {
        DeleteCopy(copy);
        return 0;
    }
    // With no wave playing, the device is reset and restarted before the new wave is mixed in.
    if (m_nCurrentlyPlaying.load() <= 0 && m_hWaveOut != nullptr) {
        waveOutReset(m_hWaveOut);
        waveOutRestart(m_hWaveOut);
    }
    copy->nWaveID = m_nUniqueID;
    copy->nGroup = group;
    copy->dwBytesRead = 0;
    copy->nPlayCount = 0;
    // Whole blocks only: a wave of two and a half blocks gets 2.
    copy->nBlockCount = static_cast<LONG>(copy->dwTotalLength / m_usBlockLen);
    copy->bLooped = looped;
    copy->dwNotifyDue = 0;
    // The same test in RemoveWave lowers this counter again, so its answer must not change while
    // the wave plays.
    if (StreamsFromDataFile(*copy)) {
        ++m_nCurrentlyFromCD;
        ReadBlocks();
    }
    if (copy->nFile != nullptr) {
        std::int64_t at = 0;
        copy->nFile->Seek(copy->dwDataStart, 0, at);
        copy->dwFilePos = copy->dwDataStart;
        copy->dwBytesRead = 0;
        copy->header.dwBufferLength = kStreamBuffer;
        copy->bStreamed = 1;
        // The first block is fetched before the copy enters the table, so the mixer finds data
        // there.
        GetNextAdditionalBlock(copy);
    }
    copy->bBlockDone = 0;
    copy->dwBufferPos = 0;
    // The copy enters its slot fully set up, and m_MAXWAVES is raised before the mixing call so
    // that the slot lies within the searched range.
    m_lpWaveHdr[slot] = copy;
    m_MAXWAVES = std::max<LONG>(m_MAXWAVES, slot + 1);
    AddSoundOnCurrentlyPlayingWaves(slot, copy);
    ++m_nCurrentlyPlaying;
    return m_nUniqueID++;
}

// The caller must hold the mutex for as long as it uses the record; a wave may leave its slot once
// the mutex is free.
LPWAVEHDREX PlayingWave(DWORD id) {
    for (int slot = kFirstWaveSlot; slot < m_MAXWAVES; ++slot) {
        LPWAVEHDREX wave = m_lpWaveHdr[slot];
        if (wave != nullptr && static_cast<DWORD>(wave->nWaveID) == id) return wave;
    }
    return nullptr;
}

void RecordDeviceVolume() {
    // 0 stands for not recorded yet, so the first volume other than 0 that is read is kept and
    // later calls leave it alone.
    if (m_dwOldVolume != 0 || m_hWaveOut == nullptr) return;
    DWORD volume = 0;
    if (waveOutGetVolume(m_hWaveOut, &volume) == MMSYSERR_NOERROR) m_dwOldVolume = volume;
}

}  // namespace

void FreeMemoryWave(LPWAVEHDREX record) { DeleteWaveRecord(record); }

int PlayMemoryWave(LPWAVEHDREX record) { return PlayMemoryWaveW(0, record, 0); }
int PlayMemoryWaveLooped(LPWAVEHDREX record) { return PlayMemoryWaveW(0, record, 1); }
int PlayMemoryWaveInGroup(LPWAVEHDREX record, int group) { return PlayMemoryWaveW(group, record, 0); }
int PlayMemoryWaveLoopedInGroup(LPWAVEHDREX record, int group) { return PlayMemoryWaveW(group, record, 1); }

int StopPlayingMemoryWave(int id, int remix) {
    LockSound lock;
    if (!RingExists() || id == 0) return 0;
    for (int slot = kFirstWaveSlot; slot < m_MAXWAVES; ++slot) {
        LPWAVEHDREX wave = m_lpWaveHdr[slot];
        if (wave == nullptr || wave->nWaveID != id) continue;
        const bool ended = RemoveWave(slot);
        // A wave already mixed to its end needs no remix. With remix 0 the flag below still lets a
        // later ResetSound do it, so several waves can be stopped for one remix.
        if (remix != 0 && !ended) Reset();
        m_nResetVar.store(1);
    }
    RecountSlots();
    if (m_nCurrentlyPlaying.load() <= 0) CloseDevice();
    return 0;
}

void StopPlayingMainWave() {
    LockSound lock;
    RecordDeviceVolume();
    // Volume 1 rather than 0 keeps group 0 open, as PlayMemoryWaveW refuses a group at 0.
    SetGroupVolume(1, 0);
    Reset();
    if (!RingExists()) return;
    // Blocks are mixed only under the mutex, which is held here, so no
    // block is being mixed while the waves go.
    for (int slot = kFirstWaveSlot; slot < m_MAXWAVES; ++slot)
        if (m_lpWaveHdr[slot] != nullptr) RemoveWave(slot);
    RecountSlots();
    platform::audio::LockQueuedData(m_hWaveOut);
    // The ring's blocks share the table with the waves, in its lowest slots. Clearing them
    // silences what is already queued, under the queue's own lock.
    for (int i = 0; i < kRingBlocks; ++i)
        if (m_lpWaveHdr[i] != nullptr && m_lpWaveHdr[i]->header.lpData != nullptr)
            std::memset(m_lpWaveHdr[i]->header.lpData, 0, m_usBlockLen);
    platform::audio::UnlockQueuedData(m_hWaveOut);
}

bool IsWavePlaying(int id) {
    if (id == 0) return false;
    LockSound lock;
    return RingExists() && PlayingWave(static_cast<DWORD>(id)) != nullptr;
}

// When no playing wave has this id, the function is called at once on the calling thread. The
// inner scope releases the mutex first, so the callback does not run under it.
void SetNotifyCallBack(DWORD id, SoundNotifyProc function, DWORD_PTR first, DWORD_PTR second) {
    if (id == 0) return;
    {
        LockSound lock;
        if (LPWAVEHDREX wave = RingExists() ? PlayingWave(id) : nullptr) {
            wave->lpfnNotify = function;
            wave->dwCallbackUser = first;
            wave->dwCallbackData = second;
            return;
        }
    }
    // The wave has ended already.
    if (function != nullptr) function(first, second);
}

// Answers wParam when the request is attached to a playing wave, else the result of posting at
// once. Id 0 posts at once too, but without a ring nothing is posted.
LRESULT SetNotifyWindow(DWORD id, HWND window, UINT message, WPARAM wParam) {
    {
        LockSound lock;
        if (!RingExists()) return 0;
        if (LPWAVEHDREX wave = id != 0 ? PlayingWave(id) : nullptr) {
            wave->hwndNotify = window;
            wave->nNotifyMsg = message;
            wave->wNotifyParam = wParam;
            return static_cast<LRESULT>(wParam);
        }
    }
    return PostMessageA(window, message, wParam, 0);
}

void SetMainWaveNotifyWindow(HWND window, UINT message, WPARAM wParam) {
    LockSound lock;
    g_mainNotifyWindow = window;
    g_mainNotifyMessage = message;
    g_mainNotifyParam = wParam;
}

void SetGroupVolume(int volume, int group) {
    if (group < 0 || group > 255) return;
    LockSound lock;
    // Below 0 becomes 0, and above 120 becomes the full 128: 120 stays 120, while 121 is stored as
    // 128.
    m_acVolGroups[group].store(static_cast<BYTE>(volume < 0 ? 0 : volume > 120 ? 128 : volume));
    Reset();
}

// Reads without the mutex, as the volumes are atomic. A group out of range counts as full volume.
int GetVolume(int group) { return group >= 0 && group <= 255 ? m_acVolGroups[group].load() : 128; }

void SetMainPeak(int volume) {
    {
        LockSound lock;
        // The device volume is recorded before the first change of the main volume.
        RecordDeviceVolume();
    }
    SetGroupVolume(volume, 0);
}

void ResetSound() {
    if (m_nResetVar.load() == 0) return;
    LockSound lock;
    Reset();
}
