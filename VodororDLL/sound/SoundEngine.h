#pragma once
// The sound library's engine: its module state, the ring of output blocks,
// the sound thread with its mailbox, the device callback, the fill step,
// mixing, end reports, re-mixing and the fade-out.  The exported functions
// are declared in SoundLibrary.h; this header is for the library's own files
// and its tests.
//
// State is module-wide (one output per process).  m_hIOMutex guards the
// ring, the wave table and positions, the group volumes and the collection;
// the device callback takes no lock and only touches the words it shares
// (atomics), the ring position and the completed block.
#include <atomic>
#include <cstddef>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/audio/WaveOut.h"
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/sound/WaveRecord.h"

namespace platform {
class File;
}

namespace soundlib {

constexpr WORD m_usBlockLen = 8192;  // bytes of one output block
constexpr int kRingBlocks = 22;      // table entries 0-21 are the ring
constexpr int kFirstWaveSlot = 22;   // entries 22-99 are wave slots
constexpr int kTableSize = 100;
constexpr std::size_t kTmpMemSize = 24580;
constexpr std::size_t kBlockGuardSize = 32;  // bytes behind each block's data ("RVBLCK" first)
constexpr std::size_t kDataSlack = 20;       // bytes behind a wave's data block

// Mailbox messages of the sound thread (the hidden window's messages).
constexpr UINT kMsgFill = 0x466;        // run the fill step
constexpr UINT kMsgFreeRecord = 0x467;  // free the wave record in lParam
constexpr UINT kMsgFreeData = 0x469;    // free the data block in lParam
constexpr UINT kMsgRefill = 0x46A;      // refill the stream buffer of the record in lParam
constexpr UINT kMsgStopWave = 0x46B;    // StopPlayingMemoryWave(wParam, lParam)
constexpr UINT kMsgWake = 0x46C;        // wakes the thread
// MM_WOM_OPEN (wParam the device) arrives when the device has opened.

// --- Output format and timing ----------------------------------------------
extern std::atomic<DWORD> m_nBytesSample;  // bytes per second; 44,100 before PlayWave
extern std::atomic<LONG> m_nTime4Block;    // ms of one block
extern HWAVEOUT m_hWaveOut;                // the open device, null while closed

// --- Record table ------------------------------------------------------------
extern LPWAVEHDREX m_lpWaveHdr[kTableSize];
extern LONG m_MAXWAVES;                            // one past the highest wave slot in use; 22 when none
extern LPWAVEHDREX m_lpBlockRead;                  // next block to fill
extern std::atomic<LPWAVEHDREX> m_lpBlockCurrent;  // the block the device plays
extern std::atomic<BYTE> m_acVolGroups[256];       // 0-128; 128 is unity

// Each time a wave is mixed into a block, its positions just before.
struct _tagWaveBlockInfo {
    LONG marker[kRingBlocks];
    LONG dwBufferPos[kRingBlocks];
    LONG dwFilePos[kRingBlocks];
    LONG dwMixed[kRingBlocks];
    LONG dwBytesRead[kRingBlocks];
    LONG unused[kRingBlocks];
};
extern _tagWaveBlockInfo m_alpBlockOffsets[kTableSize];

// --- Counters and flags --------------------------------------------------------
extern std::atomic<LONG> m_nCurrentlyPlaying;
extern std::atomic<LONG> m_nCurrentlyFromCD;
extern std::atomic<LONG> m_bHave2Notify;
extern std::atomic<LONG> m_nInPlay;
extern std::atomic<LONG> m_bBlockFinished;
extern std::atomic<LONG> m_bInAdding;
extern std::atomic<LONG> m_bAdding;
extern std::atomic<LONG> m_bInInterrupt;
extern std::atomic<LONG> m_bLoadStrategy;
extern std::atomic<LONG> m_bClosed;
extern std::atomic<LONG> m_bSoundInitialized;
extern LONG m_nUniqueID;
extern DWORD m_dwOldVolume;
extern std::atomic<LONG> m_nResetVar;  // set once a wave was stopped by id

// The library's mutex (recursive) and its guard.
extern std::recursive_mutex m_hIOMutex;
class LockSound {
public:
    LockSound() { m_hIOMutex.lock(); }
    ~LockSound() { m_hIOMutex.unlock(); }
    LockSound(const LockSound&) = delete;
    LockSound& operator=(const LockSound&) = delete;
};

// --- Clock -----------------------------------------------------------------------
// The library reads time (ms, wrapping 32 bits) only through this clock:
// timeGetTime unless a test installs another.  Answers the previous one.
typedef DWORD (*SoundClock)();
DWORD SoundNow();
SoundClock SetSoundClock(SoundClock clock);

// --- Mailbox and thread --------------------------------------------------------------
// Posts a message to the sound thread's mailbox; FALSE when the thread's
// mailbox does not exist (before PlayWave, after ExitSound).
BOOL PostSoundMessage(UINT message, WPARAM wParam, LPARAM lParam);
// Whether the sound thread is running.
bool SoundThreadRunning();
// Tests watch the messages the sound thread serves: the watch is called on
// the sound thread with each message before it is served.  Null: none.
// Answers the previous watch.
typedef void (*SoundMessageWatch)(UINT message, WPARAM wParam, LPARAM lParam);
SoundMessageWatch WatchSoundMessages(SoundMessageWatch watch);

// --- Records and memory ----------------------------------------------------------------
// A new zeroed wave record for the caller of a loader (LoadWave,
// LoadCollectedWave); FreeMemoryWave accepts only records made here.  Null
// when the memory cannot be had.
LPWAVEHDREX NewWaveRecord();
// Whether the record is one NewWaveRecord made and FreeMemoryWave has not
// freed.
bool IsLoadedWaveRecord(LPWAVEHDREX record);
// Frees a record NewWaveRecord made, with its data block (hData); others
// are ignored.
void DeleteWaveRecord(LPWAVEHDREX record);
// The scratch buffer of kTmpMemSize bytes for 8-bit data, made on first use.
// Call with the mutex held.
BYTE* SoundTmpMem();
// Widens `count` signed 8-bit samples to 16-bit samples (byte × 255).
void Widen8BitSamples(const BYTE* from, std::size_t count, BYTE* to);
// Whether a wave streams from the collection's data file (not from behind
// its record in the quick loader).
inline bool StreamsFromDataFile(const _WAVEHDREX& wave) { return wave.bDataFollows == 0 && wave.nFile != nullptr; }

// --- Wave files --------------------------------------------------------------------------
// Opens a RIFF "WAVE" file (a name as the system holds it) and finds its
// chunks: `format` gets the "fmt " chunk (16 to 1,024 bytes, read exactly,
// format tag 1), `dataSize` the size of a non-empty "data" chunk, and the
// file is left at the data's first byte.  False for any other file.
bool OpenWaveFile(const char* path, platform::File& file, WAVEFORMATEX& format, DWORD& dataSize);

// --- Engine steps ----------------------------------------------------------------------------
// The fill step: mixes the playing waves into free blocks and hands them to
// the device.  Takes the mutex (callers may hold it); does nothing while
// another fill runs, a wave is being added or the callback updates the ring.
void ReadBlocks();
// Mixes every playing wave (slots 22 to m_MAXWAVES - 1) into one block, the
// first copied, the others added, and records their positions; 1 when a
// wave contributed.  Call with the mutex held and the block's data cleared.
int AddAdditionalSounds(LPWAVEHDREX block);
// Refills a streamed wave's buffer from its file; 1 when data was read.
BOOL GetNextAdditionalBlock(LPWAVEHDREX wave);
// Mixes the queued blocks again after a change (group volume, stop).
void Reset();
// Mixes a wave just put into its slot into the queued blocks, from two
// blocks after the playing one.
void AddSoundOnCurrentlyPlayingWaves(int slot, LPWAVEHDREX wave);
// Opens the device with the output format when it is closed; false when it
// cannot be opened.  Call with the mutex held.
bool OpenDevice();
// Resets and closes the device.  Call with the mutex held.
void CloseDevice();
// Number of queued blocks (done flag clear).
int QueuedBlocks();
// Whether the ring exists.
bool RingExists();
// Enters a playing copy (and its data block) into the set the library
// holds; false when memory runs out.
bool HoldWave(LPWAVEHDREX wave);
// Frees a held copy and its data: through the sound thread's mailbox when
// called on another thread while the thread runs, else at once.
void FreeHeldWave(LPWAVEHDREX wave);
// Frees a held copy and its data at once.
void FreeHeldWaveNow(LPWAVEHDREX wave);

}  // namespace soundlib
