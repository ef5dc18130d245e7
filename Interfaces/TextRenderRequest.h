#pragma once
// What the text filter and its settings page exchange with the host's text
// service on "TextFilterDispatcher": the render request the text filter
// sends with 58672 and the host's renderer fills before the send returns;
// the starting text (58676) and the final text (58677) in 200-byte
// buffers; the descriptor request of 58673; and the slot through which the
// host's font picker takes a copy of the page's font (57397).  In-process
// only: the pointers are native, so the records' sizes in the comments
// hold on 32-bit builds only.
//
// Ownership: each record belongs to its sender for the send; what the
// receiver puts into it is described at each record.
#include <cstdint>
#include <string>

#include "Platform/win32/GdiTypes.h"

class FontProperty;

// Dispatcher and message numbers of the text filter.
inline constexpr const char* kTextFilterDispatcher = "TextFilterDispatcher";
inline constexpr unsigned int kTextRenderMessage = 58672;   // data: TextRenderRequest*
inline constexpr unsigned int kTextDefaultMessage = 58676;  // data: a 200-byte text buffer
inline constexpr unsigned int kTextDescriptorMessage = 58673;  // data: TextDescriptorRequest*
inline constexpr unsigned int kTextFinalMessage = 58677;       // data: a 200-byte text buffer
// The buffers of 58676 and 58677: an escaped text and its terminator.
inline constexpr int kTextServiceBufferSize = 200;

// The font picker's messages to the text page (through the page's own
// dispatcher "TextFilterDialog" and "FontwahlAufrufer"), and the page's
// request to "NorvadexCO" that opens the picker.
inline constexpr unsigned int kOpenFontPicker = 58674;  // out, "NorvadexCO", data: the page's dispatcher id
inline constexpr unsigned int kAskFont = 57397;         // in, data: FontSlot*
inline constexpr unsigned int kFontChosen = 57398;      // in, data: const FontProperty*
inline constexpr const char* kFontPickingPageDispatcher = "FontwahlAufrufer";
inline constexpr const char* kTextPageDispatcher = "TextFilterDialog";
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

// 58673: the settings page asks the host to choose a descriptor.  The page
// sends chosen = 0 and an empty text; a receiver that delivers one sets
// chosen non-zero and assigns the descriptor's text.  The page destroys the
// record after the send.  Its size is the record's length in the event.
// The text is a std::string so that this header needs nothing above
// Platform/; both sides are built against it, in one process.
struct TextDescriptorRequest {
    unsigned char chosen = 0;
    std::string text;
};

// 57397: the 32-bit slot (pointer-sized here) the font picker hands over;
// the page writes the address of a new copy of its font into it.  The
// receiver owns that copy and deletes it.
struct FontSlot {
    FontProperty* font = nullptr;
};
