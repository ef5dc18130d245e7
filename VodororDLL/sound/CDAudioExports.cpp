/*
 * Wraps CDAudio in C functions that take the player as an untyped pointer. Each call casts the
 * handle back and forwards to the method, after a null check where one is needed. The error value
 * is shared by all players, so it can still be read when creation failed and there is no handle.
 */
#include "VodororDLL/sound/CDAudioExports.h"

#include "Platform/qvimage/DebugMonitor.h"
#include "VodororDLL/sound/CDAudio.h"

namespace {

uint32_t s_lastError = 0;

// The handle must be the very pointer CDAudioCreate returned: CDAudio has several bases, and a
// pointer to one of them may have another address.
CDAudio* Player(void* handle) { return static_cast<CDAudio*>(handle); }

}  // namespace

extern "C" {

void* CDAudioCreate() {
    auto* player = new CDAudio;
    // Taken before the delete below. It covers a failed open as well as a failed time format,
    // whose code Close preserves.
    s_lastError = player->GetError();
    if (s_lastError != 0) {
        QVDebugMonitor("VodororDLL_MCI", "wymci CDAudioCreate - new CDAudio failed");
        delete player;
        return nullptr;
    }
    return player;
}

// A null handle is harmless here, since delete ignores it.
void CDAudioDestroy(void* player) { delete Player(player); }

uint32_t CDAudioLastError(void* player) {
    // This is the result of the player's latest command, so a later success can set it back to 0.
    if (player != nullptr) s_lastError = Player(player)->GetError();
    return s_lastError;
}

void CDAudioPlayTrack(void* player, uint32_t track) {
    // The one track is both ends of the range; track 0 therefore plays all audio tracks of the
    // disc.
    if (player != nullptr) Player(player)->PlayTracks(0, track, track, nullptr);
}

void CDAudioPlayTracks(void* player, int32_t flags, uint32_t first, uint32_t last, const uint32_t* list) {
    // The caller keeps its list: PlayTracks copies the entries before it returns.
    if (player != nullptr) Player(player)->PlayTracks(static_cast<short>(flags), first, last, list);
}

void CDAudioStop(void* player) {
    if (player != nullptr) Player(player)->Stop();
}

void CDAudioPause(void* player) {
    if (player != nullptr) Player(player)->Pause();
}

void CDAudioResume(void* player) {
    if (player != nullptr) Player(player)->Resume();
}

void CDAudioContinue(void* player) {
    if (player != nullptr) Player(player)->Continue();
}

void CDAudioNoContinue(void* player) {
    if (player != nullptr) Player(player)->NoContinue();
}

int32_t CDAudioReady(void* player) { return player != nullptr ? Player(player)->Ready() : 0; }

uint32_t CDAudioGetTrack(void* player) { return player != nullptr ? Player(player)->GetTrack() : 0; }

uint32_t CDAudioNumberOfTracks(void* player) {
    return player != nullptr ? Player(player)->GetNumberOfTracks() : 0;
}

uint32_t CDAudioStatusTypeTrack(void* player, uint32_t track) {
    return player != nullptr ? Player(player)->StatusTypeTrack(track) : 0;
}

void CDAudioSetVolume(void* player, int32_t percent) {
    // The devices are shared, so this affects every player; the last one destroyed puts the
    // recorded volumes back.
    if (player != nullptr) Player(player)->SetVolume(static_cast<short>(percent), 0);
}

void CDAudioSetVolumePermanent(void* player, int32_t percent) {
    if (player != nullptr) Player(player)->SetVolume(static_cast<short>(percent), 1);
}

int32_t CDAudioGetVolume(void* player) { return player != nullptr ? Player(player)->GetVolume() : 0; }

}  // extern "C"
