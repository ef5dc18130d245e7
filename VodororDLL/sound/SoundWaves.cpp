#include "VodororDLL/sound/SoundEngine.h"
#include "VodororDLL/sound/SoundLibrary.h"

// Stubs, replaced by the engine's implementation.
void FreeMemoryWave(LPWAVEHDREX record) { soundlib::DeleteWaveRecord(record); }
int PlayMemoryWave(LPWAVEHDREX) { return 0; }
int PlayMemoryWaveLooped(LPWAVEHDREX) { return 0; }
int PlayMemoryWaveInGroup(LPWAVEHDREX, int) { return 0; }
int PlayMemoryWaveLoopedInGroup(LPWAVEHDREX, int) { return 0; }
int StopPlayingMemoryWave(int, int) { return 0; }
void StopPlayingMainWave() {}
void SetNotifyCallBack(DWORD, SoundNotifyProc function, DWORD_PTR first, DWORD_PTR second) {
    if (function != nullptr) function(first, second);
}
LRESULT SetNotifyWindow(DWORD, HWND, UINT, WPARAM) { return 0; }
void SetMainWaveNotifyWindow(HWND, UINT, WPARAM) {}
void SetGroupVolume(int, int) {}
int GetVolume(int) { return 128; }
void SetMainPeak(int) {}
void ResetSound() {}
