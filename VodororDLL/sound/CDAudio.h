#pragma once
// The CD player: plays a list of tracks of the audio CD, one after the other
// (shuffled, looping or keeping a playing track as asked), pauses by
// releasing the drive and resumes where it was.  The drive's play
// notifications arrive at the player's own hidden window and play the next
// track; a failure closes the player for good and tells its close handler.
#include "Platform/win32/WinTypes.h"
#include "VodororDLL/runtime/pages/EngineWindow.h"
#include "VodororDLL/sound/CDVolume.h"
#include "VodororDLL/sound/Mci.h"

// The dispatcher's client part comes first: the handlers registered with
// the dummy window are called on it.
class CDAudio : public DWndClient, public Mci, public CDVolume {
public:
    // Play flags.
    static constexpr short kShuffle = 1;
    static constexpr short kLoop = 2;
    static constexpr short kKeepPlaying = 4;

    CDAudio();
    ~CDAudio() override;

    void OnMciError(const char* operation, unsigned long error, char* text) override;
    DWndClient* PtrUmbastler() override { return this; }

    int Ready();
    DWORD StatusMediaPresent();
    DWORD StatusTypeTrack(DWORD track);
    DWORD GetNumberOfTracks();
    DWORD GetTrack();

    // Plays the audio tracks of the zero-terminated list, else the audio
    // tracks first..last (0: the first, respectively the last of the disc).
    void PlayTracks(short flags, DWORD first, DWORD last, const DWORD* list);
    void Stop();
    void Pause();
    void Resume();
    void Continue();
    void NoContinue() { m_bContinue = 0; }
    void SetCloseNotifyHandler(void (*handler)()) { m_pfnCloseNotify = handler; }

    int IsClosed() const { return m_bClosed; }

    DWORD m_dwPlayStart = 0;
    DWORD m_dwPauseTime = 0;
    DWORD m_dwTrackLength = 0;
    int m_bPlaying = 0;
    DWORD m_dwTrackEnd = 0;
    DWORD m_dwPausePosition = 0;
    DWORD m_dwTrack = 0;
    int m_bContinue = 1;
    short m_sPlayFlags = 0;
    DWORD* m_pTracks = nullptr;  // owned, zero-terminated
    int m_nTrackIndex = 0;
    int m_bClosed = 1;
    void (*m_pfnCloseNotify)() = nullptr;

private:
    void PlayNext();
    void PlayTrack(DWORD track);
    void Notify(WPARAM code, LPARAM device, bool& handled);
    // Closes the player for good (once), then tells the close handler.
    void Close();
    void FreeTracks();
    int TrackCount() const;
};
