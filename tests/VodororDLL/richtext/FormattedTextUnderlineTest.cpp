// The drawn underline of formatted text: under an underlined run (and a link
// shown underlined) the underline rows carry ink in every column from the
// run's first character to the end of its last visible one, spaces between
// words included, with no gap between letters, in the serif and the sans
// face and at sizes whose advances fall between whole pixels.  Nothing is
// underlined before the run or after it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/pictures/fonts/LiveFont.h"
#include "VodororDLL/pictures/simple/ShapePicture.h"
#include "VodororDLL/richtext/FormattedText.h"
#include "VodororDLL/richtext/FormattedTextApplication.h"
#include "VodororDLL/richtext/FormattedTextPicture.h"
#include "tests/VodororDLL/doubles/MemoryBitmap.h"

namespace {

using doubles::MemoryBitmap;

FormattedText::Font Face(const char* face, int size, bool underline, WyLink* link = nullptr) {
    return FormattedText::Font(size, face, 0x000000, false, false, underline, false, link, "", "", 1033, false, false,
                               0);
}

bool Inked(const MemoryBitmap& target, int x, int y) { return target.MaskRow(y)[static_cast<size_t>(x)] != 255; }

// The columns of the underline rows without ink between two layout columns
// (inclusive), as target columns.
std::vector<int> Gaps(const MemoryBitmap& target, int hot, int from, int to, int lowest, int rows) {
    std::vector<int> gaps;
    for (int x = from + hot; x <= to + hot; ++x) {
        for (int y = lowest; y < lowest + rows; ++y) {
            if (!Inked(target, x, y)) {
                gaps.push_back(x - hot);
                break;
            }
        }
    }
    return gaps;
}

struct Case {
    const char* face;
    int size;
    bool link;  // underlined as a link rather than by its font
};

TEST(FormattedTextUnderline, OneUnbrokenLineUnderTheRunThroughItsSpaces) {
    const char* content = "plain Wave your hand, quickly jiffy fill plain";
    const int runFrom = 6;   // "Wave"
    const int runTo = 39;    // the last "l" of "fill"
    for (const Case c : {Case{"Times New Roman", 12, false}, Case{"Arial", 12, false}, Case{"Times New Roman", 11, false},
                         Case{"Arial", 10, false}, Case{"Times New Roman", 14, true}}) {
        SCOPED_TRACE(std::string(c.face) + " " + std::to_string(c.size) + (c.link ? " link" : ""));
        FormattedTextApplication app;
        FormattedText text(&app, content, Face(c.face, c.size, false), nullptr);
        text.SetMarker(FormattedText::Marker({0, runFrom}, {0, runTo + 1}, false), 0);
        FormattedText::TextAttribute attribute(false);
        WyLink link;
        if (c.link) {
            link.SetLink(WyString("http://example.org/"));
            attribute.link = link.Copy();
            attribute.linkValid = true;
        } else {
            attribute.underline = true;
            attribute.underlineValid = true;
        }
        text.SetTextAttributes(attribute);

        FormattedTextPicture picture(&text, 2000, 0, FormattedTextPicture::AlignBottom, false, 0);
        MemoryBitmap target(picture.GetXSize(), picture.GetYSize(), Picture::kTrueColour);
        picture.Blit(&target, picture.GetHotX(), picture.GetHotY(), nullptr);
        ASSERT_TRUE(target.PaddingIntact());

        const auto& line = picture.GetParagraphLayout(0)->lines.at(0);
        ASSERT_EQ(line.first, 0);
        std::shared_ptr<LiveFont> font = LiveFont::GetLiveFont(text.GetFont({0, runFrom}));
        const OUTLINETEXTMETRICA otm = font->GetOutlineTextMetric();
        const int rows = static_cast<int>(otm.otmsUnderscoreSize);
        const int lowest = line.lineDescent + otm.otmsUnderscorePosition - rows + 1;
        ASSERT_GE(lowest, 0);
        const int from = line.positions[runFrom] / 4;
        const int to = line.positions[runTo + 1] / 4 - 1;
        EXPECT_EQ(Gaps(target, picture.GetHotX(), from, to, lowest, rows), std::vector<int>{})
            << "under \"" << std::string(content + runFrom, content + runTo + 1) << "\" from column " << from
            << " to " << to;
        // The plain words around the run carry no underline: the rows stay
        // clear under the spaces before and after it.
        const int before = line.positions[runFrom - 1] / 4;
        const int after = line.positions[runTo + 1] / 4 + 1;
        for (int y = lowest; y < lowest + rows; ++y) {
            EXPECT_FALSE(Inked(target, before + picture.GetHotX(), y)) << "before the run, row " << y;
            EXPECT_FALSE(Inked(target, after + picture.GetHotX(), y)) << "after the run, row " << y;
        }
    }
}

}  // namespace
