/*
 * Paints anti-aliased dots and lines by blending a colour into a picture's pixels and mask. A line
 * is walked in steps of about one pixel, and each step calls the pen's virtual Plot. A matrix pen
 * turns that call into one base-class dot per entry, and the base class splits a dot over a 2 x 2
 * pixel square. The private Plot does the blending for one pixel, reading colour and mask before
 * it writes either.
 */
#include "VodororDLL/pictures/dib/PDibPen.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "VodororDLL/pictures/base/BitmapPicture.h"

namespace {

// floor(v) as a pixel index, or false when it is no finite number below the
// largest index (such a dot lies outside every picture); index + 1 is then
// an index as well.
bool PixelIndex(double v, int32_t& index) {
    // The range is tested on the double because converting an out-of-range value to an integer is
    // undefined; NaN fails both comparisons.
    const double f = std::floor(v);
    if (!(f >= std::numeric_limits<int32_t>::min() && f < std::numeric_limits<int32_t>::max())) return false;
    index = static_cast<int32_t>(f);
    return true;
}

unsigned char Transparency(DWORD colour) { return static_cast<unsigned char>(colour >> 24); }

}  // namespace

// ---- PDibPen --------------------------------------------------------------------

unsigned char PDibPen::AddAlpha(unsigned char a, unsigned char b) {
    // Multiplies the two opacities: a = b = 128 gives 127 x 127 / 255 = 63, so the result is 192.
    return static_cast<unsigned char>(255 - ((255 - a) * (255 - b)) / 255);
}

void PDibPen::Plot(BitmapPicture* picture, double x, double y, DWORD colour) {
    int32_t X = 0;
    int32_t Y = 0;
    if (picture == nullptr || !PixelIndex(x, X) || !PixelIndex(y, Y)) return;
    const double fx = x - X;
    const double fy = y - Y;
    // The four shares add up to 1. For x = 2.25, y = 5.5 they are 0.375, 0.125, 0.375 and 0.125.
    Plot(picture, X, Y, colour, (1 - fx) * (1 - fy));
    Plot(picture, X + 1, Y, colour, fx * (1 - fy));
    Plot(picture, X, Y + 1, colour, (1 - fx) * fy);
    Plot(picture, X + 1, Y + 1, colour, fx * fy);
}

void PDibPen::Plot(BitmapPicture* picture, int32_t x, int32_t y, DWORD colour, double coverage) {
    unsigned char* pixel = picture->GetDataRow(y, x);
    unsigned char* mask = picture->GetMaskRow(y, x);
    if (pixel != nullptr && !(picture->GetFlags() & Picture::kTrueColour)) return;  // 24-bit colour data only

    // Coverage acts as a further transparency: 0.375 becomes 255 - 95 = 160, and an opaque colour
    // then keeps t = 160.
    const auto a = static_cast<unsigned char>(255 - static_cast<int>(coverage * 255));
    const int t = AddAlpha(a, Transparency(colour));
    if (t == 255) return;

    if (pixel == nullptr) {
        if (mask != nullptr) *mask = static_cast<unsigned char>(*mask * t / 255);
        return;
    }
    // Without a mask the pixel counts as opaque.
    const int m = mask != nullptr ? *mask : 0;
    for (int channel = 0; channel < 3; ++channel) {
        const int c = static_cast<int>((colour >> (8 * channel)) & 0xFF);
        const int p = pixel[channel];
        int result;
        if (m == 0) {
            result = (c * (255 - t) + p * t) / 255;
        } else if (m == 255) {
            // The old pixel was invisible, so its colour must not bleed into the result.
            result = c;
        } else {
            // Averages both colours by their visible weight. With c = 200, p = 100, t = 160, m =
            // 128 the weights are 24225 and 20320, giving 154. The divisor is above zero because t
            // is below 255 here.
            result = (c * 255 * (255 - t) + p * t * (255 - m)) / (255 * (255 - t) + t * (255 - m));
        }
        pixel[channel] = static_cast<unsigned char>(result);
    }
    // A nonzero m also proves that the mask pointer is not null.
    if (m == 255) {
        *mask = static_cast<unsigned char>(t);
    } else if (m != 0) {
        *mask = static_cast<unsigned char>(m * t / 255);
    }
}

// ---- PDibMatrixPen ------------------------------------------------------------------

PDibMatrixPen::PDibMatrixPen(int count, const Dot* dots) { SetDots(count, dots); }

void PDibMatrixPen::SetDots(int count, const Dot* dots) {
    if (count <= 0 || dots == nullptr) {
        m_pDots.reset();
        m_nDots = 0;
        return;
    }
    // The copy is complete before the old dots go, so a failed allocation leaves the pen
    // unchanged.
    auto copy = std::make_unique<Dot[]>(static_cast<std::size_t>(count));
    std::copy(dots, dots + count, copy.get());
    m_pDots = std::move(copy);
    m_nDots = count;
}

void PDibMatrixPen::Plot(BitmapPicture* picture, double x, double y, DWORD colour) {
    for (int i = 0; i < m_nDots; ++i) {
        const Dot& dot = m_pDots[i];
        const DWORD transparency = AddAlpha(dot.transparency, Transparency(colour));
        // The qualified name selects the base-class dot; a plain Plot call would come back here
        // without end.
        PDibPen::Plot(picture, x + dot.x, y + dot.y, (colour & 0x00FFFFFFu) | (transparency << 24));
    }
}

// ---- PDibLine -----------------------------------------------------------------------

void PDibLine::SetColor(DWORD colour) {
    m_dwColor = colour;
    m_pColors.reset();
    m_nColors = 0;
}

void PDibLine::SetColors(int count, const DWORD* colours) {
    // An empty table falls back to the single colour in m_dwColor.
    if (count <= 0 || colours == nullptr) {
        m_pColors.reset();
        m_nColors = 0;
        return;
    }
    auto copy = std::make_unique<DWORD[]>(static_cast<std::size_t>(count));
    std::copy(colours, colours + count, copy.get());
    m_pColors = std::move(copy);
    m_nColors = count;
}

void PDibLine::Line(BitmapPicture* picture, double x1, double y1, double x2, double y2, bool withEnd) {
    if (picture == nullptr) return;
    // The difference is start minus end, which is why the steps are subtracted below.
    const double dx = x1 - x2;
    const double dy = y1 - y2;
    const double length = std::floor(std::sqrt(dx * dx + dy * dy) + 0.5);
    // A line longer than any picture could hold, or of no finite length,
    // draws nothing.
    if (m_pPen != nullptr && length < std::numeric_limits<int32_t>::max()) {
        const auto n = static_cast<int32_t>(length);
        // Equal end points give n = 0; the test avoids 0 / 0, and `withEnd` still draws one dot.
        const double stepX = n != 0 ? dx / n : 0.0;
        const double stepY = n != 0 ? dy / n : 0.0;
        const int32_t points = withEnd ? n + 1 : n;
        for (int32_t i = 0; i < points; ++i) {
            if (m_pColors) m_dwColor = m_pColors[i % m_nColors];
            // Each position is computed from the start, so rounding errors do not add up along the
            // line.
            m_pPen->Plot(picture, x1 - i * stepX, y1 - i * stepY, m_dwColor);
        }
    }
    picture->SetChanged();
}
