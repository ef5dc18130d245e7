#pragma once
// What the settings pages with on/off switches beside their sliders share
// (the RGB mixer, tonal-levels, frame and shadow pages): reading a number or
// a switch out of a filter's
// parameter text, a slider's entry of the page's own text, and the button
// states that enable and disable a switch.
//
// Plain functions over the caller's data; any thread.
#include "Sources/WyString.h"

class ParameterSlider;

namespace page_flags {

// ButtonSetState numbers: a button that takes clicks, and a disabled one.
inline constexpr int kButtonEnabled = 4;
inline constexpr int kButtonDisabled = 1;

// The first "<name>=" in the text and the integer right after it ("%d",
// 32 bits): *value := integer and true; false (value unchanged) when there
// is no "<name>=" or no number after it, or it does not fit 32 bits.
// "AutoContrast" is not found inside "AutoContrastRGB=".
bool ReadNumber(const char* text, const char* name, int* value);
// The same as a switch: *flag := integer != 0.
bool ReadFlag(const char* text, const char* name, bool* flag);

// The slider's "<key>=%.3d", written into a 255-character scratch buffer
// with 250 characters of room; empty without a slider.
WyString SliderEntry(ParameterSlider* slider);

}  // namespace page_flags
