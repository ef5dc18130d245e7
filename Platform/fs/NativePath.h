#pragma once
// File names in the system's data use '\' or '/' as separators, any letter
// case, and Windows-1252 text.  Every call that hands a name to the operating
// system maps it here first.
#include <string>
#include <string_view>

namespace platform {

// Windows-1252 to UTF-8, '\' to '/', and a leading drive prefix "X:" dropped
// (so "C:\Data\a.txt" is "/Data/a.txt").  Nothing on disk is consulted.
std::string MapPath(std::string_view name);

// MapPath, and when the result does not exist, each component that does not
// exist as written is looked up in its directory without regard to letter
// case (the first match in byte order wins).  Components that match nothing
// are kept as written, so the result can also name a file to be created.
std::string NativePath(std::string_view name);

// A native path as the system's text: UTF-8 to Windows-1252.  Separators stay '/'.
std::string SystemPath(std::string_view native);

}  // namespace platform
