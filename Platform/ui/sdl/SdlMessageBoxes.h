#pragma once
// The message boxes of the SDL window backend: SDL's own modal box
// (SDL_ShowMessageBox) with the buttons of the box type, left to right, the
// default button on Return, Cancel (or the lone OK) on Escape, the icon as
// SDL's error, warning or information box, and the owner's SDL window as its
// parent.  It answers the button pressed.
//
// One box at a time.  SDL wants a box on the thread of its parent window, or
// on the main thread, and while it shows it resets SDL's mouse and keyboard
// state, which belongs to the thread that runs SDL's video: so a box comes up
// on that thread (the first to ask starts SDL's video when no thread has).  A
// box asked for on another thread, under a video driver that shows nothing
// (dummy, offscreen) goes to standard error as the headless boxes do and
// answers its default button; so does one SDL cannot show (no display) after
// a few attempts over three and a half seconds, with a line before it that
// says the box could not be shown and SDL's reason.
#include <vector>

#include "Platform/ui/MessageBox.h"

namespace platform::ui {

struct SdlBoxButton {
    int answer;         // IDOK, IDCANCEL...
    const char* label;  // Windows-1252
    bool returnKey;     // Return presses it: the default button
    bool escapeKey;     // Escape presses it
};

enum class SdlBoxIcon { none, error, warning, information };

// What the SDL box of a box type shows, worked out without SDL.
struct SdlBoxLayout {
    std::vector<SdlBoxButton> buttons;  // left to right, as MessageBoxButtons gives them
    SdlBoxIcon icon = SdlBoxIcon::none;
    int closedAnswer = IDOK;  // the answer of a box closed without a button: Escape's, else the default
};

SdlBoxLayout SdlMessageBoxLayout(UINT type);

class SdlMessageBoxes final : public MessageBoxBackend {
public:
    // Help (MB_HELP) leaves the box up, as there is no help to open.
    int Show(HWND owner, const char* text, const char* caption, UINT type) override;
};

}  // namespace platform::ui
