#pragma once
// GDI text output into the bitmap selected into a memory DC: text colour,
// background mode, alignment and character spacing per DC, single lines (TextOutA) and
// formatted text (DrawTextA, DrawTextExA).
//
// Glyphs are the grey (65-level) renderings of Platform/gdi/Text.h, blended
// into the bitmap in the DC's text colour.  8-bit DIB sections take the
// nearest entry of their colour table for each blended colour (exact on a
// grey ramp); 24- and 32-bit sections take the colour itself.  Other depths
// and DCs without a DIB section draw nothing.
#include "Platform/gdi/Text.h"

// ---- Per-DC text state -----------------------------------------------------
#define TRANSPARENT 1
#define OPAQUE 2

#define TA_NOUPDATECP 0
#define TA_LEFT 0
#define TA_TOP 0
#define TA_RIGHT 2
#define TA_CENTER 6
#define TA_BOTTOM 8
#define TA_BASELINE 24


// Each answers the previous value (CLR_INVALID / 0 / GDI_ERROR for a DC that
// is not live).  New DCs: black text, white opaque background, TA_TOP|TA_LEFT.
COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF GetTextColor(HDC dc);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
int GetBkMode(HDC dc);
UINT SetTextAlign(HDC dc, UINT align);
UINT GetTextAlign(HDC dc);
// Extra pixels after every character that TextOutA and DrawTextA draw (and
// in the widths they lay text out with; GetTextExtentPoint32A leaves it
// out).  Negative values move characters closer.  New DCs: 0.  Answers the
// previous value, 0x80000000 for a DC that is not live.
int SetTextCharacterExtra(HDC dc, int extra);
int GetTextCharacterExtra(HDC dc);

// ---- Output ------------------------------------------------------------------
// One line of count characters at the reference point, placed by the DC's
// alignment (TA_BASELINE: y is the baseline).  With OPAQUE the text's cell
// is filled with the background colour first.  Clipped to the bitmap.
BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int count);
#define TextOut TextOutA

#define DT_TOP 0x0000
#define DT_LEFT 0x0000
#define DT_CENTER 0x0001
#define DT_RIGHT 0x0002
#define DT_VCENTER 0x0004
#define DT_BOTTOM 0x0008
#define DT_WORDBREAK 0x0010
#define DT_SINGLELINE 0x0020
#define DT_EXPANDTABS 0x0040
#define DT_TABSTOP 0x0080
#define DT_NOCLIP 0x0100
#define DT_EXTERNALLEADING 0x0200
#define DT_CALCRECT 0x0400
#define DT_NOPREFIX 0x0800

struct DRAWTEXTPARAMS {
    UINT cbSize;
    int iTabLength;  // in average character widths
    int iLeftMargin;
    int iRightMargin;
    UINT uiLengthDrawn;
};
typedef DRAWTEXTPARAMS* LPDRAWTEXTPARAMS;

// Formatted text in the rectangle (right and bottom excluded).  Lines end at
// "\n" or "\r\n" (not with DT_SINGLELINE); DT_WORDBREAK also breaks between
// words that would pass the right edge (a longer word stays whole on its
// line).  DT_EXPANDTABS expands tabs to stops every 8 (DT_TABSTOP: the high
// byte of the format; DrawTextExA: iTabLength) average character widths.
// Without DT_NOPREFIX "&x" shows x and "&&" one '&'.  DT_CALCRECT draws
// nothing and sets the rectangle's right and bottom to the text's extent
// (the widest line, for one line also without word breaks).  DT_VCENTER and
// DT_BOTTOM apply to DT_SINGLELINE.  Answers the text's height, 0 on failure;
// a count of -1 means a zero-terminated text.
int DrawTextA(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
int DrawTextExA(HDC dc, LPSTR text, int count, LPRECT rect, UINT format, LPDRAWTEXTPARAMS params);
#define DrawText DrawTextA
#define DrawTextEx DrawTextExA
