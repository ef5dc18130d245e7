#pragma once
// Dialog templates and string tables as resources, and the dialog units of
// a template's font.
//
// A dialog resource (RT_DIALOG) holds the classic in-memory template: a
// DLGTEMPLATE header, the menu, class and title fields, with DS_SETFONT the
// point size and face, then per control (each DWORD-aligned) a
// DLGITEMTEMPLATE, its class, its text and its creation data.  Texts are
// UTF-16 and zero-terminated; a field may instead be 0xFFFF and an ordinal.
// Programs describe their dialogs with platform::ui::DialogTemplate and
// register the bytes that EncodeDialogTemplate makes.
//
// A string resource (RT_STRING) is a block of 16 strings: string id n lives
// in block n / 16 + 1, each entry a 16-bit length and that many UTF-16 units.
//
// Dialog units: a horizontal unit is a quarter of the font's average
// character width (the width of the 52 letters A-Z, a-z divided by 52,
// rounded), a vertical one an eighth of its character cell height.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/kernel/Resources.h"
#include "Platform/ui/Window.h"

#ifndef ERROR_RESOURCE_NAME_NOT_FOUND
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814
#endif

#define RT_STRING MAKEINTRESOURCE(6)
#define RT_DIALOG MAKEINTRESOURCE(5)

// Dialog styles (DS_SETFONT, DS_CENTER and DS_MODALFRAME are acted on).
#define DS_ABSALIGN 0x01u
#define DS_SYSMODAL 0x02u
#define DS_LOCALEDIT 0x20u
#define DS_SETFONT 0x40u
#define DS_MODALFRAME 0x80u
#define DS_NOIDLEMSG 0x100u
#define DS_SETFOREGROUND 0x200u
#define DS_3DLOOK 0x0004u
#define DS_CONTROL 0x0400u
#define DS_CENTER 0x0800u

// The class ordinals of a template's control entries.
#define DLG_CLASS_BUTTON 0x0080
#define DLG_CLASS_EDIT 0x0081
#define DLG_CLASS_STATIC 0x0082
#define DLG_CLASS_LISTBOX 0x0083
#define DLG_CLASS_SCROLLBAR 0x0084
#define DLG_CLASS_COMBOBOX 0x0085

#pragma pack(push, 2)
struct DLGTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE {
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18);
static_assert(sizeof(DLGITEMTEMPLATE) == 18);
typedef const DLGTEMPLATE* LPCDLGTEMPLATEA;

// The string of that id among the module's string resources (null: the
// program's), as Windows-1252, copied into the buffer and cut to size - 1
// bytes; answers its length, 0 when there is none (or no buffer).
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// Converts a rectangle of the dialog's dialog units into pixels.
BOOL MapDialogRect(HWND dialog, LPRECT rect);

namespace platform::ui {

// One control of a template.  The class is a name or, when the name is
// empty, an ordinal (DLG_CLASS_*); the text likewise (an empty text with a
// non-zero textOrdinal gives the ordinal).
struct DialogItem {
    std::string className;
    WORD classOrdinal = 0;
    std::string text;
    WORD textOrdinal = 0;
    WORD id = 0;
    DWORD style = 0;  // WS_CHILD is added when the control is made
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
};

// A dialog as a program describes it (Windows-1252 texts).
struct DialogTemplate {
    DWORD style = 0;
    DWORD exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    std::string menu;                    // empty: none
    std::string className;               // empty: the dialog class
    std::string title;
    WORD pointSize = 0;  // with DS_SETFONT
    std::string faceName;
    std::vector<DialogItem> items;
};

// The resource bytes of the template.
std::vector<uint8_t> EncodeDialogTemplate(const DialogTemplate& dialog);
// Reads template bytes; nothing (no value) when the bytes end before the
// template does or a field is malformed.
std::optional<DialogTemplate> DecodeDialogTemplate(const void* data, std::size_t size);

// The resource bytes of string block `block` (1-based) holding up to 16
// strings (index i is string id (block - 1) * 16 + i; missing ones empty).
std::vector<uint8_t> EncodeStringBlock(const std::vector<std::string>& strings);

// Registers a string under the module: its block is built anew from every
// string registered so far for that block and kept for the process.
void RegisterString(HMODULE module, UINT id, std::string_view text);

// The pixel size of one horizontal (cx) and one vertical (cy) base unit of
// a face at a point size (4 and 8 dialog units respectively).
SIZE DialogBaseUnits(std::string_view faceName, int pointSize);

// The font handle a template's face and point size make (pixels at 96 dots
// per inch); the caller deletes it.
HFONT CreateDialogFont(std::string_view faceName, int pointSize);

}  // namespace platform::ui
