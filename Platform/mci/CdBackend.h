#pragma once
// What the CD-audio device of MCI (MciSystem.h) and the auxiliary volume talk
// to: a CD drive.  A backend opens the drive; an open drive answers its table
// of contents, plays a range of frames, pauses, resumes and stops, reports
// its audio status from the sub-channel, and reads and sets its output
// volume (0-255 per channel).
//
// Backends are chosen by name from one table (CdBackend.cpp): "linux" (the
// first entry and the default: the Linux CD-ROM ioctls on the drive's device
// node), and the backends a library linked into the program adds (the
// tests' library adds "fake", a scripted disc, Platform/testing/
// FakeCdBackend.h; a shipped program has none).  OZMAR_CD_BACKEND names
// the process's backend, read once at the first use; an unset name, or one
// the table does not have (so "fake" in a shipped program), gives the first
// one.  Tests install a FakeCdBackend with SelectCdBackend.
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "Platform/kernel/BackendChoice.h"

namespace platform::mci {

// Frames of 1/75 s on the disc, counted from the disc's start (MSF 00:00:00),
// so that frame = (minutes * 60 + seconds) * 75 + frames.
constexpr std::uint32_t kFramesPerSecond = 75;

struct CdTrack {
    int number = 0;
    bool data = false;          // the control field's data-track bit
    std::uint32_t start = 0;    // first frame
};

struct CdToc {
    std::vector<CdTrack> tracks;  // in disc order
    std::uint32_t leadOut = 0;    // first frame after the last track
};

enum class CdAudioState { None, Playing, Paused, Completed, Error };

struct CdSubChannel {
    CdAudioState state = CdAudioState::None;
    std::uint32_t position = 0;  // current frame
    int track = 0;               // current track number (0: none known)
};

class CdDrive {
public:
    virtual ~CdDrive() = default;
    virtual bool MediaPresent() = 0;
    // False when the table cannot be read (no disc, drive error).
    virtual bool ReadToc(CdToc& toc) = 0;
    // Plays frames [start, end): false when the drive refuses.
    virtual bool Play(std::uint32_t start, std::uint32_t end) = 0;
    virtual bool Pause() = 0;
    virtual bool Resume() = 0;
    virtual bool Stop() = 0;
    virtual bool SubChannel(CdSubChannel& status) = 0;
    virtual bool GetVolume(std::uint8_t& left, std::uint8_t& right) = 0;
    virtual bool SetVolume(std::uint8_t left, std::uint8_t right) = 0;
};

class CdBackend {
public:
    virtual ~CdBackend() = default;
    virtual const char* Name() const = 0;
    // Opens the drive; null when there is none or it cannot be opened.
    virtual std::unique_ptr<CdDrive> Open() = 0;
    // How often, in ms, a play with a notification is polled on a thread of
    // its own; 0: never (the owner calls PollCdNotifications).
    virtual unsigned PollInterval() const = 0;
};

using CdBackendEntry = platform::BackendEntry<CdBackend>;

// The table; the first entry is the default.
std::vector<CdBackendEntry> CdBackendTable();
// Adds a backend to the table when the program starts (a name the table has
// already keeps its backend).
void AddCdBackend(const CdBackendEntry& entry);
// The backend of that name (letter case ignored), made at first use and kept;
// null for a name the table does not have.
CdBackend* CdBackendNamed(std::string_view name);
// The installed backend, else the process's choice (OZMAR_CD_BACKEND).
CdBackend& CurrentCdBackend();
// Installs the backend of drives opened from now on (null: the process's
// choice again) and answers the previous one.  It must outlive what it opened.
CdBackend* SelectCdBackend(CdBackend* backend);

}  // namespace platform::mci
