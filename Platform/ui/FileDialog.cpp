/*
 * Shows a file chooser by running an external program and reading the chosen path from its
 * standard output. DoModal first checks for a display and looks the program up, then has
 * ZenityFileSelectionArguments translate the dialog's settings into a command line, and
 * RunForOutput starts the child and waits for it. The calling thread is blocked for as long as the
 * chooser is open. Whatever goes wrong on the way ends as IDCANCEL with an empty path name.
 */
#include "Platform/ui/FileDialog.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "Platform/fs/NativePath.h"
#include "Platform/text/Cp1252.h"
#include "Platform/ui/MessageBox.h"

// Handed to posix_spawn so that the child sees the same environment, including the display
// variables tested in HasDisplay.
extern char** environ;

namespace {

std::string Trimmed(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

// Empty parts are kept, since callers rely on their positions: "a||b" gives "a", "" and "b", and
// an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.push_back(Trimmed(text.substr(start, at - start)));
        start = at + 1;
    }
    parts.push_back(Trimmed(text.substr(start)));
    return parts;
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        // A variable that is set but empty counts as no display.
        if (value != nullptr && value[0] != '\0') return true;
    }
    return false;
}

// The executable of that name in a folder of $PATH, or empty.
std::string FindOnPath(const std::string& name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return {};
    for (const std::string& folder : Split(path, ':')) {
        // An empty entry in PATH means the current directory; it and relative folders are passed
        // over, so the program is not picked up from wherever the process happens to run.
        if (folder.empty() || folder[0] != '/') continue;
        const std::string candidate = folder + "/" + name;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Runs the program and collects its standard output; false when it cannot
// start or does not end with exit code 0.
bool RunForOutput(const std::string& program, const std::vector<std::string>& arguments, std::string& output) {
    int pipeEnds[2];
    // Close-on-exec keeps both pipe ends out of the child; the copy made on descriptor 1 below
    // does not inherit the flag and stays open there.
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    // The entries point into program and arguments without copying, so both have to stay unchanged
    // until posix_spawn returns. The list must end with a null pointer.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent's write end has to go before the reading starts, or read would never report the
    // end of the output.
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return false;
    }
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got > 0) {
            // A path is not longer than this; the rest is not read into memory.
            if (output.size() < 65536) output.append(buffer, static_cast<size_t>(got));
            // Reading goes on even when the bytes are dropped, because a child facing a full pipe
            // would block and never exit.
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        break;
    }
    close(pipeEnds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal counts as failed, just like one with a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

namespace platform::ui {

std::vector<std::string> ZenityFileSelectionArguments(bool open, const std::string& fileName,
                                                      const std::string& filter, DWORD flags) {
    std::vector<std::string> arguments{"--file-selection"};
    if (!open) {
        arguments.push_back("--save");
        if ((flags & OFN_OVERWRITEPROMPT) != 0) arguments.push_back("--confirm-overwrite");
    }
    if (!fileName.empty()) arguments.push_back("--filename=" + fileName);
    const std::vector<std::string> fields = Split(filter, '|');
    // Takes the fields in pairs. "Text | *.txt | All | *.* ||" splits into six fields, the last
    // two empty: i = 0 and i = 2 each give a filter, and i = 4 stops the loop. A description
    // without a pattern field after it is ignored.
    for (size_t i = 0; i + 1 < fields.size(); i += 2) {
        if (fields[i].empty()) break;  // "||" ends the list
        std::string patterns;
        for (const std::string& pattern : Split(fields[i + 1], ';')) {
            // The added spaces make this a comparison of whole patterns, so "*.c" is still added
            // after "*.cpp", while a second "*.cpp" is skipped.
            if (pattern.empty() || (" " + patterns + " ").find(" " + pattern + " ") != std::string::npos) continue;
            patterns += (patterns.empty() ? "" : " ") + pattern;
        }
        if (!patterns.empty()) arguments.push_back("--file-filter=" + Cp1252ToUtf8(fields[i]) + " | " + patterns);
    }
    return arguments;
}

}  // namespace platform::ui

CFileDialog::CFileDialog(BOOL openFile, LPCSTR defaultExtension, LPCSTR fileName, DWORD flags, LPCSTR filter,
                         CWnd*)
    : m_bOpenFile(openFile),
      m_strDefaultExtension(defaultExtension != nullptr ? defaultExtension : ""),
      m_strFileName(fileName != nullptr ? fileName : ""),
      m_dwFlags(flags),
      m_strFilter(filter != nullptr ? filter : "") {}

INT_PTR CFileDialog::DoModal() {
    // Cleared first, so that a cancelled run does not leave the path of an earlier one behind.
    m_strPathName.clear();
    if (!HasDisplay()) {
        std::fprintf(stderr, "No display: the file dialog is not shown and counts as cancelled.\n");
        return IDCANCEL;
    }
    const std::string zenity = FindOnPath("zenity");
    if (zenity.empty()) {
        std::fprintf(stderr, "zenity was not found: the file dialog is not shown and counts as cancelled.\n");
        return IDCANCEL;
    }
    const std::string initial = m_strFileName.empty() ? std::string() : platform::MapPath(m_strFileName);
    std::string output;
    if (!RunForOutput(zenity, platform::ui::ZenityFileSelectionArguments(m_bOpenFile != FALSE, initial, m_strFilter,
                                                                         m_dwFlags),
                      output)) {
        return IDCANCEL;
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) output.pop_back();
    // One path: a name with a line break in it is not taken.
    if (output.empty() || output.find('\n') != std::string::npos) return IDCANCEL;
    m_strPathName = platform::SystemPath(output);
    return IDOK;
}
