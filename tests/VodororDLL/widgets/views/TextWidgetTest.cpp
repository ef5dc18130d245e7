// The text widget over real text objects in a font of one-pixel letters:
// made from a page script's declaration or a font and a colour word, showing
// a text shortened to a width while keeping it whole, measured by its area,
// and deleting its text object.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "VodororDLL/widgets/base/CommonObjectEventManager.h"
#include "VodororDLL/widgets/views/CommonObjectText.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"

namespace {

// The letters' colour (blue, green, red) at a column of the text picture's
// bottom row.
std::vector<int> TextColourAt(const CommonObjectText& widget, int x) {
    const unsigned char* pixel = widget.GetTextObject()->GetPicture()->GetDataRow(0, x);
    return {pixel[0], pixel[1], pixel[2]};
}

class TextWidget : public testing::Test {
protected:
    TextWidget() {
        testing_fonts::AddCodeLetters(rig);
        font = rig.MakeFont();
        auto* title = new DynaText("Title");
        title->SetFont(font);
        title->SetPos(40, 50);
        title->SetZOrder(3);
        title->SetColor(true, 10, 20, 30);
        title->SetRotate(90);
        title->SetMaxwidth(200);
        title->SetMaxlines(2);
        title->SetLinespacing(18);
        page.Script().AddText(title);
        auto* plain = new DynaText("Plain");
        plain->SetFont(font);
        plain->SetPos(4, 5);
        page.Script().AddText(plain);
    }
    static std::string Shown(const CommonObjectText& widget) {
        return testing_fonts::DrawnText(widget.GetTextObject()->GetPicture());
    }

    // Every printable character one pixel wide, high and advancing, its
    // blue its code, its red 200.
    testing_fonts::PictureFontRig rig{false};
    Font* font = nullptr;
    testing_pages::ScriptScreenPage page{nullptr, "p"};
    CommonObjectEventManager manager{&page};
};

TEST_F(TextWidget, DeclarationGivesTheTextItsPlaceLineSpacingColourAndRotation) {
    CommonObjectText widget(&manager, "Title", "abcdefgh", -1, false);
    ASSERT_NE(widget.GetTextObject(), nullptr);
    EXPECT_EQ(widget.GetTextObject()->GetLength(), 8);
    EXPECT_EQ(TextColourAt(widget, 0), (std::vector<int>{30, 20, 10})) << "the colour through the letters";
    EXPECT_EQ(widget.GetZOrder(), 3);
    EXPECT_EQ(widget.GetPos().x, 40);
    EXPECT_EQ(widget.GetPos().y, 50);
    EXPECT_EQ(widget.GetWidth(), 8);
    // Turned by 90 degrees, the picture shown stands upright; a sequence
    // showing no picture gives the area's height, no sequence nothing.
    ActiveObject* shower = widget.GetTextObject()->GetActiveObject();
    ASSERT_NE(shower, nullptr);
    const Picture* turned = shower->GetSequence()->PicAt(0, 0);
    EXPECT_EQ(turned->GetXSize(), 1);
    EXPECT_EQ(turned->GetYSize(), 8);
    EXPECT_EQ(widget.GetHeight(), turned->GetOrigYSize());
    shower->SetSequence(new FixedSequence(nullptr, shower));
    EXPECT_EQ(widget.GetHeight(), 1);
    shower->SetSequence(nullptr);
    EXPECT_EQ(widget.GetHeight(), 0);
    // The line spacing makes a newline start a line 18 pixels lower.
    widget.SetText("a\nb", -1, false);
    EXPECT_EQ(widget.GetTextObject()->GetPicture()->GetYSize(), 19);
    // The widget owns the text object: the page keeps no entry of it.
    EXPECT_EQ(page.FindTextA("Title"), nullptr);

    CommonObjectText missing(&manager, "Nothing", "abc", -1, false);
    EXPECT_EQ(missing.GetTextObject(), nullptr);
    EXPECT_STREQ(missing.GetTextContent(), "abc");
}

TEST_F(TextWidget, SetTextShortensOnlyWhatItShows) {
    struct Case {
        int maxWidth;
        bool asPath;
        const char* text;
        bool shortened;
        const char* shown;
    };
    CommonObjectText widget(&manager, "Plain", "", -1, false);
    for (const Case& c :
         {Case{-1, false, "abcdefgh", false, "abcdefgh"}, Case{8, false, "abcdefgh", false, "abcdefgh"},
          Case{7, false, "abcdefgh", true, "abcd..."}, Case{10, true, "C:\\dir1\\dir2\\file", true, "...\\file"}}) {
        EXPECT_EQ(widget.SetText(c.text, c.maxWidth, c.asPath), c.shortened) << c.text << " in " << c.maxWidth;
        EXPECT_EQ(Shown(widget), c.shown) << c.text << " in " << c.maxWidth;
        EXPECT_STREQ(widget.GetTextContent(), c.text);
    }
    // Made with a width, the text goes through the same shortening.
    CommonObjectText shortened(&manager, "Plain", "abcdefgh", 7, false);
    EXPECT_EQ(Shown(shortened), "abcd...");
    EXPECT_STREQ(shortened.GetTextContent(), "abcdefgh");
    // Without declaration there is no font to shorten with.
    CommonObjectText plain(&manager, font, 0, "abcdefgh", 0, 0, 0, -1, false);
    EXPECT_FALSE(plain.SetText("abcdefgh", 2, false));
    EXPECT_EQ(Shown(plain), "abcdefgh");
    // Without text object nothing is stored.
    CommonObjectText empty(&manager);
    EXPECT_FALSE(empty.SetText("abc", -1, false));
    EXPECT_STREQ(empty.GetTextContent(), "");
}

TEST_F(TextWidget, ColourWordFlagInTheLowestByte) {
    CommonObjectText coloured(&manager, font, static_cast<LONG>(0x30201001), "ab", 5, 6, 7, -1, false);
    // Red, green, blue from low to high.
    EXPECT_EQ(TextColourAt(coloured, 0), (std::vector<int>{0x30, 0x20, 0x10}));
    EXPECT_EQ(coloured.GetZOrder(), 7);
    EXPECT_EQ(coloured.GetPos().x, 5);
    EXPECT_EQ(coloured.GetPos().y, 6);

    CommonObjectText plain(&manager, font, static_cast<LONG>(0x30201000), "ab", 5, 6, 7, -1, false);
    EXPECT_EQ(TextColourAt(plain, 0), (std::vector<int>{'a', 0, 200})) << "the letters' own colour";
}

TEST_F(TextWidget, MovesZOrderAndClipGoToTheTextObject) {
    CommonObjectText widget(&manager, "Title", "abc", -1, false);
    widget.SetPos(10, 20);
    EXPECT_EQ(widget.GetPos().x, 10);
    EXPECT_EQ(widget.GetPos().y, 20);
    EXPECT_EQ(widget.AddZOrder(4), 7);
    EXPECT_EQ(widget.GetZOrder(), 7);
    const ActiveObject* shower = widget.GetTextObject()->GetActiveObject();
    widget.Hide();
    const auto* clip = static_cast<const CRect2*>(shower->GetClip());
    ASSERT_NE(clip, nullptr);
    // The widget's empty rectangle (0, 0, -1, -1), its bottom raised to 0
    // by the active object.
    EXPECT_EQ(std::vector<int>({clip->left, clip->top, clip->right, clip->bottom}), (std::vector<int>{0, 0, -1, 0}));
    widget.Unhide();
    EXPECT_EQ(shower->GetClip(), nullptr);
}

TEST_F(TextWidget, EmptyWidgetHasNoZOrderAndNoSize) {
    CommonObjectText empty(&manager);
    EXPECT_EQ(empty.GetZOrder(), -32768);
    EXPECT_EQ(empty.AddZOrder(1), -32768);
    EXPECT_EQ(empty.GetWidth(), 0);
    EXPECT_EQ(empty.GetHeight(), 0);
    EXPECT_TRUE(empty.IsObjectType(CommonObjectBase::kEmpty));

    CommonObjectZeroSizeText zero(&manager, "Title", "abcdefgh", -1, false);
    EXPECT_TRUE(zero.IsObjectType(CommonObjectBase::kText));
    EXPECT_EQ(zero.GetWidth(), 0);
    EXPECT_EQ(zero.GetHeight(), 0);
}

TEST_F(TextWidget, DyingWidgetDeletesItsText) {
    // The text object goes with the widget (a leak or a second deletion
    // shows under the sanitizers).
    auto* widget = new CommonObjectText(&manager, "Title", "abc", -1, false);
    ASSERT_NE(widget->GetTextObject(), nullptr);
    delete widget;
}

}  // namespace
