#pragma once
// What an X display shows when a display test fails, for its failure
// message: the windows on the display that DISPLAY names (id, name and
// owning process, as xdotool finds them) and a screenshot of the whole
// screen kept as a file beside the test's log (xwd's format: `xwud -in`
// shows it, ImageMagick's `convert` turns it into a PNG).
#include <string>

namespace testsupport {

// The folder where failed display tests keep their screenshots:
// display-failures/ in the test's working folder (a CTest run's build
// folder of the tests).
std::string DisplayFailureFolder();

// A text for the failure message: the windows present now and the file of
// the screenshot, <DisplayFailureFolder()>/<name>.xwd (replacing an earlier
// one), or why there is none.
std::string WhatTheDisplayShows(const std::string& name);

}  // namespace testsupport
