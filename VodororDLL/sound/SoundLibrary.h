#pragma once
// The sound library: a flat set of functions that mix any number of 16-bit
// PCM waves into one wave-output stream.
//
// A host starts the output with PlayWave (the output format comes from a
// wave file) and opens the wave collection with SetWaveCollection; the engine
// loads waves by name, starts them once or looped in one of 256 sound
// groups, stops them and learns of their ends through end functions.  A
// loaded wave is a record that belongs to the caller until FreeMemoryWave;
// starting it makes a private copy that the library frees when the wave ends
// or is stopped.  A playing wave has an id from 1 upward, never reused in a
// run.  No function shows a message: results are the only report.
//
// One mutex, which its holder may take again, guards all of the library's
// state.  End functions run on the library's sound thread with that mutex
// held: they must not wait for another thread that uses the library.
#include <cstdint>

#include "Platform/kernel/Resources.h"  // HGLOBAL
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/sound/WaveRecord.h"

class QVRegistry;

// --- Output ---------------------------------------------------------------

// Prepares the library: empty collection, the mutex, every group at volume
// 128.  Starts no thread and opens no device.  Calling it again changes
// nothing.  The instance is ignored.  Answers 1.
int InitSound(HINSTANCE instance);
// Starts the output with the format of a wave file (RIFF "WAVE" with a PCM
// "fmt " chunk of 16 to 1,024 bytes and a non-empty "data" chunk; the samples
// are not played): builds the ring of 22 blocks of 8,192 bytes, starts the
// sound thread and primes the device with one silent block.  Answers 0 on
// success, 1 when the device refuses the first block (the ring and thread
// stay), -1 on any other failure (nothing is left behind).
int PlayWave(const char* path);
// ExitSound, then PlayWave(path); 0 while a call of its own is in progress.
// The new sound thread starts only after the old one has ended.
int PlayDifferentWave(const char* path);
// Shuts the output down: ends and joins the sound thread, closes the device
// and frees the ring and every wave the library holds.  Answers 1.  Call it
// without holding the library's mutex (the thread may be waiting for it);
// from an end function it only closes, and the next PlayWave or ExitSound
// finishes the work.
int ExitSound();
// During screen loading (load strategy 1), fills free blocks from the
// calling thread when at least 19 of the 22 are free.  Answers 0.
int DispatchSoundMessages();
// 1 while a screen loads (the loading thread fills all free blocks, and
// does so at once here), 0 otherwise (the sound thread fills).
void SetLoadStrategy(int strategy);
// Stops every wave at once, without end reports, and fades the output
// already queued linearly to silence.  Answers 1.
int StopAllSounds();
// Without effect.
void DebugStr(const char* text);
int AddWave(int value);  // answers 1
void SetReadingCallback(intptr_t first, intptr_t second, intptr_t third);

// --- Waves ----------------------------------------------------------------

// Loads a wave file whole (PCM, any format; not compared with the output's).
// Samples are divided by 4; the name is the file's base name without folder
// and extension.  Null on any failure.
LPWAVEHDREX LoadWave(const char* path);
// Loads a wave of the open collection by name (in the current language).  A
// wave of up to 8,192 bytes is read whole; a longer one streams from its file
// when started and holds no data now.  Null when the name is not found.
LPWAVEHDREX LoadCollectedWave(const char* name);
// Reads a collection wave's data unconverted (8-bit data stays 8-bit) into a
// new global-memory block that the caller owns, and copies the first `size`
// bytes (at most 204) of its stored record to `header`.  Null when not found.
HGLOBAL GetCollectedWaveData(const char* name, void* header, int size);
// Frees a loaded wave's data and record.  Null, and records the library did
// not hand out, are ignored.
void FreeMemoryWave(LPWAVEHDREX record);
// Frees a global-memory block given by the address its lock answered.
void GlobalFreeTPtr(void* address);

// Start a loaded wave (once or looped, in group 0 or the given group) and
// answer its id; 0 when nothing starts: a null record, no output started, a
// group at volume 0, no memory, or all 78 wave slots taken.  A group above
// 255 plays at 128.
int PlayMemoryWave(LPWAVEHDREX record);
int PlayMemoryWaveLooped(LPWAVEHDREX record);
int PlayMemoryWaveInGroup(LPWAVEHDREX record, int group);
int PlayMemoryWaveLoopedInGroup(LPWAVEHDREX record, int group);
// Stops the wave of that id at once; no end is reported.  With remix non-zero
// the output already queued is mixed again without it.  Answers 0.
int StopPlayingMemoryWave(int id, int remix);
// Silences group 0, drops every wave without end reports and clears the
// output already queued.
void StopPlayingMainWave();
// Whether a wave of that id still plays (id 0: no).
bool IsWavePlaying(int id);

// Registers the function called once, on the sound thread, with (first,
// second) when the wave of that id ends; a null function removes it.  When
// no playing wave has that id it is called at once on the caller's thread.
// Id 0 does nothing.
void SetNotifyCallBack(DWORD id, SoundNotifyProc function, DWORD_PTR first, DWORD_PTR second);
// Registers the window to which `message` (wParam, lParam 0) is posted when
// the wave of that id ends and answers wParam.  When no playing wave has
// that id (or for id 0) the message is posted at once and the answer is that
// of posting.  0 before the output is started.
LRESULT SetNotifyWindow(DWORD id, HWND window, UINT message, WPARAM wParam);
// Stores the main wave's notification target (nothing posts to it).
void SetMainWaveNotifyWindow(HWND window, UINT message, WPARAM wParam);

// --- Groups ---------------------------------------------------------------

// Sets the volume of a group 0-255 (up to 120 as given, above 120 as 128,
// negative as 0) and mixes the queued output again; other groups are ignored.
void SetGroupVolume(int volume, int group);
// The volume of a group (0-128); 128 for a group above 255.
int GetVolume(int group);
// Records the device volume (restored at shut-down) and sets group 0 as
// SetGroupVolume does.
void SetMainPeak(int volume);
// Reads the group volumes from the machine settings under `key`: "SoundGroups"
// groups (default 4, at most 256), "Sound%d" each (default 128, above 120 as
// 128); then mixes the queued output again.
void InitSoundGroups(const char* key, QVRegistry* registry);
// Writes the volumes of the "SoundGroups" first groups as "Sound%d" values;
// answers their number.
int UpdateSoundGroups(const char* key, QVRegistry* registry);
// If a wave has been stopped by id since the library was loaded, mixes the
// queued output again.
void ResetSound();
// Bytes per second of the output format (44,100 before PlayWave).
DWORD BytesPerSecond();

// --- Collection -----------------------------------------------------------

// Sets the language letter (E, F, G, I, S, P, D; 0 for none) of the waves
// looked up by name; answers it.
char SoundSetLanguage(char letter);
// Opens the collection's data file and, when quickPath names one, its quick
// loader (a collection already open is closed first).  1, or 0 when the data
// file cannot be opened or its directory is damaged.
int SetWaveCollection(const char* dataPath, const char* quickPath);
// Stops every wave, forgets the directory and closes both files.
void CloseWaveCollection();
// Copies the name of the n-th wave available in the current language into
// the buffer (terminated within `length`); 1, or 0 when there is none.
int GetSoundFile(int n, char* buffer, int length);
// The number of directory entries.
WORD QueryFilesInCollection();
// Copies the (upper-case) name of directory entry `index` into the buffer,
// terminated within `length`, and answers its length; 0 for a bad index.
WORD QuerySoundName(int index, char* buffer, int length);
// The directory's play time (ms) of the wave of that name; 0 when not found.
DWORD QueryCollectedWaveSize(const char* name);
// Writes a quick loader of the collection to `path`: 1, or 0 when the file
// cannot be written, the collection was opened with a quick loader, or the
// path names one of the collection's open files.
int SaveQuickLoader(const char* path);
