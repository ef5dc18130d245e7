/*
 * Plays CD tracks through MCI from a zero-terminated list. PlayTracks builds the list and PlayNext
 * picks the entry that PlayTrack starts; when it ends, the success message reaches Notify, and
 * Continue moves on. A failing command other than Open runs Close from inside the call, even
 * during a status query, so PlayTracks, PlayNext and PlayTrack check the state again afterwards.
 * Positions are TMSF values, except while PlayTrack reads a length.
 */
#include "VodororDLL/sound/CDAudio.h"

#include <cstring>
#include <vector>

#include "Platform/kernel/Random.h"
#include "Platform/time/Time.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Sources/TraceLog.h"

CDAudio::CDAudio() {
    if (Open(MCI_DEVTYPE_CD_AUDIO, 0) != 0) return;
    // Cleared before the next command: Close returns at once while this is set, so a failing
    // SetTimeFormat could not close the device.
    m_bClosed = 0;
    SetTimeFormat(MCI_FORMAT_TMSF);
    platform::crt::srand(timeGetTime());
    m_pDummyWindow->SetOnMessage(MM_MCINOTIFY, static_cast<DummyWindow::HandlervWLR>(&CDAudio::Notify));
    m_pDummyWindow->SetOnMessage(WM_CLOSE, static_cast<DummyWindow::Handlerv_>(&CDAudio::Close));
}

CDAudio::~CDAudio() {
    Stop();
    // The base close is used so that an ordinary destruction does not call the close handler.
    Mci::Close();
    FreeTracks();
}

void CDAudio::OnMciError(const char* operation, unsigned long, char*) {
    // A failed open is left to the caller: the constructor stays closed, and Resume calls Close
    // itself.
    if (std::strcmp(operation, "Open") == 0) {
        QVDebugMonitor(kChannel, "CDAudio::OnMciError Open not successful");
        return;
    }
    Close();
}

int CDAudio::Ready() { return Status(MCI_STATUS_MEDIA_PRESENT, 0) != 0 ? 1 : 0; }

DWORD CDAudio::StatusMediaPresent() { return Status(MCI_STATUS_MEDIA_PRESENT, 0); }

DWORD CDAudio::StatusTypeTrack(DWORD track) { return Status(MCI_CDA_STATUS_TYPE_TRACK, track); }

DWORD CDAudio::GetNumberOfTracks() { return Status(MCI_STATUS_NUMBER_OF_TRACKS, 0); }

DWORD CDAudio::GetTrack() {
    // Without a playing device the last known number is the answer, which is 0 after Stop.
    if (StatusPlaying()) m_dwTrack = Status(MCI_STATUS_CURRENT_TRACK, 0);
    return m_dwTrack;
}

void CDAudio::FreeTracks() {
    delete[] m_pTracks;
    m_pTracks = nullptr;
}

int CDAudio::TrackCount() const {
    int count = 0;
    if (m_pTracks != nullptr)
        while (m_pTracks[count] != 0) ++count;
    return count;
}

void CDAudio::PlayTracks(short flags, DWORD first, DWORD last, const DWORD* list) {
    if (StatusMediaPresent() == 0) return;
    m_sPlayFlags = flags;
    FreeTracks();

    std::vector<DWORD> tracks;
    if (list != nullptr) {
        for (const DWORD* entry = list; *entry != 0; ++entry)
            if (StatusTypeTrack(*entry) == MCI_CDA_TRACK_AUDIO) tracks.push_back(*entry);
    } else {
        if (first == 0) first = 1;
        if (last == 0) last = GetNumberOfTracks();
        // The test for 0 ends the loop if track wraps round after the largest DWORD.
        for (DWORD track = first; track <= last && track != 0; ++track)
            if (StatusTypeTrack(track) == MCI_CDA_TRACK_AUDIO) tracks.push_back(track);
    }
    // A failing status query closed the player.
    if (m_bClosed) return;
    // One entry more for the terminator; an empty selection becomes a list holding just 0, which
    // PlayNext takes as the end.
    m_pTracks = new DWORD[tracks.size() + 1];
    for (std::size_t i = 0; i < tracks.size(); ++i) m_pTracks[i] = tracks[i];
    m_pTracks[tracks.size()] = 0;
    const int count = static_cast<int>(tracks.size());

    if ((flags & kShuffle) && count > 1) {
        for (int pass = 0; pass < 5; ++pass) {
            for (int j = 0; j < count; ++j) {
                const int k = platform::crt::rand() % count;
                const DWORD swap = m_pTracks[j];
                m_pTracks[j] = m_pTracks[k];
                m_pTracks[k] = swap;
            }
        }
    }
    // With -1 the next PlayNext starts at entry 0.
    if (flags & kLoop) m_nTrackIndex = -1;
    if (flags & kKeepPlaying) {
        if (StatusPlaying()) m_dwTrack = Status(MCI_STATUS_CURRENT_TRACK, 0);
        if (m_dwTrack != 0) {
            // The current track plays on, and looping continues after its place in the new list,
            // or at the start if it is not there.
            m_nTrackIndex = -1;
            for (int i = 0; i < count; ++i)
                if (m_pTracks[i] == m_dwTrack) m_nTrackIndex = i;
            return;
        }
    }
    PlayNext();
}

void CDAudio::PlayNext() {
    const int count = TrackCount();
    if (count == 0) {
        m_bPlaying = 0;
        m_dwTrack = 0;
        return;
    }
    int position = 0;
    if (m_sPlayFlags & kLoop) {
        position = m_nTrackIndex + 1;
        // Wraps after the last entry: with three tracks, index 1 leads to 2, and index 2 leads to
        // 0.
        if (m_nTrackIndex >= count - 1 || position < 0) position = 0;
    }
    PlayTrack(m_pTracks[position]);
    // A failing play closed the player and freed the list.
    if (m_pTracks == nullptr) return;
    m_nTrackIndex = position;
    // Without looping the list is used up from the front, terminator included: 3, 5, 7, 0 becomes
    // 5, 7, 0.
    if (!(m_sPlayFlags & kLoop)) std::memmove(m_pTracks + position, m_pTracks + position + 1, (count - position) * sizeof(DWORD));
}

void CDAudio::PlayTrack(DWORD track) {
    if (StatusMediaPresent() == 0 || track > GetNumberOfTracks()) return;
    // Read while the format is still TMSF, since the end is worked out from minutes, seconds and
    // frames.
    m_dwTrackEnd = StatusTrackEndPosition(track);
    // Continue compares the length with a millisecond clock. TMSF must be back before Play, whose
    // positions are packed that way.
    SetTimeFormat(MCI_FORMAT_MILLISECONDS);
    m_dwTrackLength = Status(MCI_STATUS_LENGTH, track);
    SetTimeFormat(MCI_FORMAT_TMSF);
    Play(MCI_MAKE_TMSF(static_cast<BYTE>(track), 0, 0, 0), m_dwTrackEnd, m_hWnd);
    if (m_bClosed) return;
    m_bPlaying = 1;
    m_dwPlayStart = timeGetTime();
    m_dwTrack = track;
    WY_TRACE(0, "CDAudio::PlayTrack - Playing track %d", static_cast<int>(track));
}

void CDAudio::Stop() {
    Mci::Stop();
    m_bPlaying = 0;
    m_dwTrack = 0;
}

void CDAudio::Pause() {
    if (m_dwPauseTime != 0) return;
    m_dwPauseTime = timeGetTime();
    // The position must be read before the device is stopped and closed.
    m_dwPausePosition = Status(MCI_STATUS_POSITION, 0);
    Stop();
    Mci::Close();
    m_bPlaying = 0;
}

void CDAudio::Resume() {
    if (m_dwPauseTime == 0) return;
    if (Open(MCI_DEVTYPE_CD_AUDIO, 0) != 0) {
        Close();
        return;
    }
    SetTimeFormat(MCI_FORMAT_TMSF);
    // Moves the start by the length of the pause: started at 1000, paused at 5000 and resumed at
    // 9000 gives 5000, so 4000 ms count as played.
    m_dwPlayStart += timeGetTime() - m_dwPauseTime;
    m_dwPauseTime = 0;
    m_bPlaying = 1;
    Play(m_dwPausePosition, m_dwTrackEnd, m_hWnd);
}

void CDAudio::Continue() {
    m_bContinue = 1;
    if (!m_bPlaying || StatusPlaying()) return;
    const DWORD elapsed = timeGetTime() - m_dwPlayStart;
    // Less than five seconds from the end counts as finished: of 180000 ms, 176000 leads to the
    // next track, while 60000 restarts the same track at one minute.
    if (m_dwTrackLength < elapsed + 5000) {
        PlayNext();
        return;
    }
    // A second has 75 frames, or 3 in 40 ms: 61500 ms becomes minute 1, second 1, frame 37.
    const DWORD from = MCI_MAKE_TMSF(static_cast<BYTE>(m_dwTrack), static_cast<BYTE>(elapsed / 60000),
                                     static_cast<BYTE>(elapsed / 1000 % 60), static_cast<BYTE>(3 * elapsed / 40 % 75));
    Play(from, m_dwTrackEnd, m_hWnd);
}

void CDAudio::Notify(WPARAM code, LPARAM, bool& handled) {
    handled = true;
    switch (code) {
        case MCI_NOTIFY_SUCCESSFUL:
            QVDebugMonitor(kChannel, "cdaudio::notify - Command Successful");
            // After NoContinue the current track ends without a successor.
            if (m_bContinue) Continue();
            break;
        case MCI_NOTIFY_SUPERSEDED:
        case MCI_NOTIFY_ABORTED:
            QVDebugMonitor(kChannel, "cdaudio::notify - new command changes old");
            break;
        case MCI_NOTIFY_FAILURE:
            QVDebugMonitor(kChannel, "cdaudio::notify - device error: closing Device now");
            Close();
            break;
        default:
            break;
    }
}

void CDAudio::Close() {
    if (m_bClosed) return;
    // Set first, because a failing Stop or Mci::Close below comes back here through OnMciError and
    // must end at the test above.
    m_bClosed = 1;
    // The error that closed the player stays readable: the stop and close
    // below would overwrite it.
    const DWORD error = m_dwError;
    char text[sizeof m_szError];
    std::memcpy(text, m_szError, sizeof text);
    Stop();
    Mci::Close();
    if (error != 0) {
        m_dwError = error;
        std::memcpy(m_szError, text, sizeof text);
    }
    FreeTracks();
    // Called last, when the device is released, the list is freed and IsClosed already answers 1.
    if (m_pfnCloseNotify != nullptr) m_pfnCloseNotify();
}
