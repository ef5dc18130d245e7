#pragma once
// GDI text over FreeType: fonts made from a LOGFONTA, their metrics, glyph
// outlines and bitmaps, raw font tables and text extents.
//
// Face names go through fontconfig, with the usual Windows faces mapped to
// metric-compatible free faces ("Arial" and "MS Sans Serif" to Liberation
// Sans, "Times New Roman" to Liberation Serif, "Courier New" to Liberation
// Mono).  Only scalable faces are used, so every font has outlines.  Text is
// Windows-1252: each byte is the Unicode character of that code page.
//
// A font is selected into a DC with SelectObject and released with
// DeleteObject (Platform/gdi/Gdi.h).  A DC without a font of its own uses its
// stock font, which maps to Liberation Sans (Liberation Mono for the fixed
// stock fonts).
#include <string>

#include "Platform/gdi/Gdi.h"

// ---- Records -------------------------------------------------------------
#define LF_FACESIZE 32

struct LOGFONTA {
    LONG lfHeight;  // < 0: character height (em) in pixels; > 0: cell height; 0: default
    LONG lfWidth;   // 0: the face's own proportions
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;  // FW_*; 0 is FW_NORMAL
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];  // Windows-1252, zero-terminated
};
typedef LOGFONTA* LPLOGFONTA;
typedef LOGFONTA LOGFONT;

struct TEXTMETRICA {
    LONG tmHeight;  // ascent + descent
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;  // height - character height
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;  // TMPF_* in the low bits, the family in the high
    BYTE tmCharSet;
};
typedef TEXTMETRICA* LPTEXTMETRICA;
typedef TEXTMETRICA TEXTMETRIC;

struct PANOSE {
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};

// The four name fields are byte offsets from the start of the record to
// zero-terminated names that follow it in the caller's buffer; they are
// 32-bit numbers here so the record keeps its 212 bytes.
struct OUTLINETEXTMETRICA {
    UINT otmSize;
    TEXTMETRICA otmTextMetrics;
    BYTE otmFiller;
    PANOSE otmPanoseNumber;
    UINT otmfsSelection;
    UINT otmfsType;
    int otmsCharSlopeRise;
    int otmsCharSlopeRun;
    int otmItalicAngle;
    UINT otmEMSquare;
    int otmAscent;
    int otmDescent;
    UINT otmLineGap;
    UINT otmsCapEmHeight;
    UINT otmsXHeight;
    RECT otmrcFontBox;
    int otmMacAscent;
    int otmMacDescent;
    UINT otmMacLineGap;
    UINT otmusMinimumPPEM;
    POINT otmptSubscriptSize;
    POINT otmptSubscriptOffset;
    POINT otmptSuperscriptSize;
    POINT otmptSuperscriptOffset;
    UINT otmsStrikeoutSize;
    int otmsStrikeoutPosition;
    int otmsUnderscoreSize;
    int otmsUnderscorePosition;  // from the baseline, up positive
    DWORD otmpFamilyName;
    DWORD otmpFaceName;
    DWORD otmpStyleName;
    DWORD otmpFullName;
};
typedef OUTLINETEXTMETRICA* LPOUTLINETEXTMETRICA;

// 16.16 fixed point.
struct FIXED {
    WORD fract;
    short value;
};

struct MAT2 {
    FIXED eM11;
    FIXED eM12;
    FIXED eM21;
    FIXED eM22;
};
typedef MAT2* LPMAT2;

struct GLYPHMETRICS {
    UINT gmBlackBoxX;
    UINT gmBlackBoxY;
    POINT gmptGlyphOrigin;  // top-left of the black box from the origin, y up
    short gmCellIncX;
    short gmCellIncY;
};
typedef GLYPHMETRICS* LPGLYPHMETRICS;

struct ABC {
    int abcA;
    UINT abcB;
    int abcC;
};
typedef ABC* LPABC;

// Native outlines (GGO_NATIVE): per contour a TTPOLYGONHEADER, then curves.
struct POINTFX {
    FIXED x;
    FIXED y;
};
struct TTPOLYGONHEADER {
    DWORD cb;  // bytes of the contour, header included
    DWORD dwType;
    POINTFX pfxStart;
};
struct TTPOLYCURVE {
    WORD wType;
    WORD cpfx;
    POINTFX apfx[1];
};

static_assert(sizeof(LOGFONTA) == 60);
static_assert(sizeof(TEXTMETRICA) == 56);
static_assert(sizeof(OUTLINETEXTMETRICA) == 212);
static_assert(sizeof(MAT2) == 16);
static_assert(sizeof(GLYPHMETRICS) == 20);
static_assert(sizeof(TTPOLYGONHEADER) == 16);

#define TT_POLYGON_TYPE 24
#define TT_PRIM_LINE 1
#define TT_PRIM_QSPLINE 2
#define TT_PRIM_CSPLINE 3

#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2

#define OUT_DEFAULT_PRECIS 0
#define OUT_TT_PRECIS 4
#define OUT_TT_ONLY_PRECIS 7
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4

#define OUT_STRING_PRECIS 1
#define OUT_STROKE_PRECIS 3
#define CLIP_STROKE_PRECIS 2
#define DRAFT_QUALITY 1
#define OEM_CHARSET 255

#define RASTER_FONTTYPE 0x0001
#define DEVICE_FONTTYPE 0x0002
#define TRUETYPE_FONTTYPE 0x0004

#define DEFAULT_PITCH 0
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30

// tmPitchAndFamily bits.  TMPF_FIXED_PITCH set means a variable pitch.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

#define GGO_METRICS 0
#define GGO_BITMAP 1
#define GGO_NATIVE 2
#define GGO_GRAY2_BITMAP 4
#define GGO_GRAY4_BITMAP 5
#define GGO_GRAY8_BITMAP 6

// ---- Fonts ---------------------------------------------------------------
// A font for the description; null for a null description.  Nothing is
// loaded until the font is used in a DC.
HFONT CreateFontIndirectA(const LOGFONTA* font);
HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
#define CreateFontIndirect CreateFontIndirectA
#define CreateFont CreateFontA

// ---- Queries on the font selected into a DC ----------------------------------
// FALSE for a bad DC or a face that cannot be loaded.  Characters 30-255, the
// default character 31 (the face's missing-glyph shape) and the break
// character 32.
BOOL GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
#define GetTextMetrics GetTextMetricsA

// With a null buffer the size needed; 0 when size is too small or on failure.
UINT GetOutlineTextMetricsA(HDC dc, UINT size, LPOUTLINETEXTMETRICA metrics);
#define GetOutlineTextMetrics GetOutlineTextMetricsA

// The glyph of a character (a Windows-1252 byte; characters the face lacks
// give its missing-glyph shape, as the default character does).  format:
// GGO_METRICS fills metrics only and answers 0; GGO_BITMAP (1 bit per pixel,
// the high bit first), GGO_GRAY2/4/8_BITMAP (one byte per pixel, 0..4, 0..16,
// 0..64) write rows top-down, each padded to 4 bytes; GGO_NATIVE writes the
// outline as TTPOLYGONHEADER/TTPOLYCURVE records in 16.16 pixels, y up.  The
// answer is the bytes of the result (the size needed with a null buffer or a
// size of 0); GDI_ERROR for a bad DC, format, matrix or a buffer too small.
// An empty glyph (a space) has a 1 x 1 black box and no bytes.
DWORD GetGlyphOutlineA(HDC dc, UINT character, UINT format, LPGLYPHMETRICS metrics, DWORD size, LPVOID buffer,
                       const MAT2* matrix);
#define GetGlyphOutline GetGlyphOutlineA

// A table of the font file, by its tag read as a little-endian DWORD (the
// bytes 'g','a','s','p' give 0x70736167), from offset; table 0 is the whole
// file.  With a null buffer or a size of 0 the bytes from offset to the end
// of the table; GDI_ERROR for a missing table, an offset past its end or a
// bad DC.
DWORD GetFontData(HDC dc, DWORD table, DWORD offset, LPVOID buffer, DWORD size);

// The advance of count characters written in one line (no kerning), and the
// font's height.
BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int count, LPSIZE size);
#define GetTextExtentPoint32 GetTextExtentPoint32A

// The advances of the characters first to last (Windows-1252 bytes) as the
// outlines give them at the font's size before any grid fitting, in
// fractional pixels: the widths browsers lay text out with.  FALSE for a bad
// DC or range.
BOOL GetCharWidthFloatA(HDC dc, UINT first, UINT last, float* widths);
#define GetCharWidthFloat GetCharWidthFloatA

// ---- Font enumeration ------------------------------------------------------
// Calls `proc` for each style of the family (regular, bold, italic, bold
// italic, as installed) while it answers non-zero; the answer is the last
// value `proc` gave, 1 when it was not called.  The Windows faces the layer
// maps count as installed with their Windows pitch and family ("Arial" 34,
// "Times New Roman" 18, "Courier New" 49; the others by the free face they
// map to), as does "Symbol" (character set 2).  Other names are fontconfig's
// families, classed by its sans-serif, serif and monospace lists (FF_SWISS,
// FF_ROMAN, FF_MODERN with a fixed pitch; a monospaced face is FF_MODERN
// whatever the lists say).  Scalable faces report OUT_STROKE_PRECIS,
// CLIP_STROKE_PRECIS, DRAFT_QUALITY and TRUETYPE_FONTTYPE; bitmap-only faces
// OUT_STRING_PRECIS with DRAFT_QUALITY and RASTER_FONTTYPE.  Each entry has
// height 16, width 0 (the face's own proportions), the style's weight and
// slant, and the family as face name; the text metrics carry the height,
// weight, slant, pitch and family, and character set.  A face nobody knows,
// or a null family, enumerates nothing.
typedef int (*FONTENUMPROCA)(const LOGFONTA* font, const TEXTMETRICA* metrics, DWORD fontType, LPARAM data);
int EnumFontFamiliesA(HDC dc, LPCSTR family, FONTENUMPROCA proc, LPARAM data);
#define EnumFontFamilies EnumFontFamiliesA
#define FONTENUMPROC FONTENUMPROCA

namespace platform {

// A chooser of font files asked before fontconfig: the file that every font
// of the face name loads, whatever its weight and style, or empty for
// fontconfig's choice.  Called with the text layer's lock held, from any
// thread.  (The tests' library installs one that pins the files of faces,
// Platform/testing/FontFileOverride.h.)  Fonts already loaded keep their
// file.
using FontFileChooser = std::string (*)(const std::string& faceName);
// Installs a chooser (null: none) and answers the previous one.
FontFileChooser InstallFontFileChooser(FontFileChooser chooser);

// The font file a description resolves to (the chooser's file, else
// fontconfig's match for the mapped face name, weight and style); empty
// when none.
std::string ResolveFontFile(const LOGFONTA& font);

}  // namespace platform
