#include "Platform/ui/sdl/SdlMessageBoxes.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "Platform/text/Cp1252.h"
#include "Platform/ui/sdl/SdlWindowBackend.h"
#include "Platform/ui/WindowBackend.h"

namespace platform::ui {

namespace {

const char* ButtonLabel(int answer) {
    switch (answer) {
        case IDOK: return "OK";
        case IDCANCEL: return "Cancel";
        case IDABORT: return "Abort";
        case IDRETRY: return "Retry";
        case IDIGNORE: return "Ignore";
        case IDYES: return "Yes";
        case IDNO: return "No";
        case IDHELP: return "Help";
        case IDTRYAGAIN: return "Try Again";
        case IDCONTINUE: return "Continue";
        default: return "OK";
    }
}

Uint32 SdlIconFlag(SdlBoxIcon icon) {
    switch (icon) {
        case SdlBoxIcon::error: return SDL_MESSAGEBOX_ERROR;
        case SdlBoxIcon::warning: return SDL_MESSAGEBOX_WARNING;
        case SdlBoxIcon::information: return SDL_MESSAGEBOX_INFORMATION;
        case SdlBoxIcon::none: break;
    }
    return 0;
}

std::mutex& OneBoxAtATime() {
    static auto* lock = new std::mutex;
    return *lock;
}

// SDL's own X11 box, which it uses over a parent window, needs the X
// server's core fonts; without a parent SDL first asks zenity.  A box that
// cannot come up over its owner comes up on its own.  A box that does not
// come up at all is asked for again a few times, a little later each time:
// SDL's X11 box runs in a process forked for it and zenity is a program
// started for each box, and SDL gives up at once when either ends without
// an answer (a fork refused, a child that failed while the process was busy
// with its other threads), where a person would still expect the box.
// False when the box never came up.
bool ShowSdlBox(SDL_MessageBoxData& data, int& pressed) {
    if (data.window != nullptr) {
        if (SDL_ShowMessageBox(&data, &pressed) == 0) return true;
        data.window = nullptr;
    }
    constexpr Uint32 kPausesMs[] = {0, 500, 1000, 2000};
    for (const Uint32 pause : kPausesMs) {
        SDL_Delay(pause);
        pressed = -1;
        if (SDL_ShowMessageBox(&data, &pressed) == 0) return true;
    }
    return false;
}

}  // namespace

SdlBoxLayout SdlMessageBoxLayout(UINT type) {
    SdlBoxLayout layout;
    const std::vector<int> answers = MessageBoxButtons(type);
    const int defaultAnswer = MessageBoxDefaultButton(type);
    // Escape cancels where there is a Cancel button, and closes a box that
    // only says OK; Yes/No and Abort/Retry/Ignore boxes want a choice.
    int escapeAnswer = 0;
    if (std::find(answers.begin(), answers.end(), IDCANCEL) != answers.end()) {
        escapeAnswer = IDCANCEL;
    } else if (answers.front() == IDOK) {
        escapeAnswer = IDOK;
    }
    for (const int answer : answers) {
        layout.buttons.push_back({answer, ButtonLabel(answer), answer == defaultAnswer, answer == escapeAnswer});
    }
    switch (type & MB_ICONMASK) {
        case MB_ICONHAND: layout.icon = SdlBoxIcon::error; break;
        case MB_ICONEXCLAMATION: layout.icon = SdlBoxIcon::warning; break;
        case MB_ICONQUESTION:
        case MB_ICONASTERISK: layout.icon = SdlBoxIcon::information; break;
        default: layout.icon = SdlBoxIcon::none; break;
    }
    layout.closedAnswer = escapeAnswer != 0 ? escapeAnswer : defaultAnswer;
    return layout;
}

int SdlMessageBoxes::Show(HWND owner, const char* text, const char* caption, UINT type) {
    // SDL also tries X11 when its video driver shows nothing (dummy,
    // offscreen): those boxes, like boxes of other threads, are lines.
    if (!SdlWindowBackend::VideoStarts() || !SdlWindowBackend::VideoRunsOnThisThread() ||
        !SdlWindowBackend::VideoShowsWindows()) {
        return HeadlessMessageBoxes().Show(owner, text, caption, type);
    }
    std::lock_guard<std::mutex> one(OneBoxAtATime());
    const SdlBoxLayout layout = SdlMessageBoxLayout(type);
    // The owner's native window stays alive while the box shows.
    const std::shared_ptr<NativeWindow> ownerWindow = owner != nullptr ? NativeWindowOf(owner) : nullptr;
    SDL_Window* parent = ownerWindow != nullptr && SdlWindowBackend::VideoRunsOnThisThread()
                             ? SdlWindowBackend::SdlWindowOf(*ownerWindow)
                             : nullptr;

    const std::string title = Cp1252ToUtf8(caption);
    const std::string message = Cp1252ToUtf8(text);
    std::vector<std::string> labels;
    std::vector<SDL_MessageBoxButtonData> buttons;
    labels.reserve(layout.buttons.size());
    for (const SdlBoxButton& button : layout.buttons) labels.push_back(Cp1252ToUtf8(button.label));
    for (size_t i = 0; i < layout.buttons.size(); ++i) {
        Uint32 flags = 0;
        if (layout.buttons[i].returnKey) flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (layout.buttons[i].escapeKey) flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        buttons.push_back({flags, layout.buttons[i].answer, labels[i].c_str()});
    }
    SDL_MessageBoxData data{SdlIconFlag(layout.icon) | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT,
                                  parent,
                                  title.c_str(),
                                  message.c_str(),
                                  static_cast<int>(buttons.size()),
                                  buttons.data(),
                                  nullptr};
    for (;;) {
        int pressed = -1;
        if (!ShowSdlBox(data, pressed)) {
            const std::string line =
                Cp1252ToUtf8(std::string(caption)) + ": the message box could not be shown (" + SDL_GetError() + ")\n";
            std::fwrite(line.data(), 1, line.size(), stderr);
            return HeadlessMessageBoxes().Show(owner, text, caption, type);
        }
        if (pressed == IDHELP) continue;
        return pressed < 0 ? layout.closedAnswer : pressed;
    }
}

}  // namespace platform::ui
