#pragma once
// The desktop's programs for help pages, documents and addresses.  Help
// locations (HtmlHelpA) and the files and addresses that ShellExecuteA hands
// on go through one opener.  The default one extracts compiled help files
// (Platform/help/HtmlHelp.h) and starts the desktop's "xdg-open" with the
// page, file or address as its only argument, never through a shell; tests
// install a RecordingDesktopOpener (Platform/testing/RecordingDesktopOpener.h).
#include <string>

namespace platform {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;

    // Shows a location of a compiled help file, "mk:@MSITStore:<file>" with
    // "::/<topic>" or without (the home page).  The default extracts the file
    // once into the help cache and opens the page's copy with Open.  False
    // when nothing was opened.
    virtual bool ShowHelp(const std::string& location);

    // Opens a native file name (absolute) or an address with the desktop's
    // program for it.  The default starts "xdg-open", found on PATH, with the
    // target as its one argument and does not wait for it.  False when the
    // target is refused (empty, or starting with '-', which the program would
    // take for an option) or the program cannot be started.
    virtual bool Open(const std::string& target);
};

// Installs an opener (not owned: it must outlive its use) and answers the
// previous one; null restores the default.
DesktopOpener* SetDesktopOpener(DesktopOpener* opener);

// The installed opener, else the default.
DesktopOpener& CurrentDesktopOpener();

// Installs an opener for the lifetime of the object, then restores the
// previous one.
class ScopedDesktopOpener {
public:
    explicit ScopedDesktopOpener(DesktopOpener* opener) : previous_(SetDesktopOpener(opener)) {}
    ~ScopedDesktopOpener() { SetDesktopOpener(previous_); }
    ScopedDesktopOpener(const ScopedDesktopOpener&) = delete;
    ScopedDesktopOpener& operator=(const ScopedDesktopOpener&) = delete;

private:
    DesktopOpener* previous_;
};

}  // namespace platform
