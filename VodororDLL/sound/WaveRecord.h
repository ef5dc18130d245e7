#pragma once
// The sound library's record of an output block or of a wave.
//
// In memory the record starts with the device's WAVEHDR and carries its
// pointers (data blocks, end function and its two values, the file a wave
// streams from) at their own size.  The file is shared by the collection
// and every record that streams from it: once the collection closes it,
// reads through a record fail instead of reaching a freed object.  On disk the record is 204 bytes, the
// form the collection and quick-loader files store (ReadWaveRecord,
// WriteWaveRecord): 32-bit little-endian fields at fixed offsets, the name
// in 56 bytes.  Fields that carry pointers are written as 0 and not read
// back: a stored record never brings an address, a function or a handle
// with it.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "Platform/audio/WaveOut.h"
#include "Platform/kernel/Resources.h"  // HGLOBAL
#include "Platform/win32/WinTypes.h"

namespace platform {
class File;
}

// An end-of-wave function: called once with the two values registered with
// SetNotifyCallBack.
typedef void (*SoundNotifyProc)(DWORD_PTR first, DWORD_PTR second);

constexpr std::size_t kWaveRecordFileSize = 204;
constexpr std::size_t kWaveNameSize = 56;

struct _WAVEHDREX {
    // Offsets 0-31 on disk.  Output block: lpData is its data, dwUser 1 free
    // and 0 queued, dwFlags the device flags.  Wave: dwBufferLength is the
    // bytes held in memory (whole length or stream buffer), dwFlags 1.
    WAVEHDR header;
    _WAVEHDREX* lpNextBlock;                          // 32: block: next of the ring
    LONG nBlockIndex;                                 // 36: block: 0-21
    platform::audio::SharedWord<DWORD> dwBlockStamp;  // 40: block: when it became the playing block
    LONG nWaveID;                                     // 44: wave: id of the playing wave
    DWORD dwMixed;                                    // 48: wave: bytes mixed so far
    LONG bStreamed;                                   // 52: wave: 1 while streaming from its file
    HWND hwndNotify;                                  // 56: wave: window told at the end
    LONG bLooped;                                     // 60
    LONG bSuspended;                                  // 64: neither mixed nor reported
    UINT nNotifyMsg;                                  // 68
    WPARAM wNotifyParam;                              // 72
    DWORD_PTR dwCallbackUser;                         // 76: first value for lpfnNotify
    DWORD_PTR dwCallbackData;                         // 80: second value
    SoundNotifyProc lpfnNotify;                       // 84
    DWORD dwNotifyDue;                                // 88: time from which the end may be reported; 0 while mixing
    DWORD dwLoadedLength;                             // 92
    platform::audio::SharedWord<LONG> bBlockDone;     // 96: block: 1 completed, 0 queued
    LONG nGroup;                                      // 100: its low 16 bits index the group volumes
    DWORD dwLengthMs;                                 // 104: block: when handed to the device; wave: length estimate
    std::shared_ptr<platform::File> nFile;            // 108: file the wave streams from, null for a wave in memory
    DWORD dwTotalLength;                              // 112: bytes of 16-bit samples
    DWORD dwFilePos;                                  // 116
    DWORD dwBytesRead;                                // 120: 16-bit bytes produced from the file
    DWORD dwDataStart;                                // 124
    HGLOBAL hData;                                    // 128: whole data, or the stream buffer
    platform::audio::SharedWord<LONG> nPlayCount;     // 132: block: completions
    LONG nBlockCount;                                 // 136
    char szName[kWaveNameSize];                       // 140: zero-terminated
    DWORD dwBufferPos;                                // 196
    SHORT bDataFollows;                               // 200: data right behind the record in its file
    SHORT b8Bit;                                      // 202: the file holds signed 8-bit samples
};
typedef _WAVEHDREX* LPWAVEHDREX;

// The little-endian fields of the sound library's files (wave records,
// collection directories, RIFF chunks).
inline DWORD LoadLe32(const BYTE* bytes) {
    return static_cast<DWORD>(bytes[0]) | static_cast<DWORD>(bytes[1]) << 8 | static_cast<DWORD>(bytes[2]) << 16 |
           static_cast<DWORD>(bytes[3]) << 24;
}
inline WORD LoadLe16(const BYTE* bytes) { return static_cast<WORD>(bytes[0] | bytes[1] << 8); }
inline void StoreLe32(BYTE* bytes, DWORD value) {
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(value >> (8 * i));
}
inline void StoreLe16(BYTE* bytes, WORD value) {
    bytes[0] = static_cast<BYTE>(value);
    bytes[1] = static_cast<BYTE>(value >> 8);
}

// Reads the 204-byte stored form into a record.  Pointer-carrying fields
// (lpData, lpNext, reserved, lpNextBlock, hwndNotify, dwCallbackUser,
// dwCallbackData, lpfnNotify, nFile, hData) become null or 0; the name is
// terminated within its 56 bytes.
void ReadWaveRecord(const BYTE* bytes, _WAVEHDREX& record);
// Writes a record in its 204-byte stored form (pointer fields as 0; nFile
// as -1 for a wave without a file, else 0).
void WriteWaveRecord(const _WAVEHDREX& record, BYTE* bytes);

// Stored field offsets that readers of files patch or look at directly.
constexpr std::size_t kWaveRecordBufferLengthOffset = 4;
constexpr std::size_t kWaveRecordTotalLengthOffset = 112;
constexpr std::size_t kWaveRecordDataStartOffset = 124;
constexpr std::size_t kWaveRecordDataFollowsOffset = 200;
constexpr std::size_t kWaveRecordEightBitOffset = 202;
