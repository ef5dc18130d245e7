/*
 * Carries out MCI commands for CD-audio devices and the auxiliary volume calls on drives opened
 * through the current backend. mciSendCommandA sends open, close and system queries to functions
 * that lock for themselves; other commands look up the device id and run with the devices' lock
 * held. Positions become disc frames on the way in and the device's time format on the way out,
 * using a table of contents read afresh for the command. A play's notification stays pending in
 * its device until a later command ends it or a poll, from the device's thread or
 * PollCdNotifications, sees the play finish.
 */
#include "Platform/mci/MciSystem.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "Platform/mci/CdBackend.h"
#include "Platform/ui/Messages.h"

namespace platform::mci {

namespace {

// One open CD-audio device.
struct Device {
    std::unique_ptr<CdDrive> drive;
    // Governs both the positions a caller passes in and those it gets back, until MCI_SET changes
    // it.
    DWORD timeFormat = MCI_FORMAT_MSF;
    HWND notifyWindow = nullptr;  // the pending play notification's window
    // Guarded by the devices' lock. Post clears it before sending, so one play gives at most one
    // notification.
    bool notifyPending = false;
    // A disc frame, whatever the time format. MCI_SEEK writes it, and a play without MCI_FROM
    // begins there unless the drive is playing or paused.
    std::uint32_t seekPosition = 0;
    // The poll thread of backends with an interval.
    std::thread poller;
    // Guards pollerStop alone. The poll thread lets go of it before taking the devices' lock, so
    // the two are not held together.
    std::mutex pollerMutex;
    std::condition_variable pollerWake;
    bool pollerStop = false;
};

struct Devices {
    std::mutex mutex;
    // Shared ownership lets Close and the poll thread go on using a device after it has left the
    // map.
    std::map<MCIDEVICEID, std::shared_ptr<Device>> open;
    MCIDEVICEID next = 1;
};

Devices& State() {
    static auto* devices = new Devices;  // never destroyed: poll threads may outlive static destructors
    return *devices;
}

// Ends the pending notification with the given code, and does nothing when there is none, so
// commands can call it without checking. Needs the devices' lock, like the fields it changes.
void Post(Device& device, MCIDEVICEID id, WPARAM code) {
    if (!device.notifyPending) return;
    device.notifyPending = false;
    PostMessageA(device.notifyWindow, MM_MCINOTIFY, code, static_cast<LPARAM>(id));
}

// Called with the devices' lock held.
void PollDevice(MCIDEVICEID id, Device& device) {
    if (!device.notifyPending) return;
    CdSubChannel status;
    // Playing and Paused match neither branch and leave the notification pending for the next
    // poll. None counts as a finished play, just as Completed does.
    if (!device.drive->SubChannel(status) || status.state == CdAudioState::Error) {
        Post(device, id, MCI_NOTIFY_FAILURE);
    } else if (status.state == CdAudioState::Completed || status.state == CdAudioState::None) {
        Post(device, id, MCI_NOTIFY_SUCCESSFUL);
    }
}

// The thread takes a strong reference for each round, including the wait, so dropping the other
// references does not end it while it sleeps. StopPoller is what ends it promptly.
void StartPoller(MCIDEVICEID id, const std::shared_ptr<Device>& device, unsigned interval) {
    std::weak_ptr<Device> weak = device;
    device->poller = std::thread([id, weak, interval] {
        for (;;) {
            std::shared_ptr<Device> self = weak.lock();
            if (!self) return;
            {
                std::unique_lock<std::mutex> lock(self->pollerMutex);
                // The predicate is tested before sleeping as well, so a stop set before the wait
                // begins is not missed. A timeout gives false and goes on to the poll.
                if (self->pollerWake.wait_for(lock, std::chrono::milliseconds(interval),
                                              [&] { return self->pollerStop; }))
                    return;
            }
            // Close may have removed the device by now. It has then cleared the pending
            // notification under this same lock, so PollDevice returns without touching the drive.
            std::lock_guard<std::mutex> lock(State().mutex);
            PollDevice(id, *self);
        }
    });
}

// Must be called without the devices' lock: the thread may be waiting for that lock to poll, and
// the join would then never return.
void StopPoller(Device& device) {
    {
        std::lock_guard<std::mutex> lock(device.pollerMutex);
        device.pollerStop = true;
    }
    device.pollerWake.notify_all();
    // Not joinable when the backend has no poll interval and no thread was started.
    if (device.poller.joinable()) {
        // A thread cannot join itself, so on the poll thread it is detached instead.
        if (device.poller.get_id() == std::this_thread::get_id())
            device.poller.detach();
        else
            device.poller.join();
    }
}

// ---- time formats ------------------------------------------------------------

struct Disc {
    // Filled by ReadToc inside each command that needs it and not kept in the device, so a changed
    // disc is seen by the next command.
    CdToc toc;
    // First frame and length of track `number`; false when it has none.
    bool Track(int number, std::uint32_t& start, std::uint32_t& length) const {
        for (std::size_t i = 0; i < toc.tracks.size(); ++i) {
            if (toc.tracks[i].number != number) continue;
            start = toc.tracks[i].start;
            // A track runs to the start of the next one, the last to the lead-out. With starts 150
            // and 15150, the first is 15000 frames long, or 200 seconds. An end before the start
            // gives length 0 instead of wrapping round.
            const std::uint32_t end = i + 1 < toc.tracks.size() ? toc.tracks[i + 1].start : toc.leadOut;
            length = end > start ? end - start : 0;
            return true;
        }
        // The outputs are left untouched here, so callers that ignore the result set them to 0
        // first.
        return false;
    }
    // Takes the last track starting at or before the frame, which relies on disc order. With
    // starts 150 and 15150, frame 15149 is in the first track and 15150 in the second. A frame
    // before the first track counts as the first; an empty table gives 0.
    int TrackAt(std::uint32_t frame) const {
        int number = toc.tracks.empty() ? 0 : toc.tracks.front().number;
        for (const CdTrack& track : toc.tracks)
            if (track.start <= frame) number = track.number;
        return number;
    }
    // The first track need not start at frame 0, so this is the lower bound for plays and the
    // default seek target.
    std::uint32_t Start() const { return toc.tracks.empty() ? 0 : toc.tracks.front().start; }
};

// Frame 15150 is 202 seconds, so it packs as 3:22:00, or 0x001603. Minutes are cut to a byte, so
// values up to 255:59:74 fit.
DWORD Msf(std::uint32_t frames) {
    return MCI_MAKE_MSF(static_cast<BYTE>(frames / (60 * kFramesPerSecond)),
                        static_cast<BYTE>(frames / kFramesPerSecond % 60), static_cast<BYTE>(frames % kFramesPerSecond));
}

// The inverse of Msf: 3:22:00 gives (180 + 22) * 75 = 15150. Fields are not range-checked; 75
// seconds simply counts as 1:15.
std::uint32_t MsfFrames(BYTE m, BYTE s, BYTE f) { return (m * 60u + s) * kFramesPerSecond + f; }

// A length in the device's format (TMSF answers lengths as MSF).
DWORD LengthIn(DWORD format, std::uint32_t frames) {
    // The product is taken in 64 bits because frames * 1000 passes 32 bits above 4294967 frames.
    // The division rounds down, so one frame is 13 ms.
    if (format == MCI_FORMAT_MILLISECONDS) return static_cast<DWORD>(std::uint64_t{frames} * 1000 / kFramesPerSecond);
    return Msf(frames);
}

// A disc position in the device's format.
DWORD PositionIn(DWORD format, const Disc& disc, std::uint32_t frame) {
    // Milliseconds and MSF count from the disc's start, while TMSF counts from the start of the
    // track the frame lies in.
    switch (format) {
        case MCI_FORMAT_MILLISECONDS:
            return static_cast<DWORD>(std::uint64_t{frame} * 1000 / kFramesPerSecond);
        case MCI_FORMAT_TMSF: {
            const int number = disc.TrackAt(frame);
            std::uint32_t start = 0, length = 0;
            disc.Track(number, start, length);
            // With a track 2 starting at 15150, frame 15300 is 150 frames in and answers track 2,
            // 0:02:00. A frame before the first track answers time 0 in that track.
            const DWORD msf = Msf(frame >= start ? frame - start : 0);
            return MCI_MAKE_TMSF(static_cast<BYTE>(number), MCI_MSF_MINUTE(msf), MCI_MSF_SECOND(msf),
                                 MCI_MSF_FRAME(msf));
        }
        default:
            return Msf(frame);
    }
}

// A position given in the device's format as a disc frame; false when it is
// off the disc.
bool FrameOf(DWORD format, const Disc& disc, DWORD value, std::uint32_t& frame) {
    switch (format) {
        case MCI_FORMAT_MILLISECONDS:
            // Rounds down as PositionIn does, so 13 ms, the answer for frame 1, comes back as
            // frame 0.
            frame = static_cast<std::uint32_t>(std::uint64_t{value} * kFramesPerSecond / 1000);
            break;
        case MCI_FORMAT_TMSF: {
            std::uint32_t start = 0, length = 0;
            // The track must exist, but the time within it is not held to the track's length, so a
            // long time reaches into later tracks.
            if (!disc.Track(MCI_TMSF_TRACK(value), start, length)) return false;
            frame = start + MsfFrames(MCI_TMSF_MINUTE(value), MCI_TMSF_SECOND(value), MCI_TMSF_FRAME(value));
            break;
        }
        default:
            frame = MsfFrames(MCI_MSF_MINUTE(value), MCI_MSF_SECOND(value), MCI_MSF_FRAME(value));
            break;
    }
    // The lead-out itself is accepted because it is a valid exclusive end for a play and the
    // target of a seek to the end. Play turns it down as a start.
    return frame <= disc.toc.leadOut;
}

// Cuts the text to fit and always terminates it: "CD Audio" in a buffer of 5 becomes "CD A". A
// null or zero-sized buffer is skipped without an error to the caller.
void CopyText(const char* text, LPSTR buffer, DWORD size) {
    if (buffer == nullptr || size == 0) return;
    std::strncpy(buffer, text, size - 1);
    buffer[size - 1] = '\0';
}

// ---- commands ----------------------------------------------------------------

MCIERROR Open(DWORD flags, MCI_OPEN_PARMSA* parms) {
    if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    // Devices open by numeric type, so both flags are required; a type given as a name string is
    // refused.
    if (!(flags & MCI_OPEN_TYPE) || !(flags & MCI_OPEN_TYPE_ID)) return MCIERR_UNSUPPORTED_FUNCTION;
    // The pointer field carries a number here: the low word is the type and the high word an
    // ordinal, which is ignored. 66052 (65536 + 516) is therefore CD audio too.
    const auto type = static_cast<UINT>(reinterpret_cast<std::uintptr_t>(parms->lpstrDeviceType) & 0xFFFF);
    if (type != MCI_DEVTYPE_CD_AUDIO) return MCIERR_UNSUPPORTED_FUNCTION;
    CdBackend& backend = CurrentCdBackend();
    auto device = std::make_shared<Device>();
    // Opened before taking the devices' lock, so a slow drive does not hold up commands to other
    // devices.
    device->drive = backend.Open();
    if (!device->drive) return MCIERR_DEVICE_NOT_INSTALLED;
    Devices& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    const MCIDEVICEID id = state.next++;
    // Keeps 0 from being given out as an id when the counter wraps.
    if (state.next == 0) state.next = 1;
    // The lock is still held, so the thread's first poll cannot run before the device is in the
    // map.
    if (backend.PollInterval() != 0) StartPoller(id, device, backend.PollInterval());
    state.open[id] = device;
    parms->wDeviceID = id;
    return 0;
}

MCIERROR SysInfo(DWORD flags, MCI_SYSINFO_PARMSA* parms) {
    if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if (parms->wDeviceType != MCI_DEVTYPE_CD_AUDIO) return MCIERR_UNSUPPORTED_FUNCTION;
    // A trial opening: the drive is closed again at the end of this statement.
    const bool drive = CurrentCdBackend().Open() != nullptr;
    if (flags & MCI_SYSINFO_QUANTITY) {
        // The count is returned as a binary DWORD in the text buffer, hence the size check, and is
        // copied bytewise because a char buffer need not be aligned.
        if (parms->lpstrReturn == nullptr || parms->dwRetSize < sizeof(DWORD)) return MCIERR_MISSING_PARAMETER;
        const DWORD count = drive ? 1 : 0;
        std::memcpy(parms->lpstrReturn, &count, sizeof count);
        return 0;
    }
    if (flags & (MCI_SYSINFO_NAME | MCI_SYSINFO_INSTALLNAME)) {
        // Device numbers count from 1, and there is at most one drive to name.
        if (!drive || parms->dwNumber != 1) return MCIERR_OUTOFRANGE;
        CopyText("cdaudio", parms->lpstrReturn, parms->dwRetSize);
        return 0;
    }
    return MCIERR_MISSING_PARAMETER;
}

// Called with the devices' lock held.
MCIERROR Status(Device& device, DWORD flags, MCI_STATUS_PARMS* parms) {
    if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    if (!(flags & MCI_STATUS_ITEM)) return MCIERR_MISSING_PARAMETER;
    CdDrive& drive = *device.drive;
    // These items are answered before the table of contents is read, so they work without a disc.
    switch (parms->dwItem) {
        case MCI_STATUS_MEDIA_PRESENT:
            parms->dwReturn = drive.MediaPresent() ? TRUE : FALSE;
            return 0;
        case MCI_STATUS_READY:
            parms->dwReturn = TRUE;
            return 0;
        case MCI_STATUS_TIME_FORMAT:
            parms->dwReturn = device.timeFormat;
            return 0;
        case MCI_STATUS_MODE: {
            CdSubChannel status;
            // Without a readable sub-channel the mode rests on the disc alone: stopped when one is
            // present, open when not.
            if (!drive.MediaPresent() || !drive.SubChannel(status)) {
                parms->dwReturn = drive.MediaPresent() ? MCI_MODE_STOP : MCI_MODE_OPEN;
                return 0;
            }
            // None, Completed and Error all read as stopped.
            parms->dwReturn = status.state == CdAudioState::Playing  ? MCI_MODE_PLAY
                              : status.state == CdAudioState::Paused ? MCI_MODE_PAUSE
                                                                     : MCI_MODE_STOP;
            return 0;
        }
        default:
            break;
    }
    Disc disc;
    if (!drive.MediaPresent() || !drive.ReadToc(disc.toc)) return MCIERR_DEVICE_NOT_READY;
    const bool withTrack = (flags & MCI_TRACK) != 0;
    std::uint32_t start = 0, length = 0;
    // Checked for whichever item follows, so a bad track number fails even an item that does not
    // use the track.
    if (withTrack && !disc.Track(static_cast<int>(parms->dwTrack), start, length)) return MCIERR_OUTOFRANGE;
    switch (parms->dwItem) {
        case MCI_STATUS_NUMBER_OF_TRACKS:
            parms->dwReturn = static_cast<DWORD>(disc.toc.tracks.size());
            return 0;
        case MCI_STATUS_LENGTH:
            // The whole disc's length leaves out the frames before the first track: a lead-out of
            // 30150 and a start of 150 give 30000 frames, or 6:40:00.
            parms->dwReturn = LengthIn(device.timeFormat, withTrack ? length : disc.toc.leadOut - disc.Start());
            return 0;
        case MCI_STATUS_POSITION: {
            // A given track comes first, then MCI_STATUS_START, then the drive's own position. The
            // seek target stands when the drive cannot report or has no audio status.
            std::uint32_t frame = device.seekPosition;
            if (withTrack) {
                frame = start;
            } else if (flags & MCI_STATUS_START) {
                frame = disc.Start();
            } else {
                CdSubChannel status;
                if (drive.SubChannel(status) && status.state != CdAudioState::None) frame = status.position;
            }
            parms->dwReturn = PositionIn(device.timeFormat, disc, frame);
            return 0;
        }
        case MCI_STATUS_CURRENT_TRACK: {
            CdSubChannel status;
            std::uint32_t frame = device.seekPosition;
            if (drive.SubChannel(status) && status.state != CdAudioState::None) frame = status.position;
            parms->dwReturn = static_cast<DWORD>(disc.TrackAt(frame));
            return 0;
        }
        case MCI_CDA_STATUS_TYPE_TRACK:
            // The track was already found in the table above, so the loop below is sure to set an
            // answer.
            if (!withTrack) return MCIERR_MISSING_PARAMETER;
            for (const CdTrack& track : disc.toc.tracks)
                if (track.number == static_cast<int>(parms->dwTrack))
                    parms->dwReturn = track.data ? MCI_CDA_TRACK_OTHER : MCI_CDA_TRACK_AUDIO;
            return 0;
        default:
            return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

// Called with the devices' lock held.
MCIERROR Play(MCIDEVICEID id, Device& device, DWORD flags, MCI_PLAY_PARMS* parms) {
    // A plain play may come without a parameter block; these flags are the ones that read it.
    if ((flags & (MCI_FROM | MCI_TO | MCI_NOTIFY)) && parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
    Disc disc;
    if (!device.drive->MediaPresent() || !device.drive->ReadToc(disc.toc)) return MCIERR_DEVICE_NOT_READY;
    std::uint32_t from = device.seekPosition, to = disc.toc.leadOut;
    // A device that has not been sought still has position 0, which may lie before the first
    // track.
    if (from < disc.Start()) from = disc.Start();
    // A play without MCI_FROM goes on from the current frame while the drive is playing or paused,
    // so a new MCI_TO can move the end without a restart.
    if (!(flags & MCI_FROM)) {
        CdSubChannel status;
        if (device.drive->SubChannel(status) &&
            (status.state == CdAudioState::Playing || status.state == CdAudioState::Paused))
            from = status.position;
    }
    if ((flags & MCI_FROM) && !FrameOf(device.timeFormat, disc, parms->dwFrom, from)) return MCIERR_OUTOFRANGE;
    if ((flags & MCI_TO) && !FrameOf(device.timeFormat, disc, parms->dwTo, to)) return MCIERR_OUTOFRANGE;
    // Also refuses a play without MCI_FROM after a seek to the end, where both frames are the
    // lead-out.
    if (from >= to) return MCIERR_OUTOFRANGE;
    // Placed after the checks, so a play refused for its arguments leaves the earlier notification
    // pending. From here the earlier one is over, whether or not this play asks for its own.
    Post(device, id, MCI_NOTIFY_SUPERSEDED);
    if (!device.drive->Play(from, to)) return MCIERR_HARDWARE;
    // Recorded once the drive has accepted the play. The devices' lock keeps a poll from running
    // between the start and this.
    if (flags & MCI_NOTIFY) {
        device.notifyWindow = reinterpret_cast<HWND>(parms->dwCallback);
        device.notifyPending = true;
    }
    return 0;
}

// Called with the devices' lock held, which guards the device's fields and keeps polls out during
// the command. The meaning of parameters depends on the message.
MCIERROR DeviceCommand(MCIDEVICEID id, Device& device, UINT message, DWORD flags, DWORD_PTR parameters) {
    CdDrive& drive = *device.drive;
    switch (message) {
        case MCI_PLAY:
            return Play(id, device, flags, reinterpret_cast<MCI_PLAY_PARMS*>(parameters));
        case MCI_STOP:
            Post(device, id, MCI_NOTIFY_ABORTED);
            return drive.Stop() ? 0 : MCIERR_HARDWARE;
        case MCI_PAUSE:
            // A pause ends the notification for good: MCI_RESUME does not restore it, so a resumed
            // play finishes without a message.
            Post(device, id, MCI_NOTIFY_ABORTED);
            return drive.Pause() ? 0 : MCIERR_HARDWARE;
        case MCI_RESUME:
            return drive.Resume() ? 0 : MCIERR_HARDWARE;
        case MCI_SEEK: {
            Disc disc;
            if (!drive.MediaPresent() || !drive.ReadToc(disc.toc)) return MCIERR_DEVICE_NOT_READY;
            auto* parms = reinterpret_cast<MCI_SEEK_PARMS*>(parameters);
            // The start of the disc is the default, MCI_SEEK_TO_END replaces it, and MCI_TO
            // replaces both.
            std::uint32_t frame = disc.Start();
            if (flags & MCI_SEEK_TO_END) frame = disc.toc.leadOut;
            if (flags & MCI_TO) {
                if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
                if (!FrameOf(device.timeFormat, disc, parms->dwTo, frame)) return MCIERR_OUTOFRANGE;
            }
            // Comes after the target is checked, so a bad position neither stops the music nor
            // ends its notification.
            Post(device, id, MCI_NOTIFY_ABORTED);
            if (!drive.Stop()) return MCIERR_HARDWARE;
            // A seek just stops the drive and notes the frame for the next play. Stopping first
            // matters, since a playing drive's own position would take precedence over this one.
            device.seekPosition = frame;
            return 0;
        }
        case MCI_STATUS:
            return Status(device, flags, reinterpret_cast<MCI_STATUS_PARMS*>(parameters));
        case MCI_SET: {
            auto* parms = reinterpret_cast<MCI_SET_PARMS*>(parameters);
            // Tested before the time format, so a request that mixes the two is refused with
            // nothing changed.
            if (flags & (MCI_SET_DOOR_OPEN | MCI_SET_DOOR_CLOSED | MCI_SET_VIDEO)) return MCIERR_UNSUPPORTED_FUNCTION;
            if (flags & MCI_SET_TIME_FORMAT) {
                if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
                if (parms->dwTimeFormat != MCI_FORMAT_MILLISECONDS && parms->dwTimeFormat != MCI_FORMAT_MSF &&
                    parms->dwTimeFormat != MCI_FORMAT_TMSF)
                    return MCIERR_BAD_TIME_FORMAT;
                device.timeFormat = parms->dwTimeFormat;
            }
            return 0;
        }
        case MCI_GETDEVCAPS: {
            auto* parms = reinterpret_cast<MCI_GETDEVCAPS_PARMS*>(parameters);
            if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
            if (!(flags & MCI_GETDEVCAPS_ITEM)) return MCIERR_MISSING_PARAMETER;
            switch (parms->dwItem) {
                case MCI_GETDEVCAPS_DEVICE_TYPE: parms->dwReturn = MCI_DEVTYPE_CD_AUDIO; return 0;
                case MCI_GETDEVCAPS_HAS_AUDIO:
                case MCI_GETDEVCAPS_CAN_PLAY: parms->dwReturn = TRUE; return 0;
                case MCI_GETDEVCAPS_CAN_RECORD:
                case MCI_GETDEVCAPS_HAS_VIDEO:
                case MCI_GETDEVCAPS_USES_FILES:
                case MCI_GETDEVCAPS_COMPOUND_DEVICE:
                case MCI_GETDEVCAPS_CAN_EJECT:
                case MCI_GETDEVCAPS_CAN_SAVE: parms->dwReturn = FALSE; return 0;
                default: return MCIERR_UNSUPPORTED_FUNCTION;
            }
        }
        case MCI_INFO: {
            auto* parms = reinterpret_cast<MCI_INFO_PARMSA*>(parameters);
            if (parms == nullptr) return MCIERR_NULL_PARAMETER_BLOCK;
            if (!(flags & MCI_INFO_PRODUCT)) return MCIERR_UNSUPPORTED_FUNCTION;
            CopyText("CD Audio", parms->lpstrReturn, parms->dwRetSize);
            return 0;
        }
        default:
            return MCIERR_UNSUPPORTED_FUNCTION;
    }
}

MCIERROR Close(MCIDEVICEID id) {
    std::shared_ptr<Device> device;
    {
        Devices& state = State();
        std::lock_guard<std::mutex> lock(state.mutex);
        auto it = state.open.find(id);
        if (it == state.open.end()) return MCIERR_INVALID_DEVICE_ID;
        device = it->second;
        state.open.erase(it);
        // Done under the lock, so a poll that comes later finds nothing pending and leaves the
        // stopped drive alone.
        Post(*device, id, MCI_NOTIFY_ABORTED);
        device->drive->Stop();
    }
    // The lock has been released by now, as StopPoller requires; the local reference keeps the
    // device alive until the thread has ended.
    StopPoller(*device);
    return 0;
}

struct ErrorText {
    MCIERROR code;
    const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {MCIERR_INVALID_DEVICE_ID, "Invalid MCI device ID. Use the ID returned when opening the MCI device."},
    {MCIERR_HARDWARE, "There is a problem with your media device. Make sure it is working correctly or contact the device manufacturer."},
    {MCIERR_INVALID_DEVICE_NAME, "The specified device is not open or is not recognized by MCI."},
    {MCIERR_DEVICE_OPEN, "The device name is already being used as an alias by this application. Use a unique alias."},
    {MCIERR_MISSING_PARAMETER, "The specified command requires a parameter. Please supply one."},
    {MCIERR_UNSUPPORTED_FUNCTION, "The MCI device you are using does not support the specified command."},
    {MCIERR_DEVICE_NOT_READY, "The device is not ready."},
    {MCIERR_OUTOFRANGE, "The specified parameter is out of range for the specified command."},
    {MCIERR_FLAGS_NOT_COMPATIBLE, "The specified parameters cannot be used together."},
    {MCIERR_BAD_TIME_FORMAT, "The specified value for the time format is invalid."},
    {MCIERR_NULL_PARAMETER_BLOCK, "A null parameter block was passed to MCI."},
    {MCIERR_DEVICE_NOT_INSTALLED, "The specified device is not installed on the system."},
};

// The aux device 0 is the drive: opened for each call.
std::unique_ptr<CdDrive> AuxDrive(UINT_PTR device) {
    // The caller owns the result and closes the drive by dropping it. This opening is separate
    // from those of MCI devices and does not take their lock.
    if (device != 0) return nullptr;
    return CurrentCdBackend().Open();
}

}  // namespace

void PollCdNotifications() {
    Devices& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    for (auto& [id, device] : state.open) PollDevice(id, *device);
}

}  // namespace platform::mci

using namespace platform::mci;

MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters) {
    const auto flagWord = static_cast<DWORD>(flags);
    // Open and Close take the devices' lock themselves, and it is not recursive, so they must be
    // handled before it is taken below.
    if (message == MCI_OPEN) return Open(flagWord, reinterpret_cast<MCI_OPEN_PARMSA*>(parameters));
    if (message == MCI_SYSINFO) return SysInfo(flagWord, reinterpret_cast<MCI_SYSINFO_PARMSA*>(parameters));
    if (message == MCI_CLOSE) return Close(device);
    Devices& state = State();
    std::lock_guard<std::mutex> lock(state.mutex);
    auto it = state.open.find(device);
    if (it == state.open.end()) return MCIERR_INVALID_DEVICE_ID;
    const MCIERROR error = DeviceCommand(device, *it->second, message, flagWord, parameters);
    // Commands that finish at once report at once; a play reports at its end.
    if (error == 0 && message != MCI_PLAY && (flagWord & MCI_NOTIFY) && parameters != 0) {
        // Reading the block as the generic one works because every parameter block begins with
        // dwCallback.
        PostMessageA(reinterpret_cast<HWND>(reinterpret_cast<MCI_GENERIC_PARMS*>(parameters)->dwCallback),
                     MM_MCINOTIFY, MCI_NOTIFY_SUCCESSFUL, static_cast<LPARAM>(device));
    }
    return error;
}

BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT length) {
    for (const ErrorText& entry : kErrorTexts) {
        if (entry.code != error) continue;
        CopyText(entry.text, buffer, length);
        return TRUE;
    }
    CopyText("", buffer, length);
    return FALSE;
}

UINT auxGetNumDevs() { return CurrentCdBackend().Open() != nullptr ? 1 : 0; }

MMRESULT auxGetDevCapsA(UINT_PTR device, LPAUXCAPSA caps, UINT size) {
    if (caps == nullptr || size < sizeof(AUXCAPSA)) return MMSYSERR_INVALPARAM;
    // The drive is opened just to show that the device exists, and is closed again before the
    // answer is filled in.
    if (!AuxDrive(device)) return MMSYSERR_BADDEVICEID;
    *caps = AUXCAPSA{};
    caps->wMid = 1;
    caps->vDriverVersion = 0x0100;
    CopyText("CD Audio", caps->szPname, sizeof caps->szPname);
    caps->wTechnology = AUXCAPS_CDAUDIO;
    caps->dwSupport = AUXCAPS_VOLUME | AUXCAPS_LRVOLUME;
    return MMSYSERR_NOERROR;
}

MMRESULT auxGetVolume(UINT device, DWORD* volume) {
    if (volume == nullptr) return MMSYSERR_INVALPARAM;
    auto drive = AuxDrive(device);
    if (!drive) return MMSYSERR_BADDEVICEID;
    std::uint8_t left = 0, right = 0;
    // Multiplying by 257 below spreads 0-255 over the full word: 255 becomes 65535 and 128 becomes
    // 32896 (0x8080). The right channel goes in the high word.
    if (!drive->GetVolume(left, right)) return MMSYSERR_ERROR;
    *volume = static_cast<DWORD>(left) * 257 | static_cast<DWORD>(right) * 257 << 16;
    return MMSYSERR_NOERROR;
}

MMRESULT auxSetVolume(UINT device, DWORD volume) {
    auto drive = AuxDrive(device);
    if (!drive) return MMSYSERR_BADDEVICEID;
    // Keeps the high byte of each word, which undoes the scaling of auxGetVolume: 0x8080 gives 128
    // again, and values under 256 give 0.
    const auto left = static_cast<std::uint8_t>((volume & 0xFFFF) >> 8);
    const auto right = static_cast<std::uint8_t>(volume >> 24);
    return drive->SetVolume(left, right) ? MMSYSERR_NOERROR : MMSYSERR_ERROR;
}
