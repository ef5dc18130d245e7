// Drawing of formatted-text pictures, compared pixel by pixel, with the
// blinking cursor on the engine clock the test sets, the rectangles handed to
// the screen after an edit, and the hit tests and cursor moves of the entry
// field.  The text uses a font of fixed advances: characters 10 pixels apart,
// each drawn as an 8 x 8 block on the baseline, lines 10 rows high.
#include "VodororDLL/richtext/FormattedTextPicture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Sources/TraceLog.h"
#include "VodororDLL/pictures/filtered/ComFilterPicture.h"
#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"
#include "tests/VodororDLL/richtext/FixedAdvanceFont.h"

namespace {

using doubles::MemoryBitmap;
using testing_richtext::FixedAdvanceFont;
using TextPosition = FormattedText::Position;
using Marker = FormattedText::Marker;

// Fonts and links take colours as 0xRRGGBB, the same layout as the low three bytes of a pixel word
// here, so a font colour and a drawn pixel can be compared as numbers.
constexpr unsigned long kTextRed = 0xFF0000;
// Pixels as words: blue, green, red, then the mask (255 transparent).
constexpr uint32_t kUntouched = 0xFF000000;
constexpr uint32_t kTextPixel = 0x00FF0000;
constexpr uint32_t kTextWhite = 0x00FFFFFF;

// Packs the three colour bytes and the mask byte into one word, so a single comparison covers
// both. Red opaque text has the bytes 0, 0, 255 and mask 0, hence 0x00FF0000. Row 0 is the bottom
// row of the picture.
uint32_t TextPixelAt(const MemoryBitmap& target, int x, int y) {
    const std::vector<unsigned char> colours = target.ColourRow(y);
    const unsigned char* p = colours.data() + 3 * x;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(target.MaskRow(y)[static_cast<size_t>(x)]) << 24);
}

// Inverting changes the colour bytes and leaves the mask.
uint32_t Inverted(uint32_t pixel) { return pixel ^ 0x00FFFFFF; }

// Whether (x, y) lies on a block glyph of a character drawn at column `start`
// of a line whose bottom row is `bottom`.
bool OnGlyph(int x, int y, int start, int bottom) {
    // Rows count upwards, so the block starts kDescent rows above the line's bottom row. Both
    // ranges are half open: an 8 pixel glyph at column 10 covers columns 10 to 17, and 18 and 19
    // are the gap before the next character.
    return x >= start && x < start + FixedAdvanceFont::kGlyphWidth && y >= bottom + FixedAdvanceFont::kDescent &&
           y < bottom + FixedAdvanceFont::kDescent + FixedAdvanceFont::kAscent;
}

// Draws the picture with its reference point at the bottom-left corner of a
// fully transparent target of the picture's size.
std::unique_ptr<MemoryBitmap> Render(FormattedTextPicture& picture) {
    auto target = std::make_unique<MemoryBitmap>(picture.GetXSize(), picture.GetYSize(), Picture::kTrueColour);
    picture.Blit(target.get(), picture.GetHotX(), picture.GetHotY(), nullptr);
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void, and this one
    // returns the target.
    EXPECT_TRUE(target->PaddingIntact());
    return target;
}

// Compares every pixel with what `expected` says it should be.
void ExpectPixels(const MemoryBitmap& target, const std::function<uint32_t(int, int)>& expected) {
    for (int y = 0; y < target.GetYSize(); ++y) {
        for (int x = 0; x < target.GetXSize(); ++x) {
            // The fatal assertion stops at the first wrong pixel, so a shifted glyph gives one
            // message instead of hundreds. It leaves just this function; the calling test goes on
            // and still reaches its later steps, such as setting the clock back.
            ASSERT_EQ(TextPixelAt(target, x, y), expected(x, y)) << "at " << x << "," << y;
        }
    }
}

// Holds a text together with the picture showing it. The picture is given the text's address, so
// the text is declared first: members are built in that order and destroyed in reverse, which
// keeps the text alive as long as its picture. The default wrap width of 100 has room for ten
// characters.
struct ShownInRed {
    explicit ShownInRed(const char* content, int width = 100)
        : text(nullptr, content, FixedAdvanceFont::Font(kTextRed), nullptr),
          picture(&text, width, 0, FormattedTextPicture::AlignBottom, false, 0) {}
    FormattedText text;
    FormattedTextPicture picture;
};

// A filter picture whose colour chain turns the transparent background into
// opaque white.
class WhiteBackground : public ComFilterPicture {
public:
    WhiteBackground() : ComFilterPicture(-1, 5, 4, "d", "none", 0, 0, 0, 0, 0, 0, nullptr) {}
    // Alpha 255 is transparent and 0 opaque. Colours with another alpha pass unchanged, which is
    // why the glyphs stay red on the white ground.
    void TransformColorThroughChain(ColorRGBA& colour) override {
        if (colour.alpha == 255) colour = ColorRGBA{255, 255, 255, 0};
    }
};

// The picture is as wide as its content, not as the wrap width of 100: the letter a advances to
// column 10, the tab goes on to 48 and b adds 10. The tab itself must leave its pixels untouched.
TEST(FormattedTextDrawing, GlyphsDrawInTheirColourOnATransparentBackground) {
    ShownInRed shown("a\tb");
    const auto target = Render(shown.picture);
    ASSERT_EQ(target->GetXSize(), 58);  // b's glyph ends at 48 + 8 + 2: the tab jumps to 48 pixels
    ASSERT_EQ(target->GetYSize(), 10);
    ExpectPixels(*target,
                 [](int x, int y) { return OnGlyph(x, y, 0, 0) || OnGlyph(x, y, 48, 0) ? kTextPixel : kUntouched; });
}

// The first line, "ab", ends at column 20, yet the white has to reach column 39. The second, "cd
// e", fills the 40 pixels exactly, with its blank at columns 20 to 29 and the e from column 30.
TEST(FormattedTextDrawing, AnOpaqueBackgroundFillsEveryLineToTheWrapWidth) {
    WhiteBackground filter;
    FormattedText text(nullptr, "ab\ncd e", FixedAdvanceFont::Font(kTextRed), nullptr);
    FormattedTextPicture picture(&text, 40, 0, FormattedTextPicture::AlignBottom, false, 0);
    picture.SetComFilterPicture(&filter);
    picture.SetOrigSize(40, 0);
    ASSERT_EQ(picture.GetXSize(), 40);
    ASSERT_EQ(picture.GetYSize(), 20);
    const auto target = Render(picture);
    ExpectPixels(*target, [](int x, int y) {
        const bool glyph = OnGlyph(x, y, 0, 10) || OnGlyph(x, y, 10, 10) ||  // "ab" above
                           OnGlyph(x, y, 0, 0) || OnGlyph(x, y, 10, 0) || OnGlyph(x, y, 30, 0);
        return glyph ? kTextPixel : kTextWhite;
    });
}

// Follows a link's colour from the application to the pixels. The linked letter is inserted with a
// red font, so the green and later the blue can come only from the application's attributes, while
// the plain letter beside it stays red.
TEST(FormattedTextDrawing, LinksTakeTheApplicationsDisplayedColourAndRedrawWhenItChanges) {
    FormattedTextApplication application;
    FormattedTextApplication::LinkAttributes look = application.GetLinkAttributes();
    look.linkColor[0] = 0x00FF00;
    application.SetLinkAttributes(look);
    FormattedText text(&application, "a", FixedAdvanceFont::Font(kTextRed), nullptr);
    WyLink link;
    link.SetLink("http://example.org/");
    FormattedText linked(nullptr, "b", FixedAdvanceFont::Font(kTextRed, false, &link), nullptr);
    Marker end(TextPosition(0, 1), TextPosition(0, 1), false);
    text.SetMarker(end, 0);
    FormattedText removed(nullptr);
    // The marker is a cursor behind the a, so nothing is replaced and the linked b lands at column
    // 10.
    text.ReplaceText(&linked, end, removed, FormattedText::ReplaceTextExit::OtherEdit);
    text.SetMarker(Marker(TextPosition(0, 0), TextPosition(0, 0), false), 0);  // no selection over the link
    FormattedTextPicture picture(&text, 100, 0, FormattedTextPicture::AlignBottom, false, 0);

    const auto colours = [](uint32_t link) {
        return [link](int x, int y) {
            if (OnGlyph(x, y, 0, 0)) return kTextPixel;
            return OnGlyph(x, y, 10, 0) ? link : kUntouched;
        };
    };
    ExpectPixels(*Render(picture), colours(0x0000FF00));
    // Taken after the first drawing, so that the rise checked below comes from the new link
    // attributes.
    const int32_t version = picture.GetCurrentVersion();
    look.linkColor[0] = 0x0000FF;
    application.SetLinkAttributes(look);
    EXPECT_GT(picture.GetCurrentVersion(), version) << "the whole picture is to be redrawn";
    ExpectPixels(*Render(picture), colours(0x000000FF));
}

// Both decorations are looked for under the first of the two blanks, index 2 of the text, where no
// glyph leaves ink. The text uses Arial instead of the fixed font, so the rows are computed from
// its metrics rather than written down.
TEST(FormattedTextDrawing, UnderlinesBridgeSpacesBetweenWordsAndMarksDrawAZigzagBand) {
    const auto arial = [](bool underline, bool marked) {
        return FormattedText::Font(12, "Arial", kTextRed, false, false, underline, false, nullptr, "", "", 1033, marked,
                                   false, 0);
    };
    struct Case {
        bool underline, marked;
    };
    for (const Case c : {Case{true, false}, Case{false, true}}) {
        FormattedText text(nullptr, "ab  cd", arial(c.underline, c.marked), nullptr);
        FormattedTextPicture picture(&text, 200, 0, FormattedTextPicture::AlignBottom, false, 0);
        const auto target = Render(picture);
        const auto& line = picture.GetParagraphLayout(0)->lines.at(0);
        std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(*text.GetFont(0));
        const OUTLINETEXTMETRICA otm = font->GetOutlineTextMetric();
        // Lowest row of the underline. The baseline lies lineDescent rows up, the underscore
        // position is relative to it and negative below it, and the bar grows downwards by its
        // size. With a descent of 4, a position of -1 and a size of 1, for example, this gives 4 -
        // 1 - 1 + 1 = 3.
        int bar = line.lineDescent + otm.otmsUnderscorePosition - static_cast<int>(otm.otmsUnderscoreSize) + 1;
        const int hot = picture.GetHotX();
        // Columns of the characters, as target columns.
        const auto columns = [&](int i) {
            // Four position units make one pixel, and the last column is the one before the next
            // character starts: units 40 to 80 give columns 10 to 19, which are then shifted by
            // the hot spot.
            return std::pair(line.positions[i] / 4 + hot, line.positions[i + 1] / 4 - 1 + hot);
        };
        const auto inked = [&](int from, int to, int lowest, int rows) {
            int count = 0;
            for (int x = from; x <= to; ++x) {
                for (int y = lowest; y < lowest + rows; ++y) count += TextPixelAt(*target, x, y) != kUntouched;
            }
            return count;
        };
        if (c.underline) {
            const auto [x0, x1] = columns(2);
            // A full bar inks width times thickness pixels, so a single gap fails the check.
            EXPECT_EQ(inked(x0, x1, bar, static_cast<int>(otm.otmsUnderscoreSize)),
                      (x1 - x0 + 1) * static_cast<int>(otm.otmsUnderscoreSize))
                << "the space between the words is underlined";
        } else {
            // The band is three rows high and starts one row below the underline, unless the
            // underline already reaches row 0 and there is no row left beneath it.
            if (bar > 0) --bar;
            const auto [x0, x1] = columns(2);
            const int marked = inked(x0, x1, bar, 3);
            EXPECT_GT(marked, 0) << "the band runs under the spaces of a marked run";
            EXPECT_LT(marked, (x1 - x0 + 1) * 3) << "as a zigzag, not a bar";
        }
    }
}

// Five characters fill columns 0 to 49 and rows 0 to 9. Against the solid selection, border pixels
// stay inverted and inner ones turn back to normal. A frame edge beside the blank between the
// words would show up as a difference.
TEST(FormattedTextDrawing, AHollowSelectionOfTwoWordsIsOneFrame) {
    ShownInRed shown("ab cd");
    shown.text.SetMarker(Marker(TextPosition(0, 0), TextPosition(0, 5), false), 0);
    const auto plain = Render(shown.picture);
    shown.picture.SetHollowMarker(true);
    const auto framed = Render(shown.picture);
    // The cells were inverted whole, now only a frame one pixel wide is.
    ExpectPixels(*framed, [&](int x, int y) {
        const bool frame = x == 0 || x == 49 || y == 0 || y == 9;
        return frame ? TextPixelAt(*plain, x, y) : Inverted(TextPixelAt(*plain, x, y));
    });
    // Without the hollow marker every selected cell is inverted whole.
    ShownInRed solid("ab cd");
    const auto base = Render(solid.picture);
    // The marker covers the b alone, whose cell is columns 10 to 19 with the gap after the glyph
    // included.
    solid.text.SetMarker(Marker(TextPosition(0, 1), TextPosition(0, 2), false), 0);
    const auto selected = Render(solid.picture);
    ExpectPixels(*selected, [&](int x, int y) {
        return x >= 10 && x < 20 ? Inverted(TextPixelAt(*base, x, y)) : TextPixelAt(*base, x, y);
    });
}

// Compares the drawing before, during and after activity with a base that shows no cursor. The
// start value of wait survives a call that asks for no wake-up, which is how the inactive cases
// are recognised.
TEST(FormattedTextDrawing, AnActiveCursorBlinksEvery400MillisecondsAndAnInactiveOneNeverShows) {
    animSetTime(10000);
    ShownInRed shown("ab");
    shown.text.SetMarker(Marker(TextPosition(0, 1), TextPosition(0, 1), false), 0);
    const auto base = Render(shown.picture);
    const auto withCursor = [&](int x, int y) {
        // Two columns left of b's start, the line's rows without its bottom row.
        return (x == 9 || x == 10) && y >= 1 && y <= 9 ? Inverted(TextPixelAt(*base, x, y)) : TextPixelAt(*base, x, y);
    };

    int32_t version = 0;
    DWORD wait = 0xFFFFFFFF;
    shown.picture.Changed(version, wait);
    EXPECT_EQ(wait, 0xFFFFFFFFu) << "inactive: no wake-up asked";
    ExpectPixels(*Render(shown.picture), [&](int x, int y) { return TextPixelAt(*base, x, y); });

    shown.picture.SetActive();
    ExpectPixels(*Render(shown.picture), withCursor);
    struct Step {
        DWORD now;
        DWORD wait;
        bool on;
    };
    // The cursor is on from 10000, off from 10400 and on again from 10800, and wait is the time
    // left to the next change: 300 at 10100, 1 at 10799, and a full 400 on the change itself.
    const Step steps[] = {{10100, 300, true}, {10400, 400, false}, {10799, 1, false}, {10800, 400, true}};
    for (const Step& s : steps) {
        animSetTime(s.now);
        // Set back in each step, so that a short wait left from the step before cannot pass for
        // this step's answer.
        wait = 0xFFFFFFFF;
        shown.picture.Changed(version, wait);
        EXPECT_EQ(wait, s.wait) << s.now;
        EXPECT_EQ(shown.picture.IsCursorOn(), s.on) << s.now;
    }
    ExpectPixels(*Render(shown.picture), withCursor);

    shown.picture.SetInactive();
    animSetTime(11200);
    wait = 0xFFFFFFFF;
    shown.picture.Changed(version, wait);
    EXPECT_EQ(wait, 0xFFFFFFFFu);
    ExpectPixels(*Render(shown.picture), [&](int x, int y) { return TextPixelAt(*base, x, y); });
    // The clock outlives this test, so it is put back for those that follow.
    animSetTime(0);
}

// Size 11 pins the limit between the two widths. The right edge sits on the start of the next
// character, so a wider cursor grows to the left.
TEST(FormattedTextDrawing, TheCursorIsTwoPixelsWideBeside12PointTextAndOneBeside10Point) {
    struct Case {
        int size;
        int width;
    };
    for (const Case c : {Case{12, 2}, Case{10, 1}, Case{11, 2}}) {
        FormattedText text(nullptr, "ab",
                           FormattedText::Font(c.size, "Arial", 0, false, false, false, false, nullptr, "", "", 1033,
                                               false, false, 0),
                           nullptr);
        FormattedTextPicture picture(&text, 100, 0, FormattedTextPicture::AlignBottom, false, 0);
        const CRectWithZOrder rect = picture.GetCursorRect(TextPosition(0, 1));
        // Both edges belong to the rectangle, hence the + 1: a cursor of one column has left equal
        // to right.
        EXPECT_EQ(rect.right - rect.left + 1, c.width) << c.size;
        EXPECT_EQ(rect.right, picture.GetOffsetFromPosition(TextPosition(0, 1)).x);
    }
}

// The clock stands still, so no blink can change the picture between the calls, and what Changed
// reports after the edit comes from the typed letter.
TEST(FormattedTextDrawing, ATypedCharacterHandsOutOnlyItsParagraphAndTheCursor) {
    animSetTime(20000);
    ShownInRed shown("one\ntwo\nthree");
    Marker m(TextPosition(1, 1), TextPosition(1, 1), false);
    shown.text.SetMarker(m, 0);
    shown.picture.SetActive();
    int32_t version = 0;
    DWORD wait = 0xFFFFFFFF;
    // Version 0 is older than the picture's, so this call reports everything and brings version up
    // to date through the reference. The next call, with the same variable, then finds nothing
    // new.
    EXPECT_EQ(shown.picture.Changed(version, wait), Picture::eChangedAll);
    EXPECT_EQ(shown.picture.Changed(version, wait), Picture::eUnchanged);

    WyString removed;
    shown.text.ReplaceText("x", FixedAdvanceFont::Font(kTextRed), m, removed,
                           FormattedText::ReplaceTextExit::TypedWordChar);
    EXPECT_EQ(shown.picture.Changed(version, wait), Picture::eChangedParts);

    CRectWithZOrderList dirty;
    CRect2 area;
    const CRect2 clip(-1000, 1000, 1000, -1000);
    const CPoint32 at(200, 300);  // the reference point: layout column 0, the bottom row
    // The rectangles come out in screen coordinates, with the reference point added. The clip
    // spans -1000 to 1000 both ways and cuts nothing off. Three lines of 10 rows from row 300
    // upwards end at row 329, which belongs to the area.
    shown.picture.SetRects(dirty, nullptr, area, at, 5, clip, Picture::eChangedParts);
    EXPECT_EQ(area.left, 200);
    EXPECT_EQ(area.bottom, 300);
    EXPECT_EQ(area.top, 329);
    ASSERT_FALSE(dirty.IsEmpty());
    bool wholeParagraph = false;
    for (POSITION pos = dirty.GetHeadPosition(); pos;) {
        const CRectWithZOrder* rect = dirty.GetNext(pos);
        // Paragraph 1 occupies rows 10 to 19 of the picture.
        EXPECT_GE(rect->bottom, 310);
        EXPECT_LE(rect->top, 319);
        EXPECT_EQ(rect->zOrder, CRectWithZOrder::kLowestZOrder);
        // The cursor may come as a narrow rectangle of its own, so it is enough that one rectangle
        // spans columns 200 to 300.
        wholeParagraph = wholeParagraph || (rect->left <= 200 && rect->right >= 300);
    }
    EXPECT_TRUE(wholeParagraph) << "the paragraph's rectangle reaches the wrap width";
    while (!dirty.IsEmpty()) delete dirty.RemoveHead();
    animSetTime(0);
}

TEST(FormattedTextDrawing, HitTestsAndCursorMovesFollowTheLines) {
    // The text is given its final break before it is shown (the break is
    // added without notifications, as when a text is loaded).
    FormattedText text(nullptr, "aaa bbb ccc", FixedAdvanceFont::Font(kTextRed), nullptr);
    text.EnsureLastCR();
    FormattedTextPicture picture(&text, 100, 0, FormattedTextPicture::AlignBottom, false, 0);
    // Eleven characters of 10 pixels exceed the width of 100, so the text wraps behind the blank
    // at index 7 and the second line starts at index 8. The final break opens an empty paragraph,
    // which has a layout but adds no rows: the height stays at two lines.
    ASSERT_EQ(picture.GetNumOfParagraphLayouts(), 2);
    ASSERT_EQ(picture.GetYSize(), 20);

    // Right of a line that is not the paragraph's last: the next line's start.
    EXPECT_EQ(picture.GetPositionFromOffset(95, 15, false), TextPosition(0, 8));
    // Index 7 lies in front of the trailing blank. Index 8 would already be the start of the next
    // line, so it cannot stand for the end of this one.
    EXPECT_EQ(picture.GetPositionFromOffset(95, 15, true), TextPosition(0, 7)) << "to the line's end";
    EXPECT_EQ(picture.GetPositionFromOffset(-3, 15, false), TextPosition(0, 0));
    EXPECT_EQ(picture.GetPositionFromOffset(12, 15, false), TextPosition(0, 1))
        << "the first glyph centre at or after x";
    // Below the text: the last line of the last visible paragraph.
    EXPECT_EQ(picture.GetPositionFromOffset(5, -5, false), TextPosition(0, 9));

    EXPECT_EQ(picture.GetOffsetFromPosition(TextPosition(0, 9)).x, 10);
    EXPECT_EQ(picture.GetOffsetFromPosition(TextPosition(0, 9)).y, 0);

    Marker top(TextPosition(0, 2), TextPosition(0, 2), false);
    // Stores the column that vertical moves aim at. Index 2 lies at column 20, and column 20 of
    // the lower line is index 8 + 2 = 10.
    picture.SetXPosOfMarker(top);
    EXPECT_EQ(top.xPos, 20);
    EXPECT_EQ(picture.CursorUp(top), TextPosition(0, 2)) << "up from the first line stays";
    EXPECT_EQ(picture.CursorDown(top), TextPosition(0, 10));
    Marker last(TextPosition(0, 9), TextPosition(0, 9), false);
    EXPECT_EQ(picture.CursorDown(last), TextPosition(1, 0)) << "into the empty paragraph after the final break";
    Marker end(TextPosition(1, 0), TextPosition(1, 0), false);
    EXPECT_EQ(picture.CursorDown(end), TextPosition(1, 0));

    // The range stops in front of the paragraph's break at index 11 and leaves the break out.
    const Marker line = picture.GetLineMarker(TextPosition(0, 9));
    EXPECT_EQ(line.begin, TextPosition(0, 8));
    EXPECT_EQ(line.end, TextPosition(0, 11));
}

}  // namespace
