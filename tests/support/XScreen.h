#pragma once
// What an X server shows, for the tests that claim a result on a display:
// blocks of the screen read back from the server (XGetImage on the root
// window of the display that DISPLAY names), so that a test compares what a
// person would see, not what the process keeps in memory.  And where two
// pictures of such a test differ, both are kept as files for a look.
#include <string>

#include "tests/support/Pictures.h"

namespace testsupport {

// The block of the screen with its top-left corner at (left, top), in
// screen coordinates, as the X server shows it now.  Empty, with the reason
// in `problem` when given, without a display, when the block is empty or
// not wholly on the screen, or when the screen's pixels are not 24 bits of
// colour in 32-bit words.
Picture XScreenBlock(int left, int top, int width, int height, std::string* problem = nullptr);

// Where the X window (its id, as xdotool prints it) is on the screen: its
// top-left corner and its size; false when there is no display or no such
// window.
bool XWindowBox(unsigned long window, int* left, int* top, int* width, int* height);

// Watches the X display that DISPLAY names for windows being mapped, from
// its construction on, and reads each one back at the moment its map is
// seen: what a person sees first of a new window.
class XMapWatcher {
public:
    XMapWatcher();
    ~XMapWatcher();
    XMapWatcher(const XMapWatcher&) = delete;
    XMapWatcher& operator=(const XMapWatcher&) = delete;

    // Whether the display answered.
    bool Watching() const;

    // Waits at most `milliseconds` for the next map of a top-level window at
    // least `minWidth` x `minHeight` in size and answers its content as the
    // server shows it then; empty when none was mapped in time (or it was
    // gone before it could be read).  `window` gets its id.
    Picture NextMapped(int minWidth, int minHeight, int milliseconds, unsigned long* window = nullptr);

private:
    struct State;
    State* state_;
};

// Writes the two pictures of a difference into `folder` (made when
// missing) as <name>-screen.png and <name>-expected.png, replacing earlier
// ones, and answers a text that names both files and where they differ, for
// the failure message.
std::string KeepDifference(const std::string& folder, const std::string& name, const Picture& screen,
                           const Picture& expected);

}  // namespace testsupport
