#pragma once
// The two checks before the uninstall dialog: the rights to change the
// machine's installation, and whether the database server runs.  No state;
// safe on any thread.
#include <string>

// Administrators (bPowerUsers false): the process runs as root (effective
// uid 0).  Power Users (true): the process's account owns the machine
// settings store, the only other account that can change machine settings.
bool IsProcessInGroup(bool bPowerUsers);
bool IsProcessPowerUser();

// Whether a process image name is the database server's: its base name
// (after the last '/' or '\') is "ORDAVEST.BIN" or this build's "Ordavest",
// in any letter case.
bool IsDatabaseServerImage(const std::string& imageName);
// Whether a process of the database server runs now as the person who runs
// the uninstaller (the same real user id): another account's process of
// that name is not looked at.
bool IsDatabaseServerRunning();
