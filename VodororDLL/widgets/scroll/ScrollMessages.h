#pragma once
// The messages between scroll thumbs, rails, scroll collections and their
// report receivers, and the records some of them point to.
#include <cstdint>

#include "Platform/win32/WinTypes.h"

namespace scrolling {

enum Message : UINT {
    kKey = 0x300A,              // -> receiver: a key or character
    kActivated = 0x300B,        // -> receiver: took the focus (data 1)
    kDeactivated = 0x300C,      // -> receiver: lost the focus (data 1)
    kCurrentLine = 0x300D,      // -> receiver: data points to a 32-bit line number to fill (1-based)
    kPositionX = 0x3010,        // thumb -> collection: x = thumb position, y = range
    kPositionY = 0x3011,        // the same for a vertical thumb
    kAttachX = 0x3012,          // a horizontal thumb attaches (sender = thumb)
    kAttachY = 0x3013,          // a vertical thumb attaches
    kDetachX = 0x3014,          // a horizontal thumb detaches
    kDetachY = 0x3015,          // a vertical thumb detaches
    kScrollInfoX = 0x3016,      // -> thumb: data points to a ScrollInfo
    kScrollInfoY = 0x3017,
    kResendX = 0x3018,          // -> collection: report the horizontal scroll state again
    kResendY = 0x3019,
    kStepX = 0x301A,            // -> collection: x = count, y = step
    kStepY = 0x301B,
    kSetOffsetX = 0x301C,       // -> thumb: data word = the new x offset
    kSetOffsetY = 0x301D,       // -> thumb: data word = the new y offset, negated
    kScrollByX = 0x301E,        // -> collection: data points to a 32-bit delta, written back (0 resynchronises)
    kScrollByY = 0x301F,
    kRailHeld = 0x3103,         // a rail's own auto-repeat trigger
    kPageToward = 0x3104,       // rail -> thumb: data points to a PageRequest
    kPageByDirection = 0x3105,  // thumb -> collection: x = direction, y = overlap (negative: the line step)
    kThumbShownX = 0xC011,      // thumb report: the horizontal thumb appears (1) or goes (0)
    kThumbShownY = 0xC012,      // thumb report: the vertical thumb appears (1) or goes (0)
};

// What kScrollInfoX and kScrollInfoY point to.
struct ScrollInfo {
    int32_t visible;
    int32_t total;
    int32_t position;
};

// What a rail's kPageToward points to: page toward a point of the page.
struct PageRequest {
    uint8_t horizontal;
    int32_t x;
    int32_t y;
};

}  // namespace scrolling
