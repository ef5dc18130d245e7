#pragma once
// A BSTR made from Windows-1252 text for the length of a call, for the
// database server's tests.
#include "Platform/com/Bstr.h"

namespace ordavesttest {

// Windows-1252 text, or UTF-16 units as they are for text Windows-1252
// cannot hold.
using Text = platform::com::ScopedBstr;

}  // namespace ordavesttest
