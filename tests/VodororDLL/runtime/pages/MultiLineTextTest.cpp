// Long texts over numbered text objects: tokens, line filling, words wider
// than a line, the closing ellipsis and the result.
#include "VodororDLL/runtime/pages/MultiLineText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/scripts/text/DynaText.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ScriptScreenPage.h"
#include "tests/VodororDLL/support/TestProjects.h"

namespace {

// Every width in these tests is a multiple of this: a limit of 40 pixels holds 6 characters (36
// pixels), one of 20 holds 3.
constexpr int kCell = 6;  // pixels per character

// A page with text declarations "line1" .. "line<count>" (all but those
// left out) in a font of 6-pixel cells, each cell's blue its character.
class LinesPage : public testing_pages::ScriptScreenPage {
public:
    explicit LinesPage(Project* project, int count = 3, int missing = 0) : ScriptScreenPage(project, "Lines") {
        // Covers 0x20 to 0x7E. Shown() can read a character back from the drawn picture because
        // the glyph carries its own code.
        for (int c = 0x20; c < 0x7F; ++c) rig_.Add({static_cast<char>(c), kCell, 1, 0, 0, kCell, c});
        Font* font = rig_.MakeFont();
        for (int i = 1; i <= count; ++i) {
            if (i == missing) continue;
            auto* text = new DynaText(("line" + std::to_string(i)).c_str());
            text->SetFont(font);
            text->SetPos(0, 20 * i);
            Script().AddText(text);
        }
    }

    // The text line i shows ("-" without a text object).
    std::string Shown(int i) {
        TextObject* object = FindTextA(("line" + std::to_string(i)).c_str());
        if (object == nullptr) return "-";
        const std::string cells = testing_fonts::DrawnText(object->GetPicture());
        std::string text;
        // One column in kCell is enough, since all columns of a cell carry the same character:
        // "abc" is drawn as 18 columns, read at 0, 6 and 12.
        for (size_t at = 0; at < cells.size(); at += kCell) text += cells[at];
        return text;
    }
    std::vector<std::string> Lines(int count) {
        std::vector<std::string> lines;
        for (int i = 1; i <= count; ++i) lines.push_back(Shown(i));
        return lines;
    }

private:
    testing_fonts::PictureFontRig rig_{false};
};

using LineTexts = std::vector<std::string>;

TEST(GetToken, SplitsAtAnyDelimiterAndRemembersTheRest) {
    char found = 'x';
    // The calls build on each other, as a null text goes on with the rest of the last one. The
    // comma ends "ab", the blank right after it ends an empty token, and "c" ends with the text,
    // which reports 0. Reordering the calls changes every result.
    EXPECT_STREQ(GetToken("ab, c", ", ", &found), "ab");
    EXPECT_EQ(found, ',');
    EXPECT_STREQ(GetToken(nullptr, ", ", &found), "");
    EXPECT_EQ(found, ' ');
    EXPECT_STREQ(GetToken(nullptr, ", ", &found), "c");
    EXPECT_EQ(found, 0);
    EXPECT_STREQ(GetToken(nullptr, ", ", &found), "");
    EXPECT_EQ(found, 0);
    EXPECT_STREQ(GetToken("new", ", ", nullptr), "new") << "a text replaces the rest";
}

TEST(SetMultiLineText, BreaksTextsIntoLinesThatFit) {
    const struct {
        const char* what;
        const char* text;
        int maxWidth;
        LineTexts lines;
        int result;
    } cases[] = {
        {"fits line 1", "hello world", 100, {"hello world", "", ""}, 1},
        {"breaks after blanks", "aa bb cc dd", 40, {"aa bb ", "cc dd", ""}, 1},
        {"punctuation counts and stays", "ab,cd", 20, {"ab,", "cd", ""}, 1},
        {"line feeds end lines", "one\ntwo", 100, {"one", "two", ""}, 1},
        {"an empty line keeps what follows", "a\n\nb c", 100, {"a", "", "b c"}, 1},
        {"a wide word is cut, what follows dropped", "abcdefgh ij kl", 30, {"abcde", "fgh", ""}, 1},
        {"leftover ends the last line in dots", "aa bb cc dd ee ff gg hh ii", 40, {"aa bb ", "cc dd ", "ee ..."}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto project = testing_projects::MakeProject();
        LinesPage page(project.get());
        page.Text("line2", "old");
        page.Text("line3", "old");
        EXPECT_EQ(SetMultiLineText("line", 1, 3, c.text, c.maxWidth, &page), c.result);
        EXPECT_EQ(page.Lines(3), c.lines);
        for (int i = 1; i <= 3; ++i) {
            EXPECT_LE(static_cast<int>(page.Shown(i).size()) * kCell, c.maxWidth) << "line " << i;
        }
    }
}

TEST(SetMultiLineText, MissingObjectsAreSkippedAndAnEmptyRangeAnswersZero) {
    auto project = testing_projects::MakeProject();
    LinesPage page(project.get(), 3, 2);
    EXPECT_EQ(SetMultiLineText("line", 1, 3, "aa bb cc", 36, &page), 1);
    EXPECT_EQ(page.Lines(3), (LineTexts{"aa bb ", "-", "cc"})) << "the text goes on on line 3";

    // The first number lies above the last, so there is no line to fill.
    EXPECT_EQ(SetMultiLineText("line", 3, 1, "zz", 100, &page), 0);
    EXPECT_EQ(page.Shown(3), "cc") << "nothing touched";
}

}  // namespace
