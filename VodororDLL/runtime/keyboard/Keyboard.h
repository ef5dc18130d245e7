#pragma once
// The process-wide table of key bindings: a key with the modifier keys held
// (told apart left and right) gives a one-byte key code of the current key
// set.  Pages make their key set current and ask KeyDown for every key-down
// of a page with key sequences; programs that let a user assign keys record
// bindings from live key messages, name them and keep them in a file.
//
// A binding is four bytes, in this order (also its stored form): key set,
// key code, virtual key, modifier bits.  Four zero bytes are an empty slot;
// every search but GetKeyCode stops at the first empty slot.  Modifier bits:
// 0x01 left Shift, 0x02 right Shift, 0x04 left Ctrl, 0x08 right Ctrl, 0x10
// left Alt, 0x20 right Alt (AltGr).
//
// Names are Windows-1252 texts in which byte 1 opens a span shown as a key
// cap and byte 2 closes it.  The name operations write into the caller's
// buffer of that many bytes (terminator included), truncating what does not
// fit; a null buffer or size 0 gets nothing.
#include <array>
#include <cstddef>
#include <cstdint>

#include "Platform/win32/WinTypes.h"

class CFile;

class Keyboard {
public:
    Keyboard() = delete;

    static constexpr int kBindings = 64;
    // Bytes Write produces: the count, 64 bindings, 64 scan words.
    static constexpr int kStoredSize = 2 + kBindings * 4 + kBindings * 2;

    // Empties all bindings and scan words.
    static void ResetAllKeys();
    // Loads or saves both tables from the file's position: a signed 16-bit
    // count, the bindings (4 bytes each), the scan words (2 bytes each).
    // Write writes 64 of each.  Read loads at most 64 and skips the rest of
    // a longer table; a negative count is a table without bindings; a short
    // read leaves the tables loaded as far as whole entries came; slots
    // beyond the count keep what they held.
    static void Read(CFile* file);
    static void Write(CFile* file);

    // A default binding, unless the set already binds the code or the table
    // is full; the scan word is left alone.
    static void SetDefaultKey(unsigned char code, unsigned char set, unsigned char vk, unsigned char shift);
    // code when a slot holds exactly (set, code, shift), else 0.
    static unsigned char GetKeyCode(unsigned char set, unsigned char code, unsigned char shift);
    // The modifier bits of the set's binding of the code; 0 for none and for
    // a binding of Shift, Ctrl or Alt itself.
    static unsigned char GetShiftBits(unsigned char code, unsigned char set);
    static void SetKeySet(unsigned char set);
    static void ResetShift();

    // The key code of a key-down message of the current set, 0 for none.
    static unsigned char KeyDown(unsigned vk, LPARAM lParam);
    // Follows the release in the modifier bits; always 0.
    static unsigned char KeyUp(unsigned vk, LPARAM lParam);

    // Recording a binding of code in set: every key-down message goes to
    // SetKeyDown, every key-up message to SetKeyUp.  0: stored, or nothing
    // to report; 1: the keys are taken (msg names them); 2: the other side
    // of a modifier is bound in the set (msg names the modifier).  A null
    // msg gets nothing.
    static int SetKeyDown(unsigned vk, LPARAM lParam, unsigned char code, unsigned char set, char* msg, size_t msgSize);
    static int SetKeyUp(unsigned vk, LPARAM lParam, unsigned char code, unsigned char set, char* msg, size_t msgSize);

    // The display name of the set's binding of the code in the engine's
    // language (English for a language without a table of its own); empty
    // when there is none.
    static void GetKeyName(char* out, size_t size, unsigned char code, unsigned char set);

    // The bindings, byte 0 the lowest byte of each word.
    static uint32_t sm_aKeys[kBindings];
    // For each binding, the upper 16 bits of the lParam of the key message
    // that recorded it (kept and stored, not matched).
    static int16_t sm_aScans[kBindings];
    static uint8_t sm_nSet;
    // The modifier bits now held.
    static uint8_t sm_shiftbits;
    // The recording: 0 idle, 1 only modifiers went down, 2 another key did.
    static short sm_lastWasAShiftKey;
    // Key names in German, English and French: entries 0-255 by virtual
    // key, 256-261 the modifier prefixes; null: no text.
    using KeyNameTable = std::array<std::array<const char*, 262>, 3>;
    static const KeyNameTable sm_KeynameTab;

private:
    static int SearchKey(unsigned vk, LPARAM lParam, unsigned char set, unsigned char shift, int tolerant);
    static void UpdateShiftbits(int up, unsigned vk, LPARAM lParam);
    static void Store(unsigned vk, LPARAM lParam, unsigned char code, unsigned char set, unsigned char bits);
};
