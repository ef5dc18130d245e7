#include "VodororDLL/sound/SoundEngine.h"

#include "Platform/kernel/Time.h"
#include "VodororDLL/sound/SoundLibrary.h"

namespace soundlib {

std::atomic<DWORD> m_nBytesSample{44100};
std::atomic<LONG> m_nTime4Block{0};
HWAVEOUT m_hWaveOut = nullptr;
LPWAVEHDREX m_lpWaveHdr[kTableSize] = {};
LONG m_MAXWAVES = kFirstWaveSlot;
LPWAVEHDREX m_lpBlockRead = nullptr;
std::atomic<LPWAVEHDREX> m_lpBlockCurrent{nullptr};
std::atomic<BYTE> m_acVolGroups[256] = {};
_tagWaveBlockInfo m_alpBlockOffsets[kTableSize] = {};
std::atomic<LONG> m_nCurrentlyPlaying{0};
std::atomic<LONG> m_nCurrentlyFromCD{0};
std::atomic<LONG> m_bHave2Notify{0};
std::atomic<LONG> m_nInPlay{0};
std::atomic<LONG> m_bBlockFinished{0};
std::atomic<LONG> m_bInAdding{0};
std::atomic<LONG> m_bAdding{0};
std::atomic<LONG> m_bInInterrupt{0};
std::atomic<LONG> m_bLoadStrategy{0};
std::atomic<LONG> m_bClosed{0};
std::atomic<LONG> m_bSoundInitialized{0};
LONG m_nUniqueID = 1;
DWORD m_dwOldVolume = 0;
std::atomic<LONG> m_nResetVar{0};
std::recursive_mutex m_hIOMutex;

namespace {
std::atomic<SoundClock> g_clock{&timeGetTime};
}

DWORD SoundNow() { return g_clock.load()(); }
SoundClock SetSoundClock(SoundClock clock) { return g_clock.exchange(clock != nullptr ? clock : &timeGetTime); }

// Stubs, replaced by the engine's implementation.
BOOL PostSoundMessage(UINT, WPARAM, LPARAM) { return FALSE; }
bool SoundThreadRunning() { return false; }
LPWAVEHDREX NewWaveRecord() { return new _WAVEHDREX{}; }
bool IsLoadedWaveRecord(LPWAVEHDREX record) { return record != nullptr; }
void DeleteWaveRecord(LPWAVEHDREX record) { delete record; }
BYTE* SoundTmpMem() {
    static BYTE buffer[kTmpMemSize];
    return buffer;
}
void Widen8BitSamples(const BYTE* from, std::size_t count, BYTE* to) {
    for (std::size_t i = 0; i < count; ++i) {
        const int sample = static_cast<signed char>(from[i]) * 255;
        to[2 * i] = static_cast<BYTE>(sample);
        to[2 * i + 1] = static_cast<BYTE>(sample >> 8);
    }
}
bool OpenWaveFile(const char*, platform::File&, WAVEFORMATEX&, DWORD&) { return false; }
void ReadBlocks() {}
BOOL GetNextAdditionalBlock(LPWAVEHDREX) { return 0; }
void Reset() {}
void AddSoundOnCurrentlyPlayingWaves(int, LPWAVEHDREX) {}
bool OpenDevice() { return false; }
void CloseDevice() {}
int QueuedBlocks() { return 0; }
bool RingExists() { return false; }
void FreeHeldWave(LPWAVEHDREX) {}

}  // namespace soundlib

int InitSound(HINSTANCE) { return 1; }
int PlayWave(const char*) { return -1; }
int PlayDifferentWave(const char*) { return -1; }
int ExitSound() { return 1; }
int DispatchSoundMessages() { return 0; }
void SetLoadStrategy(int strategy) { soundlib::m_bLoadStrategy = strategy; }
int StopAllSounds() { return 1; }
void DebugStr(const char*) {}
int AddWave(int) { return 1; }
void SetReadingCallback(intptr_t, intptr_t, intptr_t) {}
