#pragma once
// The CD player for host programs, under plain C names: a player is an
// opaque handle made by CDAudioCreate and freed by CDAudioDestroy.  A null
// player does nothing and answers 0.  CDAudioLastError keeps the last error
// reported through these functions.
#include <cstdint>

extern "C" {
void* CDAudioCreate();
void CDAudioDestroy(void* player);
uint32_t CDAudioLastError(void* player);
void CDAudioPlayTrack(void* player, uint32_t track);
// flags: bit 0 shuffle, bit 1 loop, bit 2 keep a playing track (16 bits);
// list: zero-terminated track numbers, or null for the tracks first..last.
void CDAudioPlayTracks(void* player, int32_t flags, uint32_t first, uint32_t last, const uint32_t* list);
void CDAudioStop(void* player);
void CDAudioPause(void* player);
void CDAudioResume(void* player);
void CDAudioContinue(void* player);
void CDAudioNoContinue(void* player);
int32_t CDAudioReady(void* player);
uint32_t CDAudioGetTrack(void* player);
uint32_t CDAudioNumberOfTracks(void* player);
uint32_t CDAudioStatusTypeTrack(void* player, uint32_t track);
void CDAudioSetVolume(void* player, int32_t percent);
void CDAudioSetVolumePermanent(void* player, int32_t percent);
int32_t CDAudioGetVolume(void* player);
}
