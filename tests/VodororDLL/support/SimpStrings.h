#pragma once
// Script strings made by the tests: a new SimpString of the text, which the
// object it is handed to takes over.
#include "VodororDLL/runtime/values/ScriptStrings.h"

namespace testing_strings {

inline SimpString* Str(const char* text) { return new SimpString(text); }

}  // namespace testing_strings
