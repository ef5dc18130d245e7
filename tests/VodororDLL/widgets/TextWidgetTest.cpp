// The text widget over the rich-text double (8 pixels a character, 16 rows):
// made from a page script's declaration or a font and a colour word, showing
// a text shortened to a width while keeping it whole, measured by its area,
// and deleting its text object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/DynaText.h"
#include "VodororDLL/widgets/CommonObjectEventManager.h"
#include "VodororDLL/widgets/CommonObjectText.h"
#include "fixtures/runtime/TextObjectStandIn.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"

namespace {

// A font with every printable character one pixel wide: a text's width is
// its length.
class NarrowFont {
public:
    // Makes a one-pixel letter for each code from 0x20 to 0x7E, named with the prefix "p" that the
    // font below is also given, so "a" becomes "pa". The dot is among them, which lets the
    // shortening tests count "..." as 3 pixels.
    NarrowFont() {
        for (int c = 0x20; c < 0x7F; ++c) {
            auto* letter =
                new ObjectPicture(nullptr, (std::string("p") + static_cast<char>(c)).c_str(), "l.bmp", nullptr);
            letter->SetPicGeometry(0, 0, 0, 0, 1, 1);
            base.AddPicture(letter);
        }
        font = std::make_unique<Font>(&base, "narrow", "p", 0, 0, 0, 0);
    }
    // Declared before the font, which is built with a pointer to it, so that it is destroyed after
    // the font.
    BaseObject base;
    std::unique_ptr<Font> font;
};

class TextWidget : public testing::Test {
protected:
    // Declares the text "Title", which the tests name when they make a widget; its place, limits,
    // colour and rotation are the values they expect back.
    TextWidget() {
        auto* title = new DynaText("Title");
        title->SetFont(narrow.font.get());
        title->SetPos(40, 50);
        title->SetZOrder(3);
        title->SetColor(true, 10, 20, 30);
        title->SetRotate(90);
        title->SetMaxwidth(200);
        title->SetMaxlines(2);
        title->SetLinespacing(18);
        page.Script().AddText(title);
    }
    // Answers what the double recorded for the widget's text object. A missing look fails the test
    // but still yields an empty static one, so the returned reference stays valid and the test can
    // go on.
    static const doubles::TextObjectLook& Look(const CommonObjectText& widget) {
        const doubles::TextObjectLook* look = doubles::LookOf(widget.GetTextObject());
        EXPECT_NE(look, nullptr);
        static const doubles::TextObjectLook none;
        return look != nullptr ? *look : none;
    }

    // The order matters: the manager takes the page's address, so it comes after the page and is
    // destroyed before it.
    NarrowFont narrow;
    testing_pages::ScriptScreenPage page{nullptr, "p"};
    CommonObjectEventManager manager{&page};
};

TEST_F(TextWidget, DeclarationGivesTheTextItsPlaceLimitsColourAndRotation) {
    // The -1 sets no width to shorten to; the declared 200 still reaches the text object as its
    // own limit.
    CommonObjectText widget(&manager, "Title", "abcdefgh", -1, false);
    ASSERT_NE(widget.GetTextObject(), nullptr);
    const doubles::TextObjectLook& look = Look(widget);
    EXPECT_EQ(look.text, "abcdefgh");
    EXPECT_EQ(look.maxWidth, 200);
    EXPECT_EQ(look.maxLines, 2);
    EXPECT_EQ(look.lineSpacing, 18);
    EXPECT_EQ(look.direction, 90);
    auto* colour = dynamic_cast<UniPicture*>(look.foreground);
    ASSERT_NE(colour, nullptr);
    // The declared 10, 20, 30 are 0x0A, 0x14, 0x1E, with red in the highest of the three bytes.
    EXPECT_EQ(colour->GetColor(), 0x000A141Eu);
    EXPECT_EQ(colour->GetXSize(), 10000);
    EXPECT_EQ(widget.GetZOrder(), 3);
    EXPECT_EQ(widget.GetPos().x, 40);
    EXPECT_EQ(widget.GetPos().y, 50);
    // 8 characters of 8 pixels in the double; the one-pixel font plays no part in the measured
    // area.
    EXPECT_EQ(widget.GetWidth(), 64);
    // A sequence showing no picture gives the area's height, no sequence
    // nothing.
    ActiveObject* shower = widget.GetTextObject()->GetActiveObject();
    ASSERT_NE(shower, nullptr);
    EXPECT_EQ(widget.GetHeight(), 0);
    shower->SetSequence(new FixedSequence(nullptr, shower));
    EXPECT_EQ(widget.GetHeight(), 16);
    shower->SetSequence(nullptr);
    // The widget owns the text object: the page keeps no entry of it.
    EXPECT_EQ(page.FindTextA("Title"), nullptr);

    // A name the script doesn't declare gives no text object, yet the widget still keeps its text.
    CommonObjectText missing(&manager, "Nothing", "abc", -1, false);
    EXPECT_EQ(missing.GetTextObject(), nullptr);
    EXPECT_STREQ(missing.GetTextContent(), "abc");
}

TEST_F(TextWidget, SetTextShortensOnlyWhatItShows) {
    // Widths here are counted with the one-pixel font, so a limit is also a number of characters.
    struct Case {
        int maxWidth;
        bool asPath;
        const char* text;
        bool shortened;
        const char* shown;
    };
    CommonObjectText widget(&manager, "Title", "", -1, false);
    // "abcdefgh" is 8 wide and fits 8 exactly. At 7 the dots take 3 and leave 4 letters. As a path
    // in 10, "...\file" takes 8, while keeping "dir2" as well would take 13.
    for (const Case& c :
         {Case{-1, false, "abcdefgh", false, "abcdefgh"}, Case{8, false, "abcdefgh", false, "abcdefgh"},
          Case{7, false, "abcdefgh", true, "abcd..."}, Case{10, true, "C:\\dir1\\dir2\\file", true, "...\\file"}}) {
        EXPECT_EQ(widget.SetText(c.text, c.maxWidth, c.asPath), c.shortened) << c.text << " in " << c.maxWidth;
        EXPECT_EQ(Look(widget).text, c.shown) << c.text << " in " << c.maxWidth;
        // The content stays whole even when the shown text was cut.
        EXPECT_STREQ(widget.GetTextContent(), c.text);
    }
    // Made with a width, the text goes through the same shortening.
    CommonObjectText shortened(&manager, "Title", "abcdefgh", 7, false);
    EXPECT_EQ(Look(shortened).text, "abcd...");
    EXPECT_STREQ(shortened.GetTextContent(), "abcdefgh");
    // Without declaration there is no font to shorten with.
    CommonObjectText plain(&manager, narrow.font.get(), 0, "abcdefgh", 0, 0, 0, -1, false);
    EXPECT_FALSE(plain.SetText("abcdefgh", 2, false));
    EXPECT_EQ(Look(plain).text, "abcdefgh");
    // Without text object nothing is stored.
    CommonObjectText empty(&manager);
    // Unlike the widget of an undeclared name, which kept the text it was made with, one made from
    // the manager alone ignores a later SetText.
    EXPECT_FALSE(empty.SetText("abc", -1, false));
    EXPECT_STREQ(empty.GetTextContent(), "");
}

TEST_F(TextWidget, ColourWordFlagInTheLowestByte) {
    // From the low byte up: 01 is the flag, 10 red, 20 green, 30 blue. The picture's colour has
    // them the other way round, as 0x102030.
    CommonObjectText coloured(&manager, narrow.font.get(), static_cast<LONG>(0x30201001), "ab", 5, 6, 7, -1, false);
    auto* colour = dynamic_cast<UniPicture*>(Look(coloured).foreground);
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->GetColor(), 0x00102030u);  // red, green, blue from low to high
    EXPECT_EQ(coloured.GetZOrder(), 7);
    EXPECT_EQ(coloured.GetPos().x, 5);
    EXPECT_EQ(coloured.GetPos().y, 6);

    // The same colour with a flag byte of 0: the text gets no foreground picture at all.
    CommonObjectText plain(&manager, narrow.font.get(), static_cast<LONG>(0x30201000), "ab", 5, 6, 7, -1, false);
    EXPECT_EQ(Look(plain).foreground, nullptr);
}

TEST_F(TextWidget, MovesZOrderAndClipGoToTheTextObject) {
    CommonObjectText widget(&manager, "Title", "abc", -1, false);
    widget.SetPos(10, 20);
    EXPECT_EQ(widget.GetPos().x, 10);
    EXPECT_EQ(widget.GetPos().y, 20);
    // Adds to the declared order 3 and answers the new one, 7.
    EXPECT_EQ(widget.AddZOrder(4), 7);
    EXPECT_EQ(widget.GetZOrder(), 7);
    widget.Hide();
    // Hiding works through the clip: a rectangle whose right and bottom lie before its left and
    // top shows nothing. Unhide takes the clip away again.
    EXPECT_EQ(Look(widget).clip, "0,0,-1,-1");
    widget.Unhide();
    EXPECT_EQ(Look(widget).clip, "none");
}

TEST_F(TextWidget, EmptyWidgetHasNoZOrderAndNoSize) {
    CommonObjectText empty(&manager);
    // -32768, the lowest 16-bit value, stands for "no z-order"; adding to it leaves it unchanged.
    EXPECT_EQ(empty.GetZOrder(), -32768);
    EXPECT_EQ(empty.AddZOrder(1), -32768);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_TRUE(empty.IsObjectType(CommonObjectBase::kEmpty));

    // This kind still counts as text and has a declared text, but reports no size, where the plain
    // widget would be 64 wide.
    CommonObjectZeroSizeText zero(&manager, "Title", "abcdefgh", -1, false);
    EXPECT_TRUE(zero.IsObjectType(CommonObjectBase::kText));
    EXPECT_EQ(zero.GetWidth(), 0);
    EXPECT_EQ(zero.GetHeight(), 0);
}

TEST_F(TextWidget, DyingWidgetEmptiesAndDeletesItsText) {
    // Starts from an empty record, so that deletions made by earlier tests don't count here.
    doubles::TextObjectRecord() = {};
    auto* widget = new CommonObjectText(&manager, "Title", "abc", -1, false);
    // Kept only as a key for the lookup after the delete; it must not be dereferenced then.
    const TextObject* text = widget->GetTextObject();
    delete widget;
    EXPECT_EQ(doubles::LookOf(text), nullptr);
    // The one deleted text is recorded as "", not "abc", so the widget emptied it before deleting
    // it.
    EXPECT_EQ(doubles::TextObjectRecord().deleted, std::vector<std::string>{""});
}

}  // namespace
