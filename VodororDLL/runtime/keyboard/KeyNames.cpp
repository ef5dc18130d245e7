// The key-name texts of the three languages.  \1 opens a key cap, \2 closes
// it; literals are split where an escape would swallow the next character.
#include "VodororDLL/runtime/keyboard/Keyboard.h"

namespace {

// These three are the first index of the finished table. KeyboardNames in Keyboard.cpp picks the
// same rows with the literals 0, 1 and 2, so a renumbering here must be carried over there. They
// differ from the engine's language numbers, where German is 2, English 0 and French 1.
constexpr int kGerman = 0;
constexpr int kEnglish = 1;
constexpr int kFrench = 2;

struct KeyNameRow {
    // Used unchecked as the second index, so it must lie in 0 to 261. A modifier bit n has two
    // entries: 160 + n when the modifier is bound alone and 256 + n when it precedes another key.
    // Bit 0x20 is n = 5, hence 165 and 261.
    int entry;
    // The last fallback for both other languages, so it has none of its own.
    const char* german;
    const char* english;  // null: as German
    const char* french;   // null: as English
};

// Keys without a row get their text from the keyboard layout in AppendKey. Boxify finishes the
// caps, so a text that begins plain must start with \2, and one may end in an open \1: French 91
// comes out as \1, Windows, \2, gauche, with the trailing blank and \1 dropped. The prefixes from
// 256 on end in \1 so that the key's name lands in its own cap.
constexpr KeyNameRow kKeyNameRows[] = {
    {8,
     "r\xFC"
     "ck",
     "back", "retour"},
    {9, "Tab", nullptr, nullptr},
    {13, "Enter", "Enter",
     "Entr\xE9"
     "e"},
    {16, "gross", "shift", "maj"},
    {17, "strg", "ctrl", "ctrl"},
    {18, "alt", nullptr, nullptr},
    {19, "pause", nullptr, nullptr},
    {20, "Feststell", "shift lock", "verr maj"},
    {27, "esc", nullptr, nullptr},
    {32, "       ", nullptr, nullptr},
    {33, "Bild \xAD", "page up", "page haut"},
    {34, "Bild \xAF", "page down", "page bas"},
    {35, "ende", "end", "fin"},
    {36, "pos 1", "home", "origine"},
    {37, "\xAC", nullptr, nullptr},
    {38, "\xAD", nullptr, nullptr},
    {39, "\xAE", nullptr, nullptr},
    {40, "\xAF", nullptr, nullptr},
    {42, "druck", "print", "Imp ec"},
    {45, "einfg", "insert", "inser"},
    {46, "entf", "delete", "suppr"},
    {91, "\2Linke \1Windows", "\2left \1Windows", "Windows\2 gauche \1"},
    {92, "\2Rechte \1Windows", "\2right \1Windows", "Windows\2 droite \1"},
    {93, "Apps", nullptr, nullptr},
    {96,
     "\2num \1"
     "0",
     nullptr, nullptr},
    {97,
     "\2num \1"
     "1",
     nullptr, nullptr},
    {98,
     "\2num \1"
     "2",
     nullptr, nullptr},
    {99,
     "\2num \1"
     "3",
     nullptr, nullptr},
    {100,
     "\2num \1"
     "4",
     nullptr, nullptr},
    {101,
     "\2num \1"
     "5",
     nullptr, nullptr},
    {102,
     "\2num \1"
     "6",
     nullptr, nullptr},
    {103,
     "\2num \1"
     "7",
     nullptr, nullptr},
    {104,
     "\2num \1"
     "8",
     nullptr, nullptr},
    {105,
     "\2num \1"
     "9",
     nullptr, nullptr},
    {106, "\2Num \1*", nullptr, nullptr},
    {107, "\2Num \1+", nullptr, nullptr},
    {109, "\2Num \1-", nullptr, nullptr},
    {110, "\2Num \1.", nullptr, nullptr},
    {111, "\2Num \1/", nullptr, nullptr},
    {112, "f1", nullptr, nullptr},
    {113, "f2", nullptr, nullptr},
    {114, "f3", nullptr, nullptr},
    {115, "f4", nullptr, nullptr},
    {116, "f5", nullptr, nullptr},
    {117, "f6", nullptr, nullptr},
    {118, "f7", nullptr, nullptr},
    {119, "f8", nullptr, nullptr},
    {120, "f9", nullptr, nullptr},
    {121, "f10", nullptr, nullptr},
    {122, "f11", nullptr, nullptr},
    {123, "f12", nullptr, nullptr},
    {124, "f13", nullptr, nullptr},
    {125, "f14", nullptr, nullptr},
    {126, "f15", nullptr, nullptr},
    {127, "f16", nullptr, nullptr},
    {128, "f17", nullptr, nullptr},
    {129, "f18", nullptr, nullptr},
    {130, "f19", nullptr, nullptr},
    {131, "f20", nullptr, nullptr},
    {132, "f21", nullptr, nullptr},
    {133, "f22", nullptr, nullptr},
    {134, "f23", nullptr, nullptr},
    {135, "f24", nullptr, nullptr},
    {144, "Num", nullptr, nullptr},
    {145, "Rollen", "scroll",
     "d\xE9"
     "fil"},
    {160, "\2Linke \1gross", "\2Left \1shift", "maj\2 gauche \1"},
    {161, "\2Rechte \1gross", "\2Right \1shift", "maj\2 droite \1"},
    {162, "\2Linke \1Strg", "\2Left \1ctrl", "ctrl\2 gauche \1"},
    {163, "\2Rechte \1Strg", "\2Right \1ctrl", "ctrl\2 droite \1"},
    {164, "Alt", "\2left \1alt", "alt"},
    {165, "Alt gr", "\2right \1alt", "alt gr"},
    {256, "\2linke \1gross\2 + \1", "\2left \1shift\2 + \1", "maj\2 gauche + \1"},
    {257, "\2rechte \1gross\2 + \1", "\2right \1shift\2 + \1", "maj\2 droite + \1"},
    {258, "\2linke \1strg\2 + \1", "\2left \1ctrl\2 + \1", "ctrl\2 gauche + \1"},
    {259, "\2rechte \1strg\2 + \1", "\2right \1ctrl\2 + \1", "ctrl\2 droite + \1"},
    {260, "alt\2 + \1", "\2left \1alt\2 + \1", "alt\2 + \1"},
    {261, "alt gr\2 + \1", "\2right \1alt\2 + \1", "alt gr\2 + \1"},
};

constexpr Keyboard::KeyNameTable MakeTable() {
    // The empty braces set every pointer to null, which AppendKey relies on to recognise an entry
    // without a text.
    Keyboard::KeyNameTable table{};
    for (const KeyNameRow& row : kKeyNameRows) {
        // Resolved before the French text because that falls back on the result: entry 9 has only
        // German "Tab", which thus reaches all three languages.
        const char* english = row.english != nullptr ? row.english : row.german;
        table[kGerman][row.entry] = row.german;
        table[kEnglish][row.entry] = english;
        table[kFrench][row.entry] = row.french != nullptr ? row.french : english;
    }
    return table;
}

}  // namespace

// The table holds pointers to string literals, which live as long as the program, so nothing has
// to be freed.
const Keyboard::KeyNameTable Keyboard::sm_KeynameTab = MakeTable();
