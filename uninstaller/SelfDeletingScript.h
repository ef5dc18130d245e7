#pragma once
// The script that finishes the uninstall after the uninstaller has ended: a
// POSIX shell script (LF line ends) in the uninstaller's private folder.
// It changes to "/", runs the wait copy with the uninstaller's process id
// (it returns once that process has ended), removes the wait copy and the
// uninstaller's program file, removes each folder that could not be removed
// while the uninstaller ran (an empty folder goes even while in use), then
// removes itself and its folder.  Every path is one single-quoted word.
// A value object; not shared between threads.
#include <cstdint>
#include <list>
#include <string>

// The native path as one word of the shell: in single quotes, each single
// quote inside written as '\''.
std::string ShellQuote(const std::string& native);

class SelfDeletingScript {
public:
    // The first lines: "cd /", the wait copy with the process id, and the
    // removal of the wait copy and the uninstaller's program file.
    void Begin(const std::string& waitCopy, int32_t processId, const std::string& uninstallerProgram);
    // One "rmdir --" line per folder of the list (trailing separators
    // removed), in list order; the list is emptied.
    void AppendDeferredFolderRemoval(std::list<std::string>& folders);
    // The last lines: the script's own removal and its folder's.
    void End(const std::string& scriptPath, const std::string& scriptFolder);

    const std::string& Text() const { return text_; }

private:
    std::string text_;
};

// Writes the text to a new file (O_CREAT | O_EXCL | O_NOFOLLOW, mode 0700):
// 0, or the errno value (a partial file is removed).
int WriteScriptFile(const std::string& path, const std::string& text);

// Starts "/bin/sh -- <script>" detached (its own session) and does not wait;
// true and the process id when it started.
bool StartScript(const std::string& path, int32_t& pid);
