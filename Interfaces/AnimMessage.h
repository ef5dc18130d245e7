#pragma once
// The engine's event record.  The engine's objects talk through it as
// COEvent (VodororDLL/widgets/base/CommonObjectEventManager.h, which derives its
// name from this record without adding to it), and a filter line hands it
// upstream with IAnimFilterDestCallsThis::HandleEvent, so that a filter can
// read the message number.  In memory only: `data` is pointer-sized and the
// record is never written to files.
#include <cstdint>

#include "Platform/win32/WinTypes.h"

struct IAnimMessageStruct {
    // Routing flags.
    static constexpr WORD kAllReceivers = 0x0001;  // a dispatcher calls every receiver
    static constexpr WORD kSamePage = 0x0002;      // only receivers on the sender's page
    static constexpr WORD kDelayed = 0x0080;       // a post goes to the delayed queue

    LONG sender = 0;     // the sending object's id; 0 when no object sends
    LONG target = 0;     // the object the event is delivered to now
    LONG addressee = 0;  // the id the event was first sent or posted to
    WORD flags = 0;
    UINT message = 0;
    LONG length = 0;     // length of the block `data` points to; 0: a plain word
    intptr_t data = 0;   // a pointer, one value, or x (low 16 bits) and y (high)

    void* GetData() const { return reinterpret_cast<void*>(data); }
    short GetX() const { return static_cast<short>(data & 0xFFFF); }
    short GetY() const { return static_cast<short>((data >> 16) & 0xFFFF); }
    // The data word of an x/y pair: y in the high, x in the low 16 bits of
    // a 32-bit value.
    static intptr_t PackXY(short x, short y) {
        return static_cast<LONG>((static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16) |
                                 static_cast<uint16_t>(x));
    }
};
