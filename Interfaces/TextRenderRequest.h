#pragma once
// The text filter's render request: the record the text filter sends with
// message 58672 to the dispatcher "TextFilterDispatcher", and which the
// host's text renderer fills before the send returns.  In-process only: the
// pointers are native, so the record's 72 bytes hold on 32-bit builds only.
#include <cstdint>

#include "Platform/win32/GdiTypes.h"

class FontProperty;

// Dispatcher and message numbers of the text filter.
inline constexpr const char* kTextFilterDispatcher = "TextFilterDispatcher";
inline constexpr unsigned int kTextRenderMessage = 58672;   // data: TextRenderRequest*
inline constexpr unsigned int kTextDefaultMessage = 58676;  // data: a 200-byte text buffer
inline constexpr const char* kInformationFieldDispatcher = "DispInformationFieldPageAllInstances";
inline constexpr unsigned int kInformationFieldsChanged = 57657;

struct TextRenderRequest {
    // In: the filter's accepted values.
    int32_t pos;                // anchor position 1 .. 9
    int32_t dir;                // text direction, for the renderer
    int32_t offset;             // anchor's distance from the picture edges
    const FontProperty* font;   // the font
    int32_t shd;                // shadow value, for the renderer
    unsigned char shr, shg, shb;  // shadow colour
    unsigned char padding;
    int32_t tr;                 // transparency, for the renderer
    const char* text;           // the resolved text, line feeds as byte 10
    double dpi;                 // the target picture's resolution
    int32_t width, height;      // the picture size
    // Out, null and 0 before the call.  Packed DIBs: a BITMAPINFOHEADER,
    // three 32-bit masks when its compression is 3, else a colour table of
    // biClrUsed entries, then the rows, row 0 (the bottom line) first, each
    // padded to 4 bytes.  The colour bitmap has 24 bits (blue, green, red),
    // the alpha bitmap 8 bits (0 the text covers the pixel, 255 no text).
    BITMAPINFOHEADER* colourBitmap;
    BITMAPINFOHEADER* alphaBitmap;
    int32_t hotspotX, hotspotY;  // the bitmaps' point placed on the anchor
    int32_t reserved;
    // Called by the filter once it no longer needs the bitmaps.
    void (*release)(TextRenderRequest* request);
};

static_assert(sizeof(void*) != 4 || sizeof(TextRenderRequest) == 72);
