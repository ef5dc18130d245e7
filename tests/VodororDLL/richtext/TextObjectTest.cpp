// Text objects on a real screen, with picture fonts made here: placement by
// alignment, several lines, quarter-pixel pens, empty and missing texts,
// rotation, offsets, moves, foreground pictures and output masks.
#include "VodororDLL/richtext/TextObject.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/paths/Path.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/PictureFonts.h"

namespace {

using testing_fonts::Letter;
using testing_fonts::PictureFontRig;

// Bounds as TextObject::GetArea delivers them. y grows upward, and each maximum lies one past the
// last pixel: "ab" is 22 wide and 8 high, so at (100, 40) it covers x 100..122 and y 40..48.
struct TextArea {
    int minX, maxX, minY, maxY;
    bool operator==(const TextArea&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TextArea& a) {
    return out << "x " << a.minX << ".." << a.maxX << ", y " << a.minY << ".." << a.maxY;
}

// Bounds that hold no pixel: both minima lie above their maxima. The two axes can be empty
// separately, as the test with the blank shows, where y is real and x stays inverted.
constexpr TextArea kEmpty{INT_MAX, INT_MIN, INT_MAX, INT_MIN};

class TextObjects : public testing::Test {
protected:
    // Letters a (10 wide) and b (12 wide), 8 high on the baseline, advancing
    // by their width.
    TextObjects() {
        // The second and third numbers are the glyph's width and height, the last is the pen's
        // advance. With advance equal to width the letters touch, so "ab" measures 10 + 12 = 22,
        // the number behind most bounds below.
        rig.Add({'a', 10, 8, 0, 0, 10}).Add({'b', 12, 8, 0, 0, 12});
        font = rig.MakeFont();
    }

    // A text on the screen (the screen kills what is left at its end).
    TextObject* Make(Font* with, const char* text, int x, int y,
                     TextObjectNS::Alignment alignment = TextObjectNS::Left) {
        return new TextObject(with, text, x, y, alignment, nullptr, &screen, 3, nullptr);
    }
    // Uses the overload with four outputs, because it hands out the raw, possibly inverted bounds.
    // The overload without arguments turns empty bounds into a rectangle of width 0 instead.
    static TextArea AreaOf(TextObject* text) {
        TextArea a{};
        text->GetArea(&a.minX, &a.maxX, &a.minY, &a.maxY);
        return a;
    }
    // Where the active object stands: the text's start on the baseline.
    static CPoint32 Shown(TextObject* text) { return text->GetActiveObject()->GetNextPosition(0); }
    // The picture on the screen. It is the same object as GetPicture() while the text is
    // unrotated, and a different one once a direction turns it.
    static Picture* ShownPicture(TextObject* text) { return text->GetActiveObject()->GetSequence()->PicAt(0, 0); }

    // false makes a font whose advances count whole pixels; the quarter-pixel test builds its own
    // rig with true.
    PictureFontRig rig{false};
    Font* font = nullptr;
    LiveScreen16M screen{nullptr, 64, 64, nullptr};
};

TEST_F(TextObjects, AlignmentPlacesTheTextAgainstTheAnchor) {
    // The anchor is x = 100 and the text is 22 wide: Left starts at 100, Centre at 100 - 11 = 89,
    // Right at 100 - 22 = 78.
    const struct {
        TextObjectNS::Alignment alignment;
        int start;
    } cases[] = {{TextObjectNS::Left, 100}, {TextObjectNS::Centre, 89}, {TextObjectNS::Right, 78}};
    for (const auto& c : cases) {
        TextObject* text = Make(font, "ab", 100, 40, c.alignment);
        EXPECT_EQ(Shown(text), CPoint32(c.start, 40)) << c.alignment;
        EXPECT_EQ(AreaOf(text), (TextArea{c.start, c.start + 22, 40, 48})) << c.alignment;
        EXPECT_EQ(text->GetLength(), 22);
        // Alignment goes into the object's position, not into the picture's hot spot, so the hot
        // spot stays 0 in all three cases.
        EXPECT_EQ(text->GetPicture()->GetHotX(), 0);
        text->Kill();
    }
}

TEST_F(TextObjects, AnEmptyTextShowsOnePixelAtTheAnchorAndNoTextKeepsThePicture) {
    TextObject* text = Make(font, "", 30, 20);
    // An empty string still creates an active object with a 1 by 1 picture, but that pixel does
    // not count towards the bounds.
    EXPECT_EQ(AreaOf(text), kEmpty);
    ASSERT_NE(text->GetActiveObject(), nullptr);
    EXPECT_EQ(Shown(text), CPoint32(30, 20));
    EXPECT_EQ(text->GetPicture()->GetXSize(), 1);
    EXPECT_EQ(text->GetPicture()->GetYSize(), 1);
    EXPECT_EQ(text->GetArea().Width(), 0) << "the rectangle of empty bounds lies at the anchor";

    // Null differs from "": it means no new text, so the drawing of "ab" must survive with the
    // same picture object, both in the text and on the screen.
    text->SetTextOnly("ab");
    PDibPicture* shown = text->GetPicture();
    text->SetTextOnly(nullptr);
    EXPECT_EQ(text->GetPicture(), shown);
    EXPECT_EQ(shown->GetXSize(), 22) << "the previous picture stays";
    EXPECT_EQ(ShownPicture(text), shown);
}

TEST_F(TextObjects, ANewlineWithLineSpacingStartsTheNextLineLowerAlignedOnItsOwn) {
    // A null text draws nothing yet, so the line spacing below is in place before the first
    // drawing.
    TextObject* text = Make(font, nullptr, 10, 50, TextObjectNS::Right);
    text->SetMultilineParms(0, 0, 20);
    text->SetTextOnly("a\nb");
    // Each line ends at the anchor: a (10) starts at 0, b (12), 20 pixels
    // lower, at -2; the object stands where the first line starts.
    EXPECT_EQ(AreaOf(text), (TextArea{-2, 10, 30, 58}));
    EXPECT_EQ(Shown(text), CPoint32(0, 50));
    const PDibPicture* picture = text->GetPicture();
    // Mask rows count from the bottom and 0 marks an opaque pixel, 255 a transparent one. The
    // picture covers x -2..10 and y 30..58, so row 0 is the baseline of b and row 20 that of a.
    // Column 0 is x = -2, which puts the first pixel of a in column 2.
    EXPECT_EQ(*picture->GetMaskRow(0, 11), 0) << "b at the picture's bottom, to its right edge";
    EXPECT_EQ(*picture->GetMaskRow(20, 1), 255);
    EXPECT_EQ(*picture->GetMaskRow(20, 2), 0) << "a on the first line";

    // Without spacing the newline is a character like any other: here one
    // without glyph, and the whole text is aligned.
    text->SetMultilineParms(0, 0, 0);
    text->SetTextOnly("a\nb");
    // Now one line of 10 + 12 = 22 pixels ends at the anchor 10, hence the start at -12, and the
    // height is that of a single line.
    EXPECT_EQ(AreaOf(text), (TextArea{-12, 10, 50, 58}));
}

TEST_F(TextObjects, QuarterPixelPensCarryThePhaseAndTheLastPixelCounts) {
    PictureFontRig quarter(true);
    // The advance of 9 counts quarter pixels here: 2 pixels and a remainder of 1. The remainders
    // add up over the letters to 1, 2 and 3.
    quarter.Add({'q', 2, 4, 0, 0, 9});
    TextObject* text = Make(quarter.MakeFont(), "qqq", 0, 0);
    // Steps 2, 2, 2 with phase 3 left: the glyph boxes end at 6, one more
    // pixel for the phase.
    EXPECT_EQ(AreaOf(text), (TextArea{0, 7, 0, 4}));
    const PDibPicture* picture = text->GetPicture();
    ASSERT_EQ(picture->GetXSize(), 7);
    // Column 5 is the last pixel of the third q, which starts at 4. Column 6 exists because of the
    // leftover phase and stays transparent.
    EXPECT_EQ(*picture->GetMaskRow(0, 5), 0);
    EXPECT_EQ(*picture->GetMaskRow(0, 6), 255);
    EXPECT_EQ(text->GetLength('q'), 3) << "(9 + 3) / 4";
    // Rounding up happens once for the whole text: (27 + 3) / 4 = 7, not three times the 3 of a
    // single letter.
    EXPECT_EQ(text->GetLength("qqq"), 7);
}

TEST_F(TextObjects, ADirectionBeforeTheFirstTextOnlyStoresItsAngle) {
    TextObject* text = Make(font, nullptr, 20, 20);
    text->SetDirection(90);
    EXPECT_EQ(text->GetActiveObject(), nullptr);
    EXPECT_EQ(text->GetPicture(), nullptr);

    text->SetTextOnly("ab");
    Picture* turned = ShownPicture(text);
    // The rotated picture is kept beside the unrotated one. GetPicture() goes on answering the
    // unrotated drawing of 22 by 8, while the screen shows the quarter turn of 8 by 22.
    ASSERT_NE(turned, text->GetPicture());
    EXPECT_EQ(turned->GetXSize(), 8);
    EXPECT_EQ(turned->GetYSize(), 22);

    text->SetDirection(0);
    EXPECT_EQ(ShownPicture(text), text->GetPicture());
    text->SetDirection(-90);
    // Compares identity, not pixels: after the detour over 0 the same picture object is shown.
    EXPECT_EQ(ShownPicture(text), turned) << "the rotated picture again";
}

TEST_F(TextObjects, AnOffsetMovesOnlyThatDrawing) {
    TextObject* text = Make(font, "ab", 40, 30);
    // The 5 is added to the anchor for this call, 40 + 5 = 45. The next SetTextOnly starts from
    // the anchor again, so the offset does not accumulate.
    text->SetTextWithOffset("ab", 5, 0);
    EXPECT_EQ(Shown(text), CPoint32(45, 30));
    text->SetTextOnly("a");
    EXPECT_EQ(Shown(text), CPoint32(40, 30));
}

TEST_F(TextObjects, MovingShiftsTheTextAndItsBoundsByTheAnchorsChangeLessTheOffset) {
    TextObject* left = Make(font, "ab", 100, 10);
    // Left alignment has no offset, so the shift is the anchor's own change of (20, 5), applied to
    // the position and the bounds alike.
    left->MoveTo(120, 15);
    EXPECT_EQ(Shown(left), CPoint32(120, 15));
    EXPECT_EQ(AreaOf(left), (TextArea{120, 142, 15, 23}));

    TextObject* right = Make(font, "ab", 100, 10, TextObjectNS::Right);
    right->MoveTo(110, 10);  // 110 - (100 + 22)
    EXPECT_EQ(Shown(right), CPoint32(66, 10));
    EXPECT_EQ(AreaOf(right), (TextArea{66, 88, 10, 18}));
}

TEST_F(TextObjects, TheForegroundPictureColoursTheLettersOnly) {
    TextObject* text = Make(font, nullptr, 0, 0);
    // Set before the first text, so the first drawing already takes its colours from this picture
    // of plain green 200.
    text->SetForegroundPicture(new UniPicture(64, 64, 0, 200, 0, 0), true);
    text->SetMultilineParms(0, 0, 20);
    text->SetTextOnly("a\nb");
    const PDibPicture* picture = text->GetPicture();
    // Pixels are stored blue, green, red, so index 1 is green and index 2 red. Row 20 is the
    // baseline of a, with b 20 pixels below it.
    const unsigned char* letter = picture->GetDataRow(20, 0);
    EXPECT_EQ(letter[1], 200) << "green through the letter";
    EXPECT_EQ(letter[2], 0);
    EXPECT_EQ(*picture->GetMaskRow(20, 0), 0);
    // The picture is as wide as b, 12 pixels, but a covers columns 0 to 9 in this row.
    EXPECT_EQ(*picture->GetMaskRow(20, 11), 255) << "beside the letters stays transparent";
}

TEST_F(TextObjects, OutputMasksPlaceTheCharactersAmongTheLiterals) {
    PictureFontRig codes(false);
    testing_fonts::AddCodeLetters(codes);
    Font* codeFont = codes.MakeFont();
    // Characters fill the places of the mask in order and literals are copied between them.
    // Surplus characters are dropped: "(999) 999" has six places, so the 7 of "1234567" is lost.
    // Literals reached before the text runs out are still drawn, as the dash in "ab-". A mask
    // starting with ~ and an empty one leave the text as it is.
    const struct {
        const char* format;
        const char* text;
        const char* shown;
    } cases[] = {
        {"99.99", "1234", "12.34"}, {"(999) 999", "1234567", "(123) 456"},
        {"~99", "1234", "1234"},    {"XX-HH", "ab", "ab-"},
        {"", "1234", "1234"},
    };
    for (const auto& c : cases) {
        TextObject* text = Make(codeFont, nullptr, 0, 0);
        text->SetFormat(c.format);
        EXPECT_STREQ(text->GetFormat(), c.format);
        text->SetTextOnly(c.text);
        EXPECT_EQ(testing_fonts::DrawnText(text->GetPicture()), c.shown) << c.format;
        text->Kill();
    }
}

TEST_F(TextObjects, TheBlankGivesTheHeightOfAnAreaWithoutGlyphs) {
    // The blank has no pixels of its own, but an advance of 5 and a depth of 3 below the baseline.
    rig.Add({' ', 0, 0, 0, 3, 5});
    Font* withBlank = rig.MakeFont();
    TextObject* text = Make(withBlank, "  ", 10, 40);
    EXPECT_EQ(AreaOf(text), (TextArea{INT_MAX, INT_MIN, 37, 51})) << "40 - 3, plus the cell height 14";
    EXPECT_TRUE(text->IsAvailable(' '));
    EXPECT_FALSE(text->IsAvailable('c'));
    EXPECT_EQ(text->GetLength(' '), 5);
    EXPECT_EQ(text->GetLength('c'), 0);
}

TEST_F(TextObjects, AKilledActiveObjectIsForgottenAndTheNextTextMakesAnother) {
    TextObject* text = Make(font, "ab", 0, 0);
    // The text keeps the order itself, apart from the active object. That is why the object made
    // after the kill comes up with 7 at once.
    text->SetZOrder(0x10007);
    EXPECT_EQ(text->GetZOrder(), 7) << "the low 16 bits";
    EXPECT_EQ(text->GetActiveObject()->GetNewZOrder(), 7);
    ActiveObject::Kill(text->GetActiveObject());
    // The text must not go on holding the pointer to the killed object; the answer turns to null
    // without a call on the text.
    EXPECT_EQ(text->GetActiveObject(), nullptr);
    text->SetTextOnly("a");
    ASSERT_NE(text->GetActiveObject(), nullptr);
    EXPECT_EQ(text->GetActiveObject()->GetZOrder(), 7);
}

TEST_F(TextObjects, ANullFontDrawsNothing) {
    TextObject* text = Make(nullptr, "ab", 5, 6, TextObjectNS::Right);
    EXPECT_EQ(AreaOf(text), kEmpty);
    // Without a font the width is 0, so even right alignment leaves the object at the anchor. The
    // active object exists all the same.
    EXPECT_EQ(Shown(text), CPoint32(5, 6));
    EXPECT_EQ(text->GetLength("ab"), 0);
}

}  // namespace
