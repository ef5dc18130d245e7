/*
 * Screens a shell-style open request, reduces it to one target string and passes that to the
 * current desktop opener. The verb, parameters and file are checked in that order, and the first
 * check that fails ends the call with an error code. The remaining text is classed by its prefix:
 * an address is only converted to UTF-8, anything else becomes an absolute native path.
 */
#include "Platform/help/ShellExecute.h"

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "Platform/fs/NativePath.h"
#include "Platform/help/DesktopOpener.h"
#include "Platform/qvimage/DebugMonitor.h"
#include "Platform/text/Cp1252.h"

namespace {

constexpr const char* kChannel = "ShellExecute";
constexpr std::intptr_t kHandedOn = 42;

HINSTANCE Answer(std::intptr_t code) { return reinterpret_cast<HINSTANCE>(code); }

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A scheme of two or more characters before the first colon ("C:" is a
// drive).
bool IsAddress(std::string_view text) {
    // "mailto:a" has its colon at 6 and passes; "C:\a.txt" has it at 1 and stays a file name.
    // Empty text has no colon, so text[0] is not read.
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon < 2 || !IsAlpha(text[0])) return false;
    for (char c : text.substr(0, colon)) {
        if (!IsAlpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string AbsoluteNativePath(std::string_view name) {
    std::string native = platform::NativePath(name);
    if (!native.empty() && native[0] == '/') return native;
    char folder[4096];
    // An empty result here makes ShellExecuteA answer SE_ERR_FNF.
    if (getcwd(folder, sizeof folder) == nullptr) return {};
    return std::string(folder) + "/" + native;
}

}  // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR verb, LPCSTR file, LPCSTR parameters, LPCSTR, int) {
    if (verb != nullptr && std::strcmp(verb, "open") != 0) {
        QVDebugMonitor(kChannel, "verb \"%s\" is not supported", verb);
        return Answer(SE_ERR_NOASSOC);
    }
    if (parameters != nullptr && parameters[0] != '\0') {
        QVDebugMonitor(kChannel, "parameters are not supported");
        return Answer(SE_ERR_NOASSOC);
    }
    if (file == nullptr || file[0] == '\0') {
        QVDebugMonitor(kChannel, "no file to open");
        return Answer(SE_ERR_FNF);
    }
    const std::string target = IsAddress(file) ? platform::Cp1252ToUtf8(file) : AbsoluteNativePath(file);
    if (target.empty()) return Answer(SE_ERR_FNF);
    return Answer(platform::CurrentDesktopOpener().Open(target) ? kHandedOn : SE_ERR_NOASSOC);
}
