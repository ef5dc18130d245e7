#pragma once
// The alert tones of MessageBeep for backends that have no system sound of
// their own: a short sine burst with a soft attack and release, generated
// (no file), played through the wave output (WaveOut.h) on the process's
// audio backend, the device the sound library plays on.
#include <cstdint>
#include <vector>

#include "Platform/win32/WinTypes.h"

namespace platform::audio {

// The tone's format: 16-bit mono PCM at this rate.
constexpr DWORD kAlertToneRate = 22050;

// The samples of the tone of a MessageBeep type: MB_ICONHAND, the lowest
// and longest; MB_ICONEXCLAMATION; MB_ICONQUESTION; MB_ICONASTERISK; any
// other type (MB_OK, 0xFFFFFFFF) the short plain beep.  At most one block of
// the wave output (8,192 bytes).
std::vector<int16_t> AlertToneSamples(UINT type);

// Hands the tone to the tones' thread (started by the first tone, kept for
// the process) and returns at once: the thread opens a device, writes the
// tone, waits until it has played (at most the tone's length and two
// seconds more) and closes the device.  A tone asked for while one sounds
// is not played (the alert is already heard).  False when nothing was
// started.
bool PlayAlertTone(UINT type);

// Whether a tone's thread still runs (its device is open or about to be).
bool AlertToneSounding();

}  // namespace platform::audio
