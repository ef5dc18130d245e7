#pragma once
// The Media Control Interface of WinMM, as far as the CD-audio device goes,
// and the auxiliary audio volume.  The one device is "cdaudio"
// (MCI_DEVTYPE_CD_AUDIO) over the current CD backend (CdBackend.h); other
// device types and commands the CD-audio device does not have answer
// MCIERR_UNSUPPORTED_FUNCTION.  The auxiliary devices are the drive's audio
// output: one device (id 0) while a drive can be opened.
//
// A play with MCI_NOTIFY posts MM_MCINOTIFY (wParam the notification code,
// lParam the device id) to the callback window when it ends
// (MCI_NOTIFY_SUCCESSFUL) or fails (MCI_NOTIFY_FAILURE); a later play with a
// notification supersedes it, a stop, pause, seek or close aborts it.  The
// end is found by polling the drive's sub-channel: on a thread of the
// device's own when the backend has a poll interval, else when
// PollCdNotifications is called (tests).
#include <cstdint>

#include "Platform/audio/WaveOut.h"
#include "Platform/ui/Messages.h"
#include "Platform/win32/GdiTypes.h"
#include "Platform/win32/WinTypes.h"

typedef DWORD MCIERROR;
typedef UINT MCIDEVICEID;

// Commands.
constexpr UINT MCI_OPEN = 0x0803;
constexpr UINT MCI_CLOSE = 0x0804;
constexpr UINT MCI_ESCAPE = 0x0805;
constexpr UINT MCI_PLAY = 0x0806;
constexpr UINT MCI_SEEK = 0x0807;
constexpr UINT MCI_STOP = 0x0808;
constexpr UINT MCI_PAUSE = 0x0809;
constexpr UINT MCI_INFO = 0x080A;
constexpr UINT MCI_GETDEVCAPS = 0x080B;
constexpr UINT MCI_SPIN = 0x080C;
constexpr UINT MCI_SET = 0x080D;
constexpr UINT MCI_STEP = 0x080E;
constexpr UINT MCI_RECORD = 0x080F;
constexpr UINT MCI_SYSINFO = 0x0810;
constexpr UINT MCI_BREAK = 0x0811;
constexpr UINT MCI_SAVE = 0x0813;
constexpr UINT MCI_STATUS = 0x0814;
constexpr UINT MCI_CUE = 0x0830;
constexpr UINT MCI_REALIZE = 0x0840;
constexpr UINT MCI_WINDOW = 0x0841;
constexpr UINT MCI_PUT = 0x0842;
constexpr UINT MCI_WHERE = 0x0843;
constexpr UINT MCI_FREEZE = 0x0844;
constexpr UINT MCI_UNFREEZE = 0x0845;
constexpr UINT MCI_LOAD = 0x0850;
constexpr UINT MCI_CUT = 0x0851;
constexpr UINT MCI_COPY = 0x0852;
constexpr UINT MCI_PASTE = 0x0853;
constexpr UINT MCI_UPDATE = 0x0854;
constexpr UINT MCI_RESUME = 0x0855;
constexpr UINT MCI_DELETE = 0x0856;

// Flags of every command.
constexpr DWORD MCI_NOTIFY = 0x00000001;
constexpr DWORD MCI_WAIT = 0x00000002;
constexpr DWORD MCI_FROM = 0x00000004;
constexpr DWORD MCI_TO = 0x00000008;
constexpr DWORD MCI_TRACK = 0x00000010;

constexpr DWORD MCI_OPEN_SHAREABLE = 0x00000100;
constexpr DWORD MCI_OPEN_ELEMENT = 0x00000200;
constexpr DWORD MCI_OPEN_ALIAS = 0x00000400;
constexpr DWORD MCI_OPEN_ELEMENT_ID = 0x00000800;
constexpr DWORD MCI_OPEN_TYPE_ID = 0x00001000;
constexpr DWORD MCI_OPEN_TYPE = 0x00002000;

constexpr DWORD MCI_SEEK_TO_START = 0x00000100;
constexpr DWORD MCI_SEEK_TO_END = 0x00000200;

constexpr DWORD MCI_STATUS_ITEM = 0x00000100;
constexpr DWORD MCI_STATUS_START = 0x00000200;
constexpr DWORD MCI_STATUS_LENGTH = 0x00000001;
constexpr DWORD MCI_STATUS_POSITION = 0x00000002;
constexpr DWORD MCI_STATUS_NUMBER_OF_TRACKS = 0x00000003;
constexpr DWORD MCI_STATUS_MODE = 0x00000004;
constexpr DWORD MCI_STATUS_MEDIA_PRESENT = 0x00000005;
constexpr DWORD MCI_STATUS_TIME_FORMAT = 0x00000006;
constexpr DWORD MCI_STATUS_READY = 0x00000007;
constexpr DWORD MCI_STATUS_CURRENT_TRACK = 0x00000008;
constexpr DWORD MCI_CDA_STATUS_TYPE_TRACK = 0x00004001;
constexpr DWORD MCI_CDA_TRACK_AUDIO = 1088;
constexpr DWORD MCI_CDA_TRACK_OTHER = 1089;

constexpr DWORD MCI_MODE_NOT_READY = 524;
constexpr DWORD MCI_MODE_STOP = 525;
constexpr DWORD MCI_MODE_PLAY = 526;
constexpr DWORD MCI_MODE_RECORD = 527;
constexpr DWORD MCI_MODE_SEEK = 528;
constexpr DWORD MCI_MODE_PAUSE = 529;
constexpr DWORD MCI_MODE_OPEN = 530;

constexpr DWORD MCI_FORMAT_MILLISECONDS = 0;
constexpr DWORD MCI_FORMAT_HMS = 1;
constexpr DWORD MCI_FORMAT_MSF = 2;
constexpr DWORD MCI_FORMAT_FRAMES = 3;
constexpr DWORD MCI_FORMAT_TMSF = 10;

constexpr DWORD MCI_SET_DOOR_OPEN = 0x00000100;
constexpr DWORD MCI_SET_DOOR_CLOSED = 0x00000200;
constexpr DWORD MCI_SET_TIME_FORMAT = 0x00000400;
constexpr DWORD MCI_SET_AUDIO = 0x00000800;
constexpr DWORD MCI_SET_VIDEO = 0x00001000;
constexpr DWORD MCI_SET_ON = 0x00002000;
constexpr DWORD MCI_SET_OFF = 0x00004000;

constexpr DWORD MCI_GETDEVCAPS_ITEM = 0x00000100;
constexpr DWORD MCI_GETDEVCAPS_CAN_RECORD = 1;
constexpr DWORD MCI_GETDEVCAPS_HAS_AUDIO = 2;
constexpr DWORD MCI_GETDEVCAPS_HAS_VIDEO = 3;
constexpr DWORD MCI_GETDEVCAPS_DEVICE_TYPE = 4;
constexpr DWORD MCI_GETDEVCAPS_USES_FILES = 5;
constexpr DWORD MCI_GETDEVCAPS_COMPOUND_DEVICE = 6;
constexpr DWORD MCI_GETDEVCAPS_CAN_EJECT = 7;
constexpr DWORD MCI_GETDEVCAPS_CAN_PLAY = 8;
constexpr DWORD MCI_GETDEVCAPS_CAN_SAVE = 9;

constexpr DWORD MCI_INFO_PRODUCT = 0x00000100;
constexpr DWORD MCI_SYSINFO_QUANTITY = 0x00000100;
constexpr DWORD MCI_SYSINFO_OPEN = 0x00000200;
constexpr DWORD MCI_SYSINFO_NAME = 0x00000400;
constexpr DWORD MCI_SYSINFO_INSTALLNAME = 0x00000800;
constexpr DWORD MCI_BREAK_KEY = 0x00000100;
constexpr DWORD MCI_BREAK_HWND = 0x00000200;
constexpr DWORD MCI_BREAK_OFF = 0x00000400;
constexpr DWORD MCI_LOAD_FILE = 0x00000100;
constexpr DWORD MCI_SAVE_FILE = 0x00000100;
constexpr DWORD MCI_VD_ESCAPE_STRING = 0x00000100;
constexpr DWORD MCI_DGV_RECT = 0x00010000;
constexpr DWORD MCI_DGV_UPDATE_HDC = 0x00020000;
constexpr DWORD MCI_DGV_WINDOW_HWND = 0x00010000;
constexpr DWORD MCI_DGV_WINDOW_STATE = 0x00040000;
constexpr DWORD MCI_DGV_WINDOW_TEXT = 0x00080000;

constexpr UINT MCI_DEVTYPE_CD_AUDIO = 516;

constexpr UINT MM_MCINOTIFY = 0x3B9;
constexpr WPARAM MCI_NOTIFY_SUCCESSFUL = 0x0001;
constexpr WPARAM MCI_NOTIFY_SUPERSEDED = 0x0002;
constexpr WPARAM MCI_NOTIFY_ABORTED = 0x0004;
constexpr WPARAM MCI_NOTIFY_FAILURE = 0x0008;

// Errors.
constexpr MCIERROR MCIERR_INVALID_DEVICE_ID = 257;
constexpr MCIERROR MCIERR_HARDWARE = 262;
constexpr MCIERROR MCIERR_INVALID_DEVICE_NAME = 263;
constexpr MCIERROR MCIERR_DEVICE_OPEN = 265;
constexpr MCIERROR MCIERR_MISSING_PARAMETER = 273;
constexpr MCIERROR MCIERR_UNSUPPORTED_FUNCTION = 274;
constexpr MCIERROR MCIERR_DEVICE_NOT_READY = 276;
constexpr MCIERROR MCIERR_OUTOFRANGE = 282;
constexpr MCIERROR MCIERR_FLAGS_NOT_COMPATIBLE = 284;
constexpr MCIERROR MCIERR_BAD_TIME_FORMAT = 293;
constexpr MCIERROR MCIERR_NULL_PARAMETER_BLOCK = 297;
constexpr MCIERROR MCIERR_DEVICE_NOT_INSTALLED = 306;

// Packed times: TMSF has the track in the low byte, then minutes, seconds
// and frames; MSF minutes in the low byte, then seconds and frames.
constexpr DWORD MCI_MAKE_TMSF(BYTE t, BYTE m, BYTE s, BYTE f) {
    return static_cast<DWORD>(t) | static_cast<DWORD>(m) << 8 | static_cast<DWORD>(s) << 16 |
           static_cast<DWORD>(f) << 24;
}
constexpr DWORD MCI_MAKE_MSF(BYTE m, BYTE s, BYTE f) {
    return static_cast<DWORD>(m) | static_cast<DWORD>(s) << 8 | static_cast<DWORD>(f) << 16;
}
constexpr BYTE MCI_TMSF_TRACK(DWORD t) { return static_cast<BYTE>(t); }
constexpr BYTE MCI_TMSF_MINUTE(DWORD t) { return static_cast<BYTE>(t >> 8); }
constexpr BYTE MCI_TMSF_SECOND(DWORD t) { return static_cast<BYTE>(t >> 16); }
constexpr BYTE MCI_TMSF_FRAME(DWORD t) { return static_cast<BYTE>(t >> 24); }
constexpr BYTE MCI_MSF_MINUTE(DWORD t) { return static_cast<BYTE>(t); }
constexpr BYTE MCI_MSF_SECOND(DWORD t) { return static_cast<BYTE>(t >> 8); }
constexpr BYTE MCI_MSF_FRAME(DWORD t) { return static_cast<BYTE>(t >> 16); }

// Parameter blocks (dwCallback: the window of MCI_NOTIFY).
struct MCI_GENERIC_PARMS {
    DWORD_PTR dwCallback;
};
struct MCI_OPEN_PARMSA {
    DWORD_PTR dwCallback;
    MCIDEVICEID wDeviceID;
    LPCSTR lpstrDeviceType;  // with MCI_OPEN_TYPE_ID: (ordinal << 16) + type
    LPCSTR lpstrElementName;
    LPCSTR lpstrAlias;
};
struct MCI_PLAY_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};
struct MCI_RECORD_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrom;
    DWORD dwTo;
};
struct MCI_SEEK_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTo;
};
struct MCI_STATUS_PARMS {
    DWORD_PTR dwCallback;
    DWORD_PTR dwReturn;
    DWORD dwItem;
    DWORD dwTrack;
};
struct MCI_SET_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwTimeFormat;
    DWORD dwAudio;
};
struct MCI_GETDEVCAPS_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwReturn;
    DWORD dwItem;
};
struct MCI_INFO_PARMSA {
    DWORD_PTR dwCallback;
    LPSTR lpstrReturn;
    DWORD dwRetSize;
};
struct MCI_SYSINFO_PARMSA {
    DWORD_PTR dwCallback;
    LPSTR lpstrReturn;  // MCI_SYSINFO_QUANTITY: a DWORD
    DWORD dwRetSize;
    DWORD dwNumber;
    UINT wDeviceType;
};
struct MCI_LOAD_PARMSA {
    DWORD_PTR dwCallback;
    LPCSTR lpfilename;
};
struct MCI_SAVE_PARMSA {
    DWORD_PTR dwCallback;
    LPCSTR lpfilename;
};
struct MCI_VD_ESCAPE_PARMSA {
    DWORD_PTR dwCallback;
    LPCSTR lpstrCommand;
};
struct MCI_BREAK_PARMS {
    DWORD_PTR dwCallback;
    int nVirtKey;
    HWND hwndBreak;
};
struct MCI_DGV_STEP_PARMS {
    DWORD_PTR dwCallback;
    DWORD dwFrames;
};
struct MCI_DGV_RECT_PARMS {
    DWORD_PTR dwCallback;
    RECT rc;
};
struct MCI_DGV_UPDATE_PARMS {
    DWORD_PTR dwCallback;
    RECT rc;
    HDC hDC;
};
struct MCI_DGV_WINDOW_PARMSA {
    DWORD_PTR dwCallback;
    HWND hWnd;
    UINT nCmdShow;
    LPSTR lpstrText;
};

// Sends a command to a device (0 for MCI_OPEN and MCI_SYSINFO); 0 or an
// MCIERR_ code.
MCIERROR mciSendCommandA(MCIDEVICEID device, UINT message, DWORD_PTR flags, DWORD_PTR parameters);
// The text of an MCI error, cut to the buffer; FALSE for a code without one.
BOOL mciGetErrorStringA(MCIERROR error, LPSTR buffer, UINT length);

// Auxiliary audio devices.
constexpr WORD AUXCAPS_CDAUDIO = 1;
constexpr WORD AUXCAPS_AUXIN = 2;
constexpr DWORD AUXCAPS_VOLUME = 0x0001;
constexpr DWORD AUXCAPS_LRVOLUME = 0x0002;

struct AUXCAPSA {
    WORD wMid;
    WORD wPid;
    UINT vDriverVersion;
    char szPname[32];
    WORD wTechnology;
    WORD wReserved1;
    DWORD dwSupport;
};
typedef AUXCAPSA* LPAUXCAPSA;

UINT auxGetNumDevs();
MMRESULT auxGetDevCapsA(UINT_PTR device, LPAUXCAPSA caps, UINT size);
// Left channel in the low word, right in the high word, 0-65535 each (the
// drive keeps 0-255: the low byte is dropped when setting).
MMRESULT auxGetVolume(UINT device, DWORD* volume);
MMRESULT auxSetVolume(UINT device, DWORD volume);

namespace platform::mci {
// Polls every open device with a pending play notification and posts what
// the drive's status calls for.
void PollCdNotifications();
}  // namespace platform::mci
