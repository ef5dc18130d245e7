/*
 * Gathers evidence for a failed display test by running xdotool and xwd through the shell. The
 * window list and the screenshot are taken separately, so trouble with one still leaves the other
 * in the text. What the tools print as errors is captured too and becomes part of the returned
 * text.
 */
#include "tests/support/DisplayWitness.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace testsupport {

namespace {

// A word for the shell, whatever it holds.
std::string WitnessShellWord(const std::string& word) {
    std::string quoted = "'";
    // Nothing can be escaped inside single quotes, so a quote in the word closes the string, adds
    // an escaped quote and opens it again: it's becomes 'it'\''s'.
    for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// What the shell command printed on standard output and error.
std::string WitnessShellOutput(const std::string& command) {
    std::string printed;
    if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
        char chunk[512];
        for (size_t n = 0; (n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) printed.append(chunk, n);
        pclose(pipe);
    }
    return printed;
}

}  // namespace

std::string DisplayFailureFolder() {
    std::error_code ignored;
    return (std::filesystem::current_path(ignored) / "display-failures").string();
}

std::string WhatTheDisplayShows(const std::string& name) {
    const std::string windows = WitnessShellOutput(
        "command -v xdotool >/dev/null || { echo 'xdotool is missing'; exit; }; "
        "for w in $(xdotool search --onlyvisible --name '' 2>/dev/null); do "
        "printf '  %s \"%s\" pid %s\\n' \"$w\" \"$(xdotool getwindowname \"$w\" 2>/dev/null)\" "
        "\"$(xdotool getwindowpid \"$w\" 2>/dev/null)\"; done");
    const char* display = std::getenv("DISPLAY");
    const std::string named = display != nullptr && display[0] != '\0' ? display : "(none)";
    std::string text =
        "windows shown on the display " + named + ":\n" + (windows.empty() ? std::string("  none\n") : windows);
    const std::filesystem::path folder = DisplayFailureFolder();
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    const std::string file = (folder / (name + ".xwd")).string();
    const std::string problem = WitnessShellOutput("xwd -root -silent -out " + WitnessShellWord(file));
    std::error_code sized;
    // Any output from xwd counts as a problem. On error file_size returns the largest value, which
    // is also above zero, so the error code has to be checked as well.
    if (problem.empty() && std::filesystem::file_size(file, sized) > 0 && !sized) {
        text += "the screen: " + file + "\n";
    } else {
        text += "no screenshot (xwd -root: " + (problem.empty() ? std::string("wrote nothing") : problem) + ")\n";
    }
    return text;
}

}  // namespace testsupport
