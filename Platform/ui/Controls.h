#pragma once
// The standard controls a dialog template names: push buttons ("Button")
// and static texts ("Static").  Both draw flat with the dialog font (their
// parent's WM_SETFONT), the text through the GDI text layer.
//
// A push button sends WM_COMMAND (its id, BN_CLICKED; lParam its handle) to
// its parent when the left button is released over it after being pressed
// there, when Space is released while it has the focus, and on BM_CLICK.
// A disabled button takes no input and shows grey text.
//
// A static text shows its window text left-aligned (SS_LEFT), centred
// (SS_CENTER) or right-aligned (SS_RIGHT), broken into lines at words;
// with WS_BORDER or SS_SUNKEN inside a grey frame.
//
// Bitmap, icon and owner-drawn buttons, group boxes and the pushed look:
// Platform/ui/Button.h.
// WM_SETTEXT sets the text and repaints.
#include <functional>

#include "Platform/ui/Window.h"

#define BS_PUSHBUTTON 0x00000000u
#define BS_DEFPUSHBUTTON 0x00000001u
#define BS_TYPEMASK 0x0000000Fu
#define BN_CLICKED 0
#define BM_CLICK 0x00F5
#define BM_SETSTYLE 0x00F4

#define SS_LEFT 0x00000000u
#define SS_CENTER 0x00000001u
#define SS_RIGHT 0x00000002u
#define SS_TYPEMASK 0x0000001Fu
#define SS_NOPREFIX 0x00000080u
#define SS_SUNKEN 0x00001000u

#define WC_BUTTONA "Button"
#define WC_STATICA "Static"

// The dialog face colour (light grey) and the control text colours.
#define COLOR_3DFACE 15
#define COLOR_BTNFACE COLOR_3DFACE
#define COLOR_BTNTEXT 18
#define COLOR_GRAYTEXT 17
#define COLOR_BTNSHADOW 16
#define COLOR_HIGHLIGHT 13
#define COLOR_WINDOWTEXT 8
DWORD GetSysColor(int index);

namespace platform::ui {

// Registers the control classes (once per process; later calls do nothing).
void RegisterStandardControls();

// Draws the window text of a control with the font it was given, in the
// rectangle, with DrawTextA's format.
void DrawControlText(HWND control, HDC dc, RECT rect, UINT format, COLORREF colour);

// Answers WM_PAINT of a control: draw paints the client rectangle off screen
// (GDI text draws into DIB sections), then the result is copied into the
// control's pixels.
void PaintControlBuffered(HWND control, const std::function<void(HDC, const RECT&)>& draw);

}  // namespace platform::ui
