/*
 * Implements the progress bar's window procedure and registers its class. All state lives in four
 * integer slots of the window's extra data, reached through Get and Put. Messages that move the
 * bar end in SetBarPosition or SetRange, which clamp the position before storing it, and Put
 * invalidates the window when a visible value changes. PaintProgressBar then works out the filled
 * width afresh from the slots.
 */
#include "Platform/ui/ProgressBar.h"

#include <algorithm>
#include <cstdint>

#include "Platform/gdi/Gdi.h"
#include "Platform/ui/Controls.h"
#include "Platform/ui/ListView.h"

namespace {

// Window data: the range, the position and the step.
constexpr int kLowerSlot = 0;
constexpr int kUpperSlot = 4;
constexpr int kPositionSlot = 8;
constexpr int kStepSlot = 12;
constexpr int kBarExtra = 16;

int Get(HWND bar, int slot) { return static_cast<int>(GetWindowLongPtrA(bar, slot)); }

// Stores the value and asks for a repaint only when it differs from the old one. The step is left
// out because it is not drawn.
void Put(HWND bar, int slot, int value) {
    if (static_cast<int>(SetWindowLongPtrA(bar, slot, value)) != value &&
        (slot == kPositionSlot || slot == kLowerSlot || slot == kUpperSlot)) {
        InvalidateRect(bar, nullptr, TRUE);
    }
}

// The position kept within the range (either bound may be the larger).
int Clamped(HWND bar, int position) {
    const int lower = Get(bar, kLowerSlot), upper = Get(bar, kUpperSlot);
    return std::clamp(position, std::min(lower, upper), std::max(lower, upper));
}

LRESULT SetRange(HWND bar, int lower, int upper) {
    const LRESULT previous = MAKELONG(Get(bar, kLowerSlot), Get(bar, kUpperSlot));
    Put(bar, kLowerSlot, lower);
    Put(bar, kUpperSlot, upper);
    Put(bar, kPositionSlot, Clamped(bar, Get(bar, kPositionSlot)));
    return previous;
}

// Takes 64 bits so that a caller can add a delta or step to the position without overflow; the sum
// is cut to 32 bits before it meets the range.
LRESULT SetBarPosition(HWND bar, long long position) {
    const int previous = Get(bar, kPositionSlot);
    const auto wide = std::clamp<long long>(position, INT32_MIN, INT32_MAX);
    Put(bar, kPositionSlot, Clamped(bar, static_cast<int>(wide)));
    return previous;
}

void PaintProgressBar(HWND bar) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(bar, &paint);
    RECT client{};
    GetClientRect(bar, &client);
    if (dc != nullptr) {
        const auto style = static_cast<DWORD>(GetWindowLongPtrA(bar, GWL_STYLE));
        RECT inside = client;
        auto fill = [dc](const RECT& rect, COLORREF colour) {
            HBRUSH brush = CreateSolidBrush(colour);
            FillRect(dc, &rect, brush);
            DeleteObject(brush);
        };
        if ((style & WS_BORDER) != 0) {
            fill(client, GetSysColor(COLOR_BTNSHADOW));
            inside = RECT{client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
        }
        fill(inside, RGB(255, 255, 255));
        const long long lower = Get(bar, kLowerSlot), upper = Get(bar, kUpperSlot);
        const long long position = Get(bar, kPositionSlot);
        // Negative when the lower bound is the larger. The division below still works: for 100..0
        // at position 25 and a width of 200, -75 * 200 / -100 = 150 pixels.
        const long long span = upper - lower;
        // An empty range would divide by zero, so such a bar shows only its white background.
        if (span != 0 && inside.right > inside.left) {
            // Multiplied before dividing to keep precision, in 64 bits to avoid overflow: position
            // 30 of 0..100 over 198 pixels gives 5940 / 100 = 59.
            const long long done = (position - lower) * (inside.right - inside.left) / span;
            const RECT covered{inside.left, inside.top, inside.left + static_cast<LONG>(std::max(0LL, done)),
                               inside.bottom};
            fill(covered, GetSysColor(COLOR_HIGHLIGHT));
        }
    }
    EndPaint(bar, &paint);
}

LRESULT ProgressProcedure(HWND bar, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CREATE:
            // Window extra data starts as zeros, so the lower bound and the position need no
            // setting here.
            Put(bar, kUpperSlot, 100);
            Put(bar, kStepSlot, 10);
            return 0;
        // The SHORT casts restore the sign of each half: 0xFFF6 becomes -10, not 65526.
        case PBM_SETRANGE: return SetRange(bar, static_cast<SHORT>(LOWORD(lParam)), static_cast<SHORT>(HIWORD(lParam)));
        case PBM_SETRANGE32:
            return SetRange(bar, static_cast<int>(static_cast<int32_t>(wParam)),
                            static_cast<int>(static_cast<int32_t>(lParam)));
        case PBM_GETRANGE: {
            if (auto* range = reinterpret_cast<PBRANGE*>(lParam)) {
                range->iLow = Get(bar, kLowerSlot);
                range->iHigh = Get(bar, kUpperSlot);
            }
            return wParam != 0 ? Get(bar, kLowerSlot) : Get(bar, kUpperSlot);
        }
        case PBM_GETPOS: return Get(bar, kPositionSlot);
        case PBM_SETPOS: return SetBarPosition(bar, static_cast<int>(static_cast<int32_t>(wParam)));
        case PBM_DELTAPOS:
            return SetBarPosition(bar, static_cast<long long>(Get(bar, kPositionSlot)) + static_cast<int32_t>(wParam));
        case PBM_SETSTEP: {
            const int previous = Get(bar, kStepSlot);
            Put(bar, kStepSlot, static_cast<int>(static_cast<int32_t>(wParam)));
            return previous;
        }
        case PBM_STEPIT: {
            const int previous = Get(bar, kPositionSlot);
            // With the range 0..100 and step 10, position 90 goes to 100, while 95 would reach 105
            // and so goes to 0, not to 5. A negative step that passes the end also lands on the
            // lower bound.
            const long long next = static_cast<long long>(previous) + Get(bar, kStepSlot);
            const int lower = Get(bar, kLowerSlot), upper = Get(bar, kUpperSlot);
            // A step past either end starts again from the lower bound.
            SetBarPosition(bar, next < std::min(lower, upper) || next > std::max(lower, upper) ? lower : next);
            return previous;
        }
        // Claims the erasing as done, since painting covers the whole client area; this avoids a
        // flash of background.
        case WM_ERASEBKGND: return 1;
        case WM_PAINT: PaintProgressBar(bar); return 0;
        default: return DefWindowProcA(bar, message, wParam, lParam);
    }
}

}  // namespace

namespace platform::ui {

void RegisterProgressBarClass() {
    // The static's initialiser runs once, even with several threads calling; later calls do not
    // try again, whatever the first result was.
    static const bool registered = [] {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ProgressProcedure;
        windowClass.cbWndExtra = kBarExtra;
        windowClass.lpszClassName = PROGRESS_CLASSA;
        return RegisterClassA(&windowClass) != 0;
    }();
    (void)registered;
}

}  // namespace platform::ui

void InitCommonControls() {
    platform::ui::RegisterProgressBarClass();
    platform::ui::RegisterListViewClass();
}
