/*
 * Sends each MessageBoxA call to the installed backend or, when there is none, to the message
 * boxes of the current window backend. It also works out which buttons a box type has and which
 * one is the default, and the headless backend answers from that same table. The shared state is
 * one atomic pointer, so a backend may be swapped while another thread reads it, but the pointer
 * does not keep the backend alive.
 */
#include "Platform/ui/MessageBox.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "Platform/text/Cp1252.h"
#include "Platform/ui/WindowBackend.h"

namespace {

std::atomic<platform::MessageBoxBackend*> g_backend{nullptr};

}  // namespace

int MessageBoxA(HWND owner, const char* text, const char* caption, UINT type) {
    platform::MessageBoxBackend* backend = g_backend.load();
    if (backend == nullptr) backend = &platform::ui::CurrentWindowBackend().MessageBoxes();
    return backend->Show(owner, text != nullptr ? text : "", caption != nullptr ? caption : "", type);
}

BOOL MessageBeep(UINT type) {
    platform::ui::CurrentWindowBackend().Beep(type);
    return TRUE;
}

namespace platform {

MessageBoxBackend* SetMessageBoxBackend(MessageBoxBackend* backend) { return g_backend.exchange(backend); }

std::vector<int> MessageBoxButtons(UINT type) {
    std::vector<int> buttons;
    switch (type & MB_TYPEMASK) {
        case MB_OKCANCEL: buttons = {IDOK, IDCANCEL}; break;
        case MB_ABORTRETRYIGNORE: buttons = {IDABORT, IDRETRY, IDIGNORE}; break;
        case MB_YESNOCANCEL: buttons = {IDYES, IDNO, IDCANCEL}; break;
        case MB_YESNO: buttons = {IDYES, IDNO}; break;
        case MB_RETRYCANCEL: buttons = {IDRETRY, IDCANCEL}; break;
        case MB_CANCELTRYCONTINUE: buttons = {IDCANCEL, IDTRYAGAIN, IDCONTINUE}; break;
        default: buttons = {IDOK}; break;  // MB_OK and unknown types
    }
    if (type & MB_HELP) buttons.push_back(IDHELP);
    return buttons;
}

int MessageBoxDefaultButton(UINT type) {
    const std::vector<int> buttons = MessageBoxButtons(type);
    // Shifting turns the MB_DEFBUTTON bits into a zero-based index: MB_YESNO | MB_DEFBUTTON2 gives
    // 1, hence IDNO, while MB_OK | MB_DEFBUTTON2 also gives 1, past its single button, and falls
    // back to IDOK.
    const size_t index = (type & MB_DEFMASK) >> 8;
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int HeadlessMessageBoxes::Show(HWND /*owner*/, const char* text, const char* caption, UINT type) {
    const std::string line = Cp1252ToUtf8(std::string(caption) + ": " + text + "\n");
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return MessageBoxDefaultButton(type);
}

}  // namespace platform
