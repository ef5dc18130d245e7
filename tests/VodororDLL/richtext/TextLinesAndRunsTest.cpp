// Text objects with several lines and with text-field runs, drawn and
// compared pixel for pixel with reviewed images (PNG files in reviewed/
// beside this file).  With OZMAR_WRITE_REVIEWED naming a folder, the tests
// write what they drew there under the same names, for review.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/support/Pictures.h"

namespace {

using testing_fonts::PictureFontRig;

constexpr int kCanvasWidth = 100;
constexpr int kCanvasHeight = 44;
constexpr int kAnchorX = 50;
constexpr uint8_t kAnchorGrey = 220;

// The text as the screen shows it, on white, with the anchor's column in
// light grey behind it (rows top-down).
testsupport::Picture Canvas(TextObject* text) {
    testsupport::Picture canvas;
    canvas.width = kCanvasWidth;
    canvas.height = kCanvasHeight;
    canvas.bgr.assign(static_cast<size_t>(kCanvasWidth) * kCanvasHeight * 3, 255);
    const auto at = [&canvas](int x, int y) {
        return canvas.bgr.data() + (static_cast<size_t>(kCanvasHeight - 1 - y) * kCanvasWidth + x) * 3;
    };
    for (int y = 0; y < kCanvasHeight; ++y) std::fill(at(kAnchorX, y), at(kAnchorX, y) + 3, kAnchorGrey);
    const PDibPicture* picture = text->GetPicture();
    const CPoint32 place = text->GetActiveObject()->GetNextPosition(0);
    const int left = place.x - picture->GetHotX();
    const int bottom = place.y - picture->GetHotY();
    for (int row = 0; row < picture->GetYSize(); ++row) {
        for (int col = 0; col < picture->GetXSize(); ++col) {
            if (*picture->GetMaskRow(row, col) == 255) continue;
            const int x = left + col;
            const int y = bottom + row;
            if (x < 0 || y < 0 || x >= kCanvasWidth || y >= kCanvasHeight) continue;
            const unsigned char* colour = picture->GetDataRow(row, col);
            std::copy(colour, colour + 3, at(x, y));
        }
    }
    return canvas;
}

// Compares the canvas with its reviewed image, and offers it for review.
void ExpectReviewed(const std::string& name, const testsupport::Picture& seen) {
    testsupport::WriteForReview(name, seen);
    const std::string path = std::string(OZMAR_TEXT_REVIEWED_IMAGES) + "/" + name;
    const testsupport::Picture reviewed = testsupport::ReadPng(path);
    ASSERT_FALSE(reviewed.Empty()) << "no reviewed image " << path;
    EXPECT_EQ(testsupport::Difference(reviewed, seen), "") << name;
}

// A plate of one colour standing on the baseline for a text field: its
// bottom `below` rows under the baseline.
class Plates {
public:
    ObjectPicture* Make(int width, int height, int below, unsigned char blue, unsigned char green, unsigned char red) {
        auto& picture = pictures_.emplace_back(std::make_unique<ObjectPicture>(nullptr, "plate", "plate.bmp", nullptr));
        picture->SetPicGeometry(static_cast<short>(width), static_cast<short>(height), 0, static_cast<short>(below),
                                static_cast<short>(width), static_cast<short>(height));
        std::vector<unsigned char>& rows = rows_.emplace_back();
        for (int i = 0; i < width * height; ++i) rows.insert(rows.end(), {blue, green, red});
        unsigned char* cursor = rows.data();
        picture->LoadData(nullptr, 1, &cursor, rows.data() + rows.size());
        return picture.get();
    }

private:
    std::list<std::vector<unsigned char>> rows_;  // the plates' rows, alive while they are
    std::vector<std::unique_ptr<ObjectPicture>> pictures_;
};

class TextLinesAndRuns : public testing::Test {
protected:
    // Letters a (6 wide, red, advancing 8) and b (10 wide, magenta,
    // advancing 12), 8 high on the baseline.
    TextLinesAndRuns() {
        rig.Add({'a', 6, 8, 0, 0, 8, 0}).Add({'b', 10, 8, 0, 0, 12, 200});
        font = rig.MakeFont();
    }

    TextObject* Make(TextObjectNS::Alignment alignment, short lineSpacing, TextField* field = nullptr) {
        auto* text = new TextObject(font, nullptr, kAnchorX, 30, alignment, nullptr, &screen, 0, nullptr);
        text->SetMultilineParms(0, 0, lineSpacing);
        text->SetTextField(field);
        return text;
    }
    static CPoint32 Shown(TextObject* text) { return text->GetActiveObject()->GetNextPosition(0); }

    PictureFontRig rig{false, 200, 0, 0};
    Font* font = nullptr;
    LiveScreen16M screen{nullptr, kCanvasWidth, kCanvasHeight, nullptr};
    Plates plates;
};

TEST_F(TextLinesAndRuns, EveryLineIsAlignedOnItsOwn) {
    // Lines of 20, 8 and 40 pixels, 12 pixels apart.
    const struct {
        TextObjectNS::Alignment alignment;
        const char* image;
        int firstStart;
    } cases[] = {{TextObjectNS::Left, "text-lines-left.png", 50},
                 {TextObjectNS::Centre, "text-lines-centre.png", 40},
                 {TextObjectNS::Right, "text-lines-right.png", 30}};
    for (const auto& c : cases) {
        TextObject* text = Make(c.alignment, 12);
        text->SetTextOnly("ab\na\nabba");
        EXPECT_EQ(Shown(text), CPoint32(c.firstStart, 30)) << "the object stands where the first line starts";
        ExpectReviewed(c.image, Canvas(text));
        text->Kill();
    }
}

TEST_F(TextLinesAndRuns, RunsShowTheirFieldsPictureWithTheirLettersOnIt) {
    // Runs of 9 to 15 pixels on a blue plate 16 wide, of 16 to 24 on a green
    // one 28 wide, both 12 high from 2 below the baseline; the letters
    // centred on them, one pixel up.  The run "abba" (40) has no plate.
    TextField field("keys", 0, 1, TextObjectNS::Centre);
    field.AddTextFieldField(new TextFieldField(plates.Make(16, 12, 2, 200, 0, 0), 9, 15));
    field.AddTextFieldField(new TextFieldField(plates.Make(28, 12, 2, 0, 160, 0), 16, 24));
    TextObject* text = Make(TextObjectNS::Centre, 16, &field);
    const char* shown =
        "a\x01"
        "ab\x02"
        "a\x01"
        "b\x02\n"
        "ab\x01"
        "abba\x02"
        "a";
    text->SetTextOnly(shown);
    // Lines of 8 + 28 + 8 + 16 = 60 and 20 + 40 + 8 = 68 pixels.
    EXPECT_EQ(text->GetLength("a\x01"
                              "ab\x02"
                              "a\x01"
                              "b\x02"),
              60);
    EXPECT_EQ(Shown(text), CPoint32(20, 30));
    ExpectReviewed("text-field-runs.png", Canvas(text));
    text->Kill();
}

TEST_F(TextLinesAndRuns, TheFieldsAlignmentAndOffsetsPlaceTheRunsLetters) {
    // The run "a" (8) on a plate 20 wide: its letter 0, 6 or 12 pixels in,
    // plus the offset 2; one row up.
    const struct {
        TextObjectNS::Alignment alignment;
        int letterX;
    } cases[] = {{TextObjectNS::Left, 2}, {TextObjectNS::Centre, 8}, {TextObjectNS::Right, 14}};
    ObjectPicture* plate = plates.Make(20, 12, 0, 0, 160, 0);
    for (const auto& c : cases) {
        TextField field("one", 2, 1, c.alignment);
        field.AddTextFieldField(new TextFieldField(plate, 0, 100));
        TextObject* text = Make(TextObjectNS::Left, 0, &field);
        text->SetTextOnly(
            "\x01"
            "a\x02");
        const PDibPicture* picture = text->GetPicture();
        ASSERT_EQ(picture->GetXSize(), 20) << c.alignment;
        ASSERT_EQ(picture->GetYSize(), 12);
        std::string row;  // r: letter, g: plate, in the letter's bottom row
        for (int x = 0; x < picture->GetXSize(); ++x) row += picture->GetDataRow(1, x)[2] == 200 ? 'r' : 'g';
        EXPECT_EQ(row.find('r'), static_cast<size_t>(c.letterX)) << c.alignment << " " << row;
        EXPECT_EQ(picture->GetDataRow(0, c.letterX)[2], 0) << "the plate's row below the letter";
        text->Kill();
    }
}

TEST_F(TextLinesAndRuns, ARunLeftOpenAtItsLineEndShowsNothing) {
    TextField field("one");
    field.AddTextFieldField(new TextFieldField(plates.Make(20, 12, 0, 0, 160, 0), 0, 100));
    TextObject* text = Make(TextObjectNS::Left, 12, &field);
    text->SetTextOnly(
        "a\x01"
        "b\n"
        "a\x02");
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    text->GetArea(&minX, &maxX, &minY, &maxY);
    EXPECT_EQ(minX, kAnchorX);
    EXPECT_EQ(maxX, kAnchorX + 6) << "only the a of each line";
    EXPECT_EQ(minY, 18);
    EXPECT_EQ(maxY, 38);
    text->Kill();
}

}  // namespace
