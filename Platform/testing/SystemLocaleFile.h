#pragma once
// The system locale file that tests choose: GetSystemDefaultLangID reads it
// instead of the system's.  Reaches the kernel through its locale file seam
// (Platform/kernel/Locale.h).
#include <string>

namespace platform {

// Points GetSystemDefaultLangID at another locale file (empty: the
// system's) and answers the previous choice (empty for the system's).
// Thread-safe.
std::string SetSystemLocaleFile(std::string path);

}  // namespace platform
