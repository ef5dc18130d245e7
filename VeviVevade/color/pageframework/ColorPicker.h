#pragma once
// What the settings pages that edit a colour share with the host's colour
// picker: the packed colour that travels in the picker's events
// (0x00RRGGBB), the page's colour as three bytes, the event numbers and the
// dispatcher names of the picker protocol.  The picker is a page of the
// host; the pages reach it only through these events.
//
// Plain values and constants; no ownership, usable on any thread.
#include <cstdint>

#include "Platform/win32/WinTypes.h"

// A page's colour.
struct PageColor {
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;

    // red × 65536 + green × 256 + blue.
    uint32_t Packed() const { return (uint32_t{red} << 16) | (uint32_t{green} << 8) | blue; }
    // Bits 16-23 red, 8-15 green, 0-7 blue; the top byte is ignored.
    static PageColor Unpack(uint32_t packed) {
        return {static_cast<uint8_t>(packed >> 16), static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed)};
    }
    bool operator==(const PageColor&) const = default;
};

namespace ColorPickerEvent {
inline constexpr UINT kPickBegins = 57392;   // in, the page's colour dispatcher
inline constexpr UINT kPickEnds = 57393;     // in, the page's colour dispatcher
inline constexpr UINT kAskColor = 57394;     // in: data points to 4 bytes the page fills;
                                             // out at show to "FarbWahlDialog": an open picker fills them
inline constexpr UINT kColorChanged = 57395; // in, data: the packed colour
inline constexpr UINT kOpenPicker = 59985;   // out, "NorvadexCO", data: the page's colour dispatcher id
inline constexpr UINT kClosePicker = 59986;  // out, "NorvadexCO", data: the page's colour dispatcher id
}  // namespace ColorPickerEvent

inline constexpr const char* kPickerHostDispatcher = "NorvadexCO";
inline constexpr const char* kOpenPickerDispatcher = "FarbWahlDialog";
inline constexpr const char* kPickingPageDispatcher = "FarbwahlAufrufer";
inline constexpr const char* kRoomChangedDispatcher = "RoomChangedEvents";
