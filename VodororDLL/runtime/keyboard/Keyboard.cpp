#include "VodororDLL/runtime/keyboard/Keyboard.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "Platform/mfc/File.h"
#include "Platform/ui/KeyboardLayout.h"
#include "Platform/ui/Messages.h"
#include "VodororDLL/runtime/project/LocString.h"

uint32_t Keyboard::sm_aKeys[Keyboard::kBindings] = {};
int16_t Keyboard::sm_aScans[Keyboard::kBindings] = {};
uint8_t Keyboard::sm_nSet = 0;
uint8_t Keyboard::sm_shiftbits = 0;
short Keyboard::sm_lastWasAShiftKey = 0;

namespace {

constexpr unsigned char kOpen = 1;   // opens a key cap
constexpr unsigned char kClose = 2;  // closes it

// The parts of a binding word.
unsigned SetOf(uint32_t b) { return b & 0xFF; }
unsigned CodeOf(uint32_t b) { return (b >> 8) & 0xFF; }
unsigned VkOf(uint32_t b) { return (b >> 16) & 0xFF; }
unsigned BitsOf(uint32_t b) { return (b >> 24) & 0xFF; }
uint32_t Binding(unsigned set, unsigned code, unsigned vk, unsigned bits) {
    return (set & 0xFF) | (code & 0xFF) << 8 | (vk & 0xFF) << 16 | (bits & 0xFF) << 24;
}

// Shift, Ctrl or Alt.
bool IsModifier(unsigned vk) { return vk >= VK_SHIFT && vk <= VK_MENU; }

// The modifier bits that belong to Shift, Ctrl or Alt.
unsigned BitsOfModifier(unsigned vk) {
    switch (vk) {
        case VK_SHIFT: return 0x03;
        case VK_CONTROL: return 0x0C;
        case VK_MENU: return 0x30;
        default: return 0;
    }
}

// The slot of the set's binding of the code, up to the first empty slot;
// -1 when there is none.
int FindCode(unsigned char code, unsigned char set) {
    for (int i = 0; i < Keyboard::kBindings && Keyboard::sm_aKeys[i] != 0; ++i) {
        const uint32_t b = Keyboard::sm_aKeys[i];
        if (SetOf(b) == set && CodeOf(b) == code) return i;
    }
    return -1;
}

// The names of the engine's language: German 2, French 1, English 0 and
// every language without a table of its own.
const std::array<const char*, 262>& KeyboardNames() {
    switch (LocString::GetLanguage()) {
        case 2: return Keyboard::sm_KeynameTab[0];
        case 1: return Keyboard::sm_KeynameTab[2];
        default: return Keyboard::sm_KeynameTab[1];
    }
}

void Append(std::string& text, const char* part) {
    if (part != nullptr) text += part;
}

// Opens the text with a key cap unless it begins with a plain part, drops a
// cap left open at the end, and closes the last cap when it is open.
void Boxify(std::string& text) {
    if (text.empty()) return;
    if (static_cast<unsigned char>(text[0]) != kClose) text.insert(text.begin(), static_cast<char>(kOpen));
    if (text.size() >= 2 && text[text.size() - 2] == ' ' && static_cast<unsigned char>(text.back()) == kOpen) {
        text.resize(text.size() - 2);
    }
    if (!text.empty() && static_cast<unsigned char>(text.back()) == kOpen) text.pop_back();
    for (auto it = text.rbegin(); it != text.rend(); ++it) {
        const auto c = static_cast<unsigned char>(*it);
        if (c == kOpen) {
            text += static_cast<char>(kClose);
            break;
        }
        if (c == kClose) break;
    }
}

// Copies the text into the caller's buffer, truncated to fit.
void CopyOut(const std::string& text, char* out, size_t size) {
    if (out == nullptr || size == 0) return;
    const size_t n = std::min(text.size(), size - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

// The key's own name: its entry, else the character the layout gives it
// (ß written "ss").
void AppendKey(std::string& text, unsigned vk) {
    const char* entry = KeyboardNames()[vk & 0xFF];
    if (entry != nullptr) {
        text += entry;
        return;
    }
    const UINT character = MapVirtualKeyA(vk & 0xFF, MAPVK_VK_TO_CHAR) & 0xFF;
    if (character == 0xDF) {
        text += "ss";
    } else if (character != 0) {
        text += static_cast<char>(character);
    }
}

// The name of a binding of vk with these modifier bits.  Shift, Ctrl or Alt
// bound alone is named by its side's entry (160 + bit); every other bit
// adds its prefix (256 + bit), in bit order, before the key.
std::string BindingName(unsigned vk, unsigned bits) {
    std::string text;
    unsigned prefixes = bits;
    unsigned ownBit = 0;
    if (IsModifier(vk)) {
        const unsigned own = bits & BitsOfModifier(vk);
        if (own != 0) {
            ownBit = static_cast<unsigned>(__builtin_ctz(own));
            prefixes &= ~(1u << ownBit);
        }
        for (unsigned n = 0; n < 6; ++n) {
            if ((prefixes & (1u << n)) != 0) Append(text, KeyboardNames()[256 + n]);
        }
        if (own != 0) {
            Append(text, KeyboardNames()[160 + ownBit]);
        } else {
            AppendKey(text, vk);
        }
    } else {
        for (unsigned n = 0; n < 6; ++n) {
            if ((prefixes & (1u << n)) != 0) Append(text, KeyboardNames()[256 + n]);
        }
        AppendKey(text, vk);
    }
    Boxify(text);
    return text;
}

// The kind of modifier held: Alt over Ctrl over Shift.
std::string ShiftkeyName() {
    std::string text;
    const unsigned bits = Keyboard::sm_shiftbits;
    if ((bits & 0x30) != 0) {
        Append(text, KeyboardNames()[VK_MENU]);
    } else if ((bits & 0x0C) != 0) {
        Append(text, KeyboardNames()[VK_CONTROL]);
    } else if ((bits & 0x03) != 0) {
        Append(text, KeyboardNames()[VK_SHIFT]);
    }
    Boxify(text);
    return text;
}

// The modifier key of the highest bit held, with its side.
std::string QualifiedShiftkeyName() {
    std::string text;
    const unsigned bits = Keyboard::sm_shiftbits & 0x3F;
    if (bits != 0) Append(text, KeyboardNames()[160 + (31 - __builtin_clz(bits))]);
    Boxify(text);
    return text;
}

// Reads up to count entries of the given size; false when fewer came.
// Only whole entries are handed on.
template <class Take>
bool ReadEntries(CFile* file, int count, UINT size, Take take) {
    unsigned char buffer[Keyboard::kBindings * 4];
    const UINT want = static_cast<UINT>(count) * size;
    const UINT got = file->Read(buffer, want);
    for (UINT i = 0; i + size <= got; i += size) take(static_cast<int>(i / size), buffer + i);
    return got == want;
}

}  // namespace

void Keyboard::ResetAllKeys() {
    std::fill(std::begin(sm_aKeys), std::end(sm_aKeys), 0u);
    std::fill(std::begin(sm_aScans), std::end(sm_aScans), int16_t{0});
}

void Keyboard::Read(CFile* file) {
    unsigned char head[2];
    if (file->Read(head, 2) < 2) return;
    const int stored = static_cast<int16_t>(head[0] | head[1] << 8);
    // A negative count is a table without bindings.
    const int count = std::clamp(stored, 0, kBindings);
    const int surplus = std::max(stored - kBindings, 0);
    const bool keys = ReadEntries(file, count, 4, [](int i, const unsigned char* p) {
        sm_aKeys[i] = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                      static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    });
    if (!keys) return;
    if (surplus > 0) file->Seek(surplus * 4, CFile::current);
    const bool scans = ReadEntries(
        file, count, 2, [](int i, const unsigned char* p) { sm_aScans[i] = static_cast<int16_t>(p[0] | p[1] << 8); });
    if (!scans) return;
    if (surplus > 0) file->Seek(surplus * 2, CFile::current);
}

void Keyboard::Write(CFile* file) {
    unsigned char bytes[kStoredSize];
    bytes[0] = kBindings;
    bytes[1] = 0;
    unsigned char* p = bytes + 2;
    for (uint32_t b : sm_aKeys) {
        for (int shift = 0; shift < 32; shift += 8) *p++ = static_cast<unsigned char>(b >> shift);
    }
    for (int16_t s : sm_aScans) {
        *p++ = static_cast<unsigned char>(s & 0xFF);
        *p++ = static_cast<unsigned char>((static_cast<uint16_t>(s) >> 8) & 0xFF);
    }
    file->Write(bytes, kStoredSize);
}

void Keyboard::SetDefaultKey(unsigned char code, unsigned char set, unsigned char vk, unsigned char shift) {
    if (FindCode(code, set) >= 0) return;
    for (uint32_t& b : sm_aKeys) {
        if (b == 0) {
            b = Binding(set, code, vk, shift);
            return;
        }
    }
}

unsigned char Keyboard::GetKeyCode(unsigned char set, unsigned char code, unsigned char shift) {
    for (uint32_t b : sm_aKeys) {
        if (b != 0 && SetOf(b) == set && CodeOf(b) == code && BitsOf(b) == shift) return code;
    }
    return 0;
}

unsigned char Keyboard::GetShiftBits(unsigned char code, unsigned char set) {
    const int slot = FindCode(code, set);
    if (slot < 0 || IsModifier(VkOf(sm_aKeys[slot]))) return 0;
    return static_cast<unsigned char>(BitsOf(sm_aKeys[slot]));
}

void Keyboard::SetKeySet(unsigned char set) { sm_nSet = set; }

void Keyboard::ResetShift() { sm_shiftbits = 0; }

void Keyboard::UpdateShiftbits(int up, unsigned vk, LPARAM lParam) {
    // A release the engine never saw is forgotten here.
    if ((GetKeyState(VK_SHIFT) & 0x80) == 0) sm_shiftbits &= ~0x03;
    if ((GetKeyState(VK_CONTROL) & 0x80) == 0) sm_shiftbits &= ~0x0C;
    if ((GetKeyState(VK_MENU) & 0x80) == 0) sm_shiftbits &= ~0x30;
    const auto data = static_cast<uint32_t>(static_cast<uint64_t>(lParam) >> 16);
    const bool extended = (data & 0x100) != 0;
    unsigned bit = 0;
    switch (vk) {
        case VK_SHIFT: bit = (data & 0xFF) == 0x2A ? 0x01 : 0x02; break;
        case VK_CONTROL: bit = extended ? 0x08 : 0x04; break;
        case VK_MENU: bit = extended ? 0x20 : 0x10; break;
        default: return;
    }
    if (up == 0) {
        sm_shiftbits |= bit;
        // AltGr comes after a left Ctrl press of the system's own.
        if (bit == 0x20) sm_shiftbits &= ~0x04;
    } else {
        sm_shiftbits &= ~bit;
    }
}

int Keyboard::SearchKey(unsigned vk, LPARAM, unsigned char set, unsigned char shift, int tolerant) {
    auto end = [](int i) { return i >= kBindings || sm_aKeys[i] == 0; };
    if (tolerant == 0) {
        // One side of a modifier bound in the set, the other held.
        for (int i = 0; !end(i); ++i) {
            const uint32_t b = sm_aKeys[i];
            if (SetOf(b) != set) continue;
            const unsigned bits = BitsOf(b);
            if (((bits >> 1) & shift & 0x15) != 0 || ((bits << 1) & shift & 0x2A) != 0) return -3;
        }
    }
    for (int i = 0; !end(i); ++i) {
        const uint32_t b = sm_aKeys[i];
        if (SetOf(b) != set) continue;
        const unsigned bvk = VkOf(b);
        const unsigned bits = BitsOf(b);
        if ((IsModifier(bvk) || IsModifier(vk)) && (bits & shift) != 0) return bvk == vk ? i : -2;
        if (bvk != vk) continue;
        if (bits == shift) return i;
        if (tolerant != 0 && (bits == 0 || (bits & shift) != 0)) {
            bool another = false;
            for (int j = 0; !end(j) && !another; ++j) {
                const uint32_t o = sm_aKeys[j];
                another = j != i && SetOf(o) == set && VkOf(o) == vk && (BitsOf(o) & shift) != 0;
            }
            if (!another) return i;
        }
    }
    return -1;
}

unsigned char Keyboard::KeyDown(unsigned vk, LPARAM lParam) {
    UpdateShiftbits(0, vk, lParam);
    const int slot = SearchKey(vk, lParam, sm_nSet, sm_shiftbits, 1);
    return slot >= 0 ? static_cast<unsigned char>(CodeOf(sm_aKeys[slot])) : 0;
}

unsigned char Keyboard::KeyUp(unsigned vk, LPARAM lParam) {
    UpdateShiftbits(1, vk, lParam);
    return 0;
}

void Keyboard::Store(unsigned vk, LPARAM lParam, unsigned char code, unsigned char set, unsigned char bits) {
    const auto scan = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(lParam) >> 16));
    const int slot = FindCode(code, set);
    if (slot >= 0) {
        sm_aKeys[slot] = Binding(set, code, vk, bits);
        sm_aScans[slot] = scan;
        return;
    }
    // The newest binding goes to the front, so searches find it first; the
    // last slot's binding is lost.
    std::memmove(sm_aKeys + 1, sm_aKeys, sizeof(sm_aKeys) - sizeof(sm_aKeys[0]));
    std::memmove(sm_aScans + 1, sm_aScans, sizeof(sm_aScans) - sizeof(sm_aScans[0]));
    sm_aKeys[0] = Binding(set, code, vk, bits);
    sm_aScans[0] = scan;
}

int Keyboard::SetKeyDown(unsigned vk, LPARAM lParam, unsigned char code, unsigned char set, char* msg, size_t msgSize) {
    UpdateShiftbits(0, vk, lParam);
    if (IsModifier(vk)) {
        if (sm_lastWasAShiftKey == 0) sm_lastWasAShiftKey = 1;
        return 0;
    }
    sm_lastWasAShiftKey = 2;
    const int r = SearchKey(vk, lParam, set, sm_shiftbits, 0);
    switch (r) {
        case -3: CopyOut(ShiftkeyName(), msg, msgSize); return 2;
        case -2: CopyOut(QualifiedShiftkeyName(), msg, msgSize); return 1;
        case -1: Store(vk, lParam, code, set, sm_shiftbits); return 0;
        default:
            if (CodeOf(sm_aKeys[r]) == code) return 0;
            CopyOut(BindingName(vk, sm_shiftbits), msg, msgSize);
            return 1;
    }
}

int Keyboard::SetKeyUp(unsigned vk, LPARAM lParam, unsigned char code, unsigned char set, char* msg, size_t msgSize) {
    const unsigned char held = sm_shiftbits;
    int result = 0;
    if (vk == VK_CONTROL && (held & 0x0C) == 0) {
        // A Ctrl release without Ctrl held (the system's own before AltGr).
    } else if (IsModifier(vk)) {
        if (sm_lastWasAShiftKey == 1) {
            const int r = SearchKey(vk, lParam, set, held, 0);
            if (r == -3) {
                CopyOut(ShiftkeyName(), msg, msgSize);
                result = 2;
            } else if (r == -2) {
                CopyOut(QualifiedShiftkeyName(), msg, msgSize);
                result = 1;
            } else if (r >= 0 && CodeOf(sm_aKeys[r]) != code) {
                CopyOut(BindingName(vk, sm_shiftbits), msg, msgSize);
                result = 1;
            } else {
                // The modifier alone, held bits and all.
                if (r == -1) Store(vk, lParam, code, set, held);
                sm_lastWasAShiftKey = 0;
            }
        } else {
            sm_lastWasAShiftKey = 0;
        }
    } else if (held == 0) {
        sm_lastWasAShiftKey = 0;
    }
    UpdateShiftbits(1, vk, lParam);
    return result;
}

void Keyboard::GetKeyName(char* out, size_t size, unsigned char code, unsigned char set) {
    const int slot = FindCode(code, set);
    const std::string text = slot >= 0 ? BindingName(VkOf(sm_aKeys[slot]), BitsOf(sm_aKeys[slot])) : std::string();
    CopyOut(text, out, size);
}
