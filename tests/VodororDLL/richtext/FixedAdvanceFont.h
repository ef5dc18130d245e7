#pragma once
// A LiveFont of fixed metrics for layout and drawing tests: every character
// advances 10 pixels (40 quarter pixels); ascent 8 and descent 2 rows; a
// visible character's glyph is a solid block 8 pixels wide and 8 rows high
// standing on the baseline, white space and control characters draw nothing.
//
// It answers GetLiveFont for the description of a formatted-text font of
// "Courier New" at an odd size that no other test uses; it is put back into
// the font cache whenever the cache lost it.
#include <cstring>
#include <memory>
#include <vector>

#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/richtext/FormattedText.h"

namespace testing_richtext {

class FixedAdvanceFont : public LiveFont {
public:
    static constexpr int kAdvance = 40;  // quarter pixels
    static constexpr int kAscent = 8;
    static constexpr int kDescent = 2;
    static constexpr int kGlyphWidth = 8;
    static constexpr int kSize = 37;  // points

    // The formatted-text font the fake stands for (underlined or not), the
    // fake installed on first use.
    static FormattedText::Font Font(unsigned long color = 0, bool underline = false, const WyLink* link = nullptr) {
        FormattedText::Font font(kSize, "Courier New", color, false, false, underline, false, link, "", "", 1033,
                                 false, false, 0);
        Install(font);
        LOGFONTA other = font;
        other.lfUnderline = underline ? 0 : 1;
        Install(other);
        return font;
    }

private:
    // Installs the fake unless the cache answers it already: a project that
    // ends flushes the cache, so it is put back after one.
    static void Install(const LOGFONTA& description) {
        if (dynamic_cast<FixedAdvanceFont*>(GetLiveFont(description).get()) != nullptr) return;
        auto font = std::unique_ptr<FixedAdvanceFont>(new FixedAdvanceFont(description));
        AddToCache(std::move(font));
    }

    explicit FixedAdvanceFont(const LOGFONTA& description) : LiveFont(description, kAscent, kDescent) {
        for (int c = 0; c < 256; ++c) {
            const bool blank = c <= ' ' || c == 127;
            SetGlyph(static_cast<unsigned char>(c), kAdvance, Block(blank ? 255 : 0));
        }
    }

    // A block standing on the baseline (rows padded to 4 bytes): solid, or
    // of background only.
    static std::unique_ptr<ShapePicture> Block(unsigned char value) {
        BITMAPINFOHEADER header{};
        header.biSize = sizeof header;
        header.biWidth = kGlyphWidth;
        header.biHeight = kAscent;
        header.biBitCount = 8;
        header.biPlanes = 1;
        const std::vector<unsigned char> values(static_cast<size_t>(kGlyphWidth * kAscent), value);
        return std::make_unique<ShapePicture>(&header, values.data(), 0, 0, kGlyphWidth, kAscent);
    }
};

}  // namespace testing_richtext
