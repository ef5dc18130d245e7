/*
 * Converts a sound record between its in-memory struct and the 204-byte stored form. Fields are
 * moved one by one at fixed offsets instead of copying the struct, so pointer size, padding and
 * the host's byte order do not reach the file. The two functions mirror each other: an offset
 * changed in one must change in the other, or stored records read back wrongly. The caller
 * supplies at least kWaveRecordFileSize bytes for either direction.
 */
#include "VodororDLL/sound/WaveRecord.h"

#include <cstring>

namespace {

DWORD Get32(const BYTE* bytes, std::size_t offset) { return LoadLe32(bytes + offset); }

WORD Get16(const BYTE* bytes, std::size_t offset) { return LoadLe16(bytes + offset); }

void Put32(BYTE* bytes, std::size_t offset, DWORD value) { StoreLe32(bytes + offset, value); }

void Put16(BYTE* bytes, std::size_t offset, WORD value) { StoreLe16(bytes + offset, value); }

// Takes the stored bits as signed: 0xFFFFFFFF comes back as -1, the reverse of the casts to DWORD
// in WriteWaveRecord.
LONG GetLong(const BYTE* bytes, std::size_t offset) { return static_cast<LONG>(Get32(bytes, offset)); }

}  // namespace

// Assigns the whole record, so a reused one keeps no old pointer. Nothing is freed on the way: a
// block still held in hData must be released by the caller beforehand.
void ReadWaveRecord(const BYTE* bytes, _WAVEHDREX& r) {
    r.header.lpData = nullptr;
    r.header.dwBufferLength = Get32(bytes, 4);
    r.header.dwBytesRecorded = Get32(bytes, 8);
    r.header.dwUser = Get32(bytes, 12);
    r.header.dwFlags = Get32(bytes, 16);
    r.header.dwLoops = Get32(bytes, 20);
    r.header.lpNext = nullptr;
    r.header.reserved = 0;
    r.lpNextBlock = nullptr;
    r.nBlockIndex = GetLong(bytes, 36);
    r.dwBlockStamp = Get32(bytes, 40);
    r.nWaveID = GetLong(bytes, 44);
    r.dwMixed = Get32(bytes, 48);
    r.bStreamed = GetLong(bytes, 52);
    r.hwndNotify = nullptr;
    r.bLooped = GetLong(bytes, 60);
    r.bSuspended = GetLong(bytes, 64);
    r.nNotifyMsg = Get32(bytes, 68);
    r.wNotifyParam = Get32(bytes, 72);
    r.dwCallbackUser = 0;
    r.dwCallbackData = 0;
    r.lpfnNotify = nullptr;
    r.dwNotifyDue = Get32(bytes, 88);
    r.dwLoadedLength = Get32(bytes, 92);
    r.bBlockDone = GetLong(bytes, 96);
    r.nGroup = GetLong(bytes, 100);
    r.dwLengthMs = Get32(bytes, 104);
    // The marker stored at offset 108 is not consulted. The assignment drops this record's share
    // in a file it held before.
    r.nFile = nullptr;
    r.dwTotalLength = Get32(bytes, 112);
    r.dwFilePos = Get32(bytes, 116);
    r.dwBytesRead = Get32(bytes, 120);
    r.dwDataStart = Get32(bytes, 124);
    r.hData = nullptr;
    r.nPlayCount = GetLong(bytes, 132);
    r.nBlockCount = GetLong(bytes, 136);
    std::memcpy(r.szName, bytes + 140, kWaveNameSize);
    r.szName[kWaveNameSize - 1] = '\0';
    r.dwBufferPos = Get32(bytes, 196);
    r.bDataFollows = static_cast<SHORT>(Get16(bytes, 200));
    r.b8Bit = static_cast<SHORT>(Get16(bytes, 202));
}

void WriteWaveRecord(const _WAVEHDREX& r, BYTE* bytes) {
    // Clearing first gives the skipped pointer fields and the unused end of the name a defined 0.
    std::memset(bytes, 0, kWaveRecordFileSize);
    Put32(bytes, 4, r.header.dwBufferLength);
    Put32(bytes, 8, r.header.dwBytesRecorded);
    Put32(bytes, 12, static_cast<DWORD>(r.header.dwUser.load()));
    Put32(bytes, 16, r.header.dwFlags);
    Put32(bytes, 20, r.header.dwLoops);
    Put32(bytes, 36, static_cast<DWORD>(r.nBlockIndex));
    Put32(bytes, 40, r.dwBlockStamp);
    Put32(bytes, 44, static_cast<DWORD>(r.nWaveID));
    Put32(bytes, 48, r.dwMixed);
    Put32(bytes, 52, static_cast<DWORD>(r.bStreamed));
    Put32(bytes, 60, static_cast<DWORD>(r.bLooped));
    Put32(bytes, 64, static_cast<DWORD>(r.bSuspended));
    Put32(bytes, 68, r.nNotifyMsg);
    Put32(bytes, 72, static_cast<DWORD>(r.wNotifyParam));
    Put32(bytes, 88, r.dwNotifyDue);
    Put32(bytes, 92, r.dwLoadedLength);
    Put32(bytes, 96, static_cast<DWORD>(r.bBlockDone.load()));
    Put32(bytes, 100, static_cast<DWORD>(r.nGroup));
    Put32(bytes, 104, r.dwLengthMs);
    Put32(bytes, 108, r.nFile != nullptr ? 0 : 0xFFFFFFFFu);
    Put32(bytes, 112, r.dwTotalLength);
    Put32(bytes, 116, r.dwFilePos);
    Put32(bytes, 120, r.dwBytesRead);
    Put32(bytes, 124, r.dwDataStart);
    Put32(bytes, 132, static_cast<DWORD>(r.nPlayCount.load()));
    Put32(bytes, 136, static_cast<DWORD>(r.nBlockCount));
    // At most 55 bytes are copied, so byte 195 keeps its 0. The name "abc" fills bytes 140 to 142
    // and leaves 143 to 195 zero.
    std::size_t length = strnlen(r.szName, kWaveNameSize - 1);
    std::memcpy(bytes + 140, r.szName, length);
    Put32(bytes, 196, r.dwBufferPos);
    Put16(bytes, 200, static_cast<WORD>(r.bDataFollows));
    Put16(bytes, 202, static_cast<WORD>(r.b8Bit));
}
