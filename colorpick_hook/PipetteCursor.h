#pragma once
// The pipette cursor of the colour-pick hook: 32 x 32 pixels in two colours,
// hot spot at x 0, y 18 (the pipette's tip).  Built once, read-only
// afterwards; safe to read from any thread.
#include "Platform/ui/DesktopGrab.h"

const platform::TwoColourCursor& PipetteCursor();
