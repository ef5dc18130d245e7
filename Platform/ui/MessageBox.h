#pragma once
// Message boxes.  Every box goes through one backend: the one installed, else
// the message boxes of the window backend new windows use
// (WindowBackend::MessageBoxes): on the SDL backend SDL's own box
// (Platform/ui/sdl/SdlMessageBoxes.h), on the headless one a line on standard
// error that the box's default button answers.  Tests install a
// RecordingMessageBoxes (Platform/testing/RecordingMessageBoxes.h) to script the
// answers and to read back the boxes shown.
#include <vector>

#include "Platform/win32/WinTypes.h"

// Buttons.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
// Icons.
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
// Default button.
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
// Modality and the rest.
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_HELP 0x00004000u
#define MB_NOFOCUS 0x00008000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_DEFAULT_DESKTOP_ONLY 0x00020000u
#define MB_TOPMOST 0x00040000u
#define MB_RIGHT 0x00080000u
#define MB_RTLREADING 0x00100000u
#define MB_SERVICE_NOTIFICATION 0x00200000u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONMASK 0x000000F0u
#define MB_DEFMASK 0x00000F00u
#define MB_MODEMASK 0x00003000u
#define MB_MISCMASK 0x0000C000u

// Answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDCLOSE 8
#define IDHELP 9
#define IDTRYAGAIN 10
#define IDCONTINUE 11

// Shows a box through the current backend and answers the button chosen.
// A null text or caption is shown as empty (Windows shows "Error" for a null
// caption; the caption is given by every caller here).
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type);

// Plays the alert sound of the type (MB_OK, MB_ICON...; 0xFFFFFFFF the
// simple beep) through the backend of new windows: the headless backend
// counts it, the SDL backend plays a short tone of the type on the audio
// backend (Platform/audio/AlertTone.h) and returns at once.
BOOL MessageBeep(UINT type);

namespace platform {

class MessageBoxBackend {
public:
    virtual ~MessageBoxBackend() = default;
    // Text and caption are never null here.
    virtual int Show(HWND owner, const char* text, const char* caption, UINT type) = 0;
};

// Installs a backend (not owned: it must outlive its use) and answers the
// previous one.  Null restores the window backend's message boxes.
MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend);

// The buttons of a box type, left to right (MB_HELP adds IDHELP last).
std::vector<int> MessageBoxButtons(UINT type);

// The default button of a box type: the MB_DEFBUTTONn-th of its buttons, or
// the first when there are fewer.
int MessageBoxDefaultButton(UINT type);

// The headless backend: writes "<caption>: <text>" as one line (UTF-8) to
// standard error and answers the box's default button.  Keeps nothing, so it
// serves any number of boxes.  Thread-safe: one write per box, so lines of
// boxes from two threads do not mix.
class HeadlessMessageBoxes : public MessageBoxBackend {
public:
    int Show(HWND owner, const char* text, const char* caption, UINT type) override;
};

// Installs a backend for the lifetime of the object, then restores the previous one.
class ScopedMessageBoxBackend {
public:
    explicit ScopedMessageBoxBackend(MessageBoxBackend* backend) : previous_(SetMessageBoxBackend(backend)) {}
    ~ScopedMessageBoxBackend() { SetMessageBoxBackend(previous_); }
    ScopedMessageBoxBackend(const ScopedMessageBoxBackend&) = delete;
    ScopedMessageBoxBackend& operator=(const ScopedMessageBoxBackend&) = delete;

private:
    MessageBoxBackend* previous_;
};

}  // namespace platform
