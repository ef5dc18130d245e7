/*
 * Turns method calls into MCI commands for one device, whose ID is 0xFFFF while none is open. Most
 * methods check IsOpen, fill the parameter block, choose flags by the arguments given and pass
 * both to Send. ErrCheck then records the result and calls the virtual OnMciError on failure. That
 * handler may close the device or send further commands before the failing call returns, so
 * callers cannot rely on the device still being open.
 */
#include "VodororDLL/sound/Mci.h"

#include <cstdint>

#include "Platform/qvimage/DebugMonitor.h"

namespace {
// Marks a position as not given in Play and Record, because 0 is a valid position.
constexpr DWORD kNone = 0xFFFFFFFF;
}  // namespace

Mci::Mci() = default;

void Mci::OnMciError(const char* operation, unsigned long, char* text) {
    QVDebugMonitor(kChannel, "Mci::%s - MCI Error: %s\n", operation, text);
}

bool Mci::IsOpen(const char* line) {
    if (m_wDeviceID != 0xFFFF) return true;
    QVDebugMonitor(kChannel, "%s", line);
    return false;
}

DWORD Mci::ErrCheck(DWORD error, const char* name) {
    // Stored before the handler runs, so it can read the code. Success resets the code to 0 but
    // leaves the previous text in m_szError.
    m_dwError = error;
    if (error != 0) {
        mciGetErrorStringA(error, m_szError, sizeof m_szError);
        OnMciError(name, error, m_szError);
    }
    // Returns the code of this command, even if commands sent by the handler have changed
    // m_dwError meanwhile.
    return error;
}

// Does not check for an open device; that is up to the calling method. The name is what OnMciError
// receives, and CDAudio tells a failed open by it.
DWORD Mci::Send(UINT message, DWORD flags, void* parameters, const char* name) {
    return ErrCheck(mciSendCommandA(m_wDeviceID, message, flags, reinterpret_cast<DWORD_PTR>(parameters)), name);
}

DWORD Mci::Simple(UINT message, const char* name, const char* line) {
    // The 0 returned here is also the success value, so the result alone does not show that
    // nothing was sent.
    if (!IsOpen(line)) return 0;
    MCI_GENERIC_PARMS parms{};
    return Send(message, 0, &parms, name);
}

DWORD Mci::Open(WORD deviceType, WORD ordinal) {
    // A second open keeps the current device and answers 0, as a successful open does.
    if (m_wDeviceID != 0xFFFF) {
        QVDebugMonitor(kChannel, "Mci::Open - Device already opened!");
        return 0;
    }
    MCI_OPEN_PARMSA parms{};
    // With MCI_OPEN_TYPE_ID this member holds numbers instead of a string: the type in the low
    // word and the ordinal in the high word. CD audio, type 0x204, with ordinal 1 would be
    // 0x00010204.
    parms.lpstrDeviceType =
        reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>((static_cast<DWORD>(ordinal) << 16) + deviceType));
    const DWORD error =
        ErrCheck(mciSendCommandA(0, MCI_OPEN, MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE,
                                 reinterpret_cast<DWORD_PTR>(&parms)),
                 "Open");
    // Taken over only on success, so after a failed open the other methods still find no device.
    if (error == 0) m_wDeviceID = static_cast<WORD>(parms.wDeviceID);
    return error;
}

DWORD Mci::Close() {
    if (!IsOpen("Mci::Close - Device not open!")) return 0;
    MCI_GENERIC_PARMS parms{};
    // Waits until the device has closed, so that it can be opened again straight afterwards.
    const DWORD error = Send(MCI_CLOSE, MCI_WAIT, &parms, "Close");
    // The ID is dropped even if the command failed; otherwise a later Open would refuse to run.
    m_wDeviceID = 0xFFFF;
    return error;
}

DWORD Mci::Play(DWORD from, DWORD to, HWND notify) {
    if (!IsOpen("Mci::Play - Device not open!")) return 0;
    MCI_PLAY_PARMS parms{reinterpret_cast<DWORD_PTR>(notify), from, to};
    DWORD flags = 0;
    if (from != kNone) flags |= MCI_FROM;
    if (to != kNone) flags |= MCI_TO;
    // With a window the device posts MM_MCINOTIFY there when playing ends. The call itself does
    // not wait for that.
    if (notify != nullptr) flags |= MCI_NOTIFY;
    return Send(MCI_PLAY, flags, &parms, "Play");
}

DWORD Mci::Record(DWORD from, DWORD to, DWORD flags) {
    if (!IsOpen("Mci::Record - Device not open!")) return 0;
    MCI_RECORD_PARMS parms{0, from, to};
    // The position flags are added to those of the caller, which are passed on unchanged.
    if (from != kNone) flags |= MCI_FROM;
    if (to != kNone) flags |= MCI_TO;
    return Send(MCI_RECORD, flags, &parms, "Record");
}

DWORD Mci::Seek(DWORD to, DWORD flags) {
    if (!IsOpen("Mci::Seek - Device not open!")) return 0;
    MCI_SEEK_PARMS parms{0, to};
    // Here 0, not kNone, means no position; to reach the start the caller passes MCI_SEEK_TO_START
    // in flags.
    if (to != 0) flags |= MCI_TO;
    return Send(MCI_SEEK, flags, &parms, "Seek");
}

DWORD Mci::Stop() { return Simple(MCI_STOP, "Stop", "Mci::Stop - Device not open!"); }
DWORD Mci::Pause() { return Simple(MCI_PAUSE, "Pause", "Mci::Pause - Device not open!"); }
DWORD Mci::Resume() { return Simple(MCI_RESUME, "Resume", "Mci::Resume - Device not open!"); }
DWORD Mci::Cue() { return Simple(MCI_CUE, "Cue", "Mci::Cue - Device not open!"); }
DWORD Mci::Spin() { return Simple(MCI_SPIN, "Spin", "Mci::Spin - Device not open!"); }
DWORD Mci::Realize() { return Simple(MCI_REALIZE, "Realize", "Mci::Realize - Device not open!"); }
DWORD Mci::Put() { return Simple(MCI_PUT, "Put", "Mci::Put - Device not open!"); }
DWORD Mci::Cut() { return Simple(MCI_CUT, "Cut", "Mci::Cut - Device not open!"); }
DWORD Mci::Copy() { return Simple(MCI_COPY, "Copy", "Mci::Copy - Device not open!"); }
DWORD Mci::Paste() { return Simple(MCI_PASTE, "Paste", "Paste - Device not open!"); }
DWORD Mci::Delete() { return Simple(MCI_DELETE, "Delete", "Mci::Delete - Device not open!"); }

// Returns the value asked for, not an error code. The answer starts at 0, and a failure shows in
// GetError.
DWORD Mci::Status(DWORD item, DWORD track) {
    if (!IsOpen("Mci::Status - Device not open!")) return 0;
    MCI_STATUS_PARMS parms{0, 0, item, track};
    DWORD flags = MCI_STATUS_ITEM;
    // Track 0 means no track, so the question then concerns the device or disc as a whole.
    if (track != 0) flags |= MCI_TRACK;
    Send(MCI_STATUS, flags, &parms, "Status");
    return static_cast<DWORD>(parms.dwReturn);
}

DWORD Mci::StatusNumberOfTracks() {
    if (!IsOpen("Mci::Status - Device not open!")) return 0;
    MCI_STATUS_PARMS parms{0, 0, MCI_STATUS_NUMBER_OF_TRACKS, 0};
    Send(MCI_STATUS, MCI_STATUS_ITEM, &parms, "Status");
    return static_cast<DWORD>(parms.dwReturn);
}

bool Mci::StatusPlaying() {
    if (!IsOpen("Mci::Status - Device not open!")) return false;
    MCI_STATUS_PARMS parms{0, 0, MCI_STATUS_MODE, 0};
    Send(MCI_STATUS, MCI_STATUS_ITEM, &parms, "Status");
    // Paused, stopped and seeking all count as not playing.
    return parms.dwReturn == MCI_MODE_PLAY;
}

// Gives the last frame inside the track as a TMSF position, for use as the end of a Play. The
// device must be in a format that reports lengths as minutes, seconds and frames, such as TMSF.
DWORD Mci::StatusTrackEndPosition(DWORD track) {
    // The track's length as minutes, seconds and frames in the low three
    // bytes; built from 0 without an open device.
    DWORD length = 0;
    if (IsOpen("Mci::Status - Device not open!")) {
        MCI_STATUS_PARMS parms{0, 0, MCI_STATUS_LENGTH, track};
        Send(MCI_STATUS, MCI_STATUS_ITEM | MCI_TRACK, &parms, "Status");
        length = static_cast<DWORD>(parms.dwReturn);
    }
    int minutes = MCI_MSF_MINUTE(length);
    int seconds = MCI_MSF_SECOND(length);
    int frames = MCI_MSF_FRAME(length);
    // One frame less, borrowing 75 frames a second and 60 seconds a minute.
    if (frames == 0) {
        // Frames run from 0 to 74: a length of 4:10:00 becomes 4:09:74, and 4:00:00 becomes
        // 3:59:74.
        frames = 74;
        if (seconds == 0) {
            seconds = 59;
            --minutes;
        } else {
            --seconds;
        }
    } else {
        --frames;
    }
    return MCI_MAKE_TMSF(static_cast<BYTE>(track), static_cast<BYTE>(minutes), static_cast<BYTE>(seconds),
                         static_cast<BYTE>(frames));
}

// The format applies to all later positions and lengths, in both directions, until it is changed
// or the device is closed.
DWORD Mci::SetTimeFormat(DWORD format) {
    if (!IsOpen("Mci::Set - Device not open!")) return 0;
    MCI_SET_PARMS parms{0, format, 0};
    return Send(MCI_SET, MCI_SET_TIME_FORMAT, &parms, "Set");
}

// The flags decide which of the two values the device looks at.
DWORD Mci::Set(DWORD flags, DWORD timeFormat, DWORD audio) {
    if (!IsOpen("Mci::Set - Device not open!")) return 0;
    MCI_SET_PARMS parms{0, timeFormat, audio};
    return Send(MCI_SET, flags, &parms, "Set");
}

DWORD Mci::Step(DWORD frames, DWORD flags) {
    if (!IsOpen("Mci::Step - Device not open!")) return 0;
    // The frame count takes effect only if the caller's flags include MCI_DGV_STEP_FRAMES.
    MCI_DGV_STEP_PARMS parms{0, frames};
    return Send(MCI_STEP, flags, &parms, "Step");
}

DWORD Mci::GetDevCaps(DWORD item) {
    if (!IsOpen("Mci::GetDevCaps - Device not open!")) return 0;
    MCI_GETDEVCAPS_PARMS parms{0, 0, item};
    // As in Status, the answer is returned instead of the error; 0 may also be a genuine answer of
    // no.
    Send(MCI_GETDEVCAPS, MCI_GETDEVCAPS_ITEM, &parms, "GetDevCaps");
    return parms.dwReturn;
}

DWORD Mci::Info(DWORD flags, char* buffer, DWORD size) {
    if (!IsOpen("Mci::Info - Device not open!")) return 0;
    MCI_INFO_PARMSA parms{0, buffer, size};
    // The device writes its text into the caller's buffer, and flags select which text.
    return Send(MCI_INFO, flags, &parms, "Info");
}

// Asks MCI itself rather than a device, so it needs no open one and sends to ID 0.
DWORD Mci::Sysinfo(WORD deviceType, char* buffer, DWORD size, DWORD flags) {
    MCI_SYSINFO_PARMSA parms{0, buffer, size, 0, deviceType};
    return ErrCheck(mciSendCommandA(0, MCI_SYSINFO, flags, reinterpret_cast<DWORD_PTR>(&parms)), "Sysinfo");
}

DWORD Mci::Load(const char* file) {
    if (!IsOpen("Mci::Load - Device not open!")) return 0;
    MCI_LOAD_PARMSA parms{0, file};
    // Without a file name the file flag is left out, so the null pointer is not read as a name.
    return Send(MCI_LOAD, file != nullptr ? MCI_LOAD_FILE : 0, &parms, "Load");
}

DWORD Mci::Save(const char* file) {
    if (!IsOpen("Mci::Save - Device not open!")) return 0;
    MCI_SAVE_PARMSA parms{0, file};
    return Send(MCI_SAVE, file != nullptr ? MCI_SAVE_FILE : 0, &parms, "Save");
}

DWORD Mci::Escape(const char* command) {
    if (!IsOpen("Mci::Escape - Device not open!")) return 0;
    MCI_VD_ESCAPE_PARMSA parms{0, command};
    // The string goes to the driver in the videodisc form of the command.
    return Send(MCI_ESCAPE, MCI_VD_ESCAPE_STRING, &parms, "Escape");
}

DWORD Mci::Break(int on, HWND window) {
    if (!IsOpen("Mci::Break - Device not open!")) return 0;
    MCI_BREAK_PARMS parms{0, 0, window};
    DWORD flags = on != 0 ? MCI_BREAK_KEY : MCI_BREAK_OFF;
    if (window != nullptr) flags |= MCI_BREAK_HWND;
    return Send(MCI_BREAK, flags, &parms, "Break");
}

DWORD Mci::Freeze(RECT* rect) {
    if (!IsOpen("Mci::Freeze - Device not open!")) return 0;
    MCI_DGV_RECT_PARMS parms{};
    if (rect != nullptr) parms.rc = *rect;
    // Without a rectangle the flag is left out and the zeroed one in the block is ignored.
    return Send(MCI_FREEZE, rect != nullptr ? MCI_DGV_RECT : 0, &parms, "Freeze");
}

DWORD Mci::Unfreeze(RECT* rect) {
    if (!IsOpen("Mci::Unfreeze - Device not open!")) return 0;
    MCI_DGV_RECT_PARMS parms{};
    if (rect != nullptr) parms.rc = *rect;
    return Send(MCI_UNFREEZE, rect != nullptr ? MCI_DGV_RECT : 0, &parms, "Unfreeze");
}

DWORD Mci::Where(RECT* rect, DWORD flags) {
    if (!IsOpen("Mci::Where - Device not open!")) return 0;
    MCI_DGV_RECT_PARMS parms{};
    if (rect != nullptr) parms.rc = *rect;
    // A rectangle takes the place of the caller's flags, which count only when rect is null.
    const DWORD error = Send(MCI_WHERE, rect != nullptr ? MCI_DGV_RECT : flags, &parms, "Where");
    // The rectangle is also the output, and keeps its old contents if the command fails.
    if (rect != nullptr && error == 0) *rect = parms.rc;
    return error;
}

// Rectangle and device context are independent: each is used only if given, and its flag tells the
// device so.
DWORD Mci::Update(RECT* rect, HDC dc) {
    if (!IsOpen("Mci::Update - Device not open!")) return 0;
    MCI_DGV_UPDATE_PARMS parms{};
    DWORD flags = 0;
    if (rect != nullptr) {
        parms.rc = *rect;
        flags |= MCI_DGV_RECT;
    }
    if (dc != nullptr) {
        parms.hDC = dc;
        flags |= MCI_DGV_UPDATE_HDC;
    }
    return Send(MCI_UPDATE, flags, &parms, "Update");
}

DWORD Mci::Window(HWND window, UINT state, const char* text) {
    if (!IsOpen("Mci::Window - Device not open!")) return 0;
    MCI_DGV_WINDOW_PARMSA parms{0, window, state, const_cast<LPSTR>(text)};
    DWORD flags = 0;
    if (window != nullptr) flags |= MCI_DGV_WINDOW_HWND;
    // All bits set means leave the state alone, because 0 is a real show state, SW_HIDE.
    if (state != 0xFFFFFFFF) flags |= MCI_DGV_WINDOW_STATE;
    if (text != nullptr) flags |= MCI_DGV_WINDOW_TEXT;
    return Send(MCI_WINDOW, flags, &parms, "Window");
}

// Sends a command that has no method of its own. There is no open check here, so the caller must
// make sure a device is open and that the parameter block fits the message.
DWORD Mci::SendCommand(UINT message, DWORD flags, void* parameters) {
    return Send(message, flags, parameters, "SendCommand");
}
