// Text fields: the field for a width, measuring texts with runs, names and
// the archive form in both project kinds.
#include "VodororDLL/richtext/TextField.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/pictures/sprites/ObjectPicture.h"
#include "VodororDLL/richtext/TextObject.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/screens/LiveScreen.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testing_fonts::PictureFontRig;

// A run picture of the width.
std::unique_ptr<ObjectPicture> RunPicture(const char* name, short width) {
    auto picture = std::make_unique<ObjectPicture>(nullptr, name, "run.bmp", nullptr);
    picture->SetPicGeometry(width, 4, 0, 0, width, 4);
    return picture;
}

class TextFields : public testing::Test {
protected:
    TextFields() {
        field.AddTextFieldField(new TextFieldField(p1.get(), 0, 20));
        field.AddTextFieldField(new TextFieldField(p2.get(), 15, 40));
    }
    // The width of the text with the field, in a font of the rig.
    int Measure(Font* font, const char* text) {
        TextObject object(font, nullptr, 0, 0, TextObjectNS::Left, nullptr, nullptr, 0, nullptr);
        object.SetTextField(&field);
        return object.GetLength(text);
    }

    std::unique_ptr<ObjectPicture> p1 = RunPicture("p1", 7);
    std::unique_ptr<ObjectPicture> p2 = RunPicture("p2", 9);
    TextField field{"Price"};
};

TEST_F(TextFields, TheFirstFieldWhoseClassHoldsTheWidthAnswers) {
    EXPECT_EQ(field.GetTextFieldField(18), p1.get()) << "both hold 18: the first defined";
    EXPECT_EQ(field.GetTextFieldField(30), p2.get());
    EXPECT_EQ(field.GetTextFieldField(40), p2.get());
    EXPECT_EQ(field.GetTextFieldField(50), nullptr);
    EXPECT_EQ(TextField().GetTextFieldField(0), nullptr);
}

TEST_F(TextFields, RunsMeasureAsTheirPicture) {
    PictureFontRig whole(false);
    whole.Add({'A', 10, 8, 0, 0, 10}).Add({'B', 8, 8, 0, 0, 8}).Add({'W', 40, 8, 0, 0, 40});
    Font* font = whole.MakeFont();
    const struct {
        const char* text;
        int width;
    } cases[] = {
        {"A\x01"
         "AB\x02",
         10 + 7},  // run 18: p1
        {"\x01WB\x02"
         "B",
         48 + 8},          // run 48: no field, the run itself
        {"\x01W\x02", 9},  // run 40: p2
        {"\x01"
         "A\x01"
         "B\x02",
         7},  // a second opening restarts the run
        {"A\x01"
         "B",
         10},  // an unclosed run counts nothing
        {"\x02"
         "A\x01\x02",
         10},  // a stray close and an empty run count nothing
    };
    for (const auto& c : cases) EXPECT_EQ(Measure(font, c.text), c.width) << testing::PrintToString(c.text);

    // Runs of 80 pixels find their field by that width.
    TextField wide;
    wide.AddTextFieldField(new TextFieldField(p2.get(), 80, 80));
    TextObject object(font, nullptr, 0, 0, TextObjectNS::Left, nullptr, nullptr, 0, nullptr);
    object.SetTextField(&wide);
    EXPECT_EQ(object.GetLength("\x01WW\x02"), 9);
}

TEST_F(TextFields, QuarterPixelRunsAreKeyedInWholePixels) {
    PictureFontRig quarter(true);
    quarter.Add({'A', 5, 8, 0, 0, 20}).Add({'B', 5, 8, 0, 0, 20});
    Font* font = quarter.MakeFont();
    TextField tens;
    tens.AddTextFieldField(new TextFieldField(p1.get(), 10, 10));
    TextObject object(font, nullptr, 0, 0, TextObjectNS::Left, nullptr, nullptr, 0, nullptr);
    object.SetTextField(&tens);
    // Run 40 quarters: key 10, the picture's 7 pixels; A then adds 5.
    EXPECT_EQ(object.GetLength("\x01"
                               "AB\x02"
                               "A"),
              7 + 5);
    TextField none;
    object.SetTextField(&none);
    EXPECT_EQ(object.GetLength("\x01"
                               "AB\x02"
                               "A"),
              15)
        << "(40 + 20) / 4";
}

TEST_F(TextFields, ATextWithAFieldIsDrawnAndMovedByItsObject) {
    PictureFontRig whole(false);
    whole.Add({'A', 10, 8, 0, 0, 10});
    LiveScreen16M screen(nullptr, 64, 64, nullptr);
    auto* text = new TextObject(whole.MakeFont(), "A", 20, 0, TextObjectNS::Right, nullptr, &screen, 0, nullptr);
    ActiveObject* shown = text->GetActiveObject();
    ASSERT_NE(shown, nullptr);
    text->SetTextField(&field);
    // A, then the run "A" (10 pixels) as p1 (7), whose picture has no rows:
    // its letter alone shows, centred on its place.  17 pixels end at 20.
    text->SetTextOnly(
        "A\x01"
        "A\x02");
    EXPECT_EQ(text->GetActiveObject(), shown) << "the same object shows the new text";
    int minX = 0, maxX = 0, minY = 0, maxY = 0;
    text->GetArea(&minX, &maxX, &minY, &maxY);
    EXPECT_EQ(minX, 3);
    EXPECT_EQ(maxX, 22) << "13 + (7 - 10) / 2, then 10";
    text->MoveTo(30, 0);
    text->GetArea(&minX, &maxX, &minY, &maxY);
    EXPECT_EQ(minX, 13 - 17);
    text->Kill();
}

TEST(TextFieldNames, AreExactAndEmptyWithoutOne) {
    TextField named("Price");
    TextField nameless;
    EXPECT_TRUE(named.IsNamed("Price"));
    EXPECT_FALSE(named.IsNamed("price"));
    EXPECT_FALSE(named.IsNamed(nullptr));
    EXPECT_STREQ(named.GetTextFieldName(), "Price");
    EXPECT_TRUE(nameless.IsNamed(""));
    EXPECT_STREQ(nameless.GetTextFieldName(), "");
}

// Two text fields of two fields each (pictures left out), as written: each
// class's version once, before its first object.
std::string Expected(bool cas) {
    testing_projects::ArchiveText b;
    for (const char* name : {"one", "two"}) {
        b.Object("TextField");
        b.Version("TextField", 3);
        b.NameOf(name, cas);
        b.Word(4).Word(0xFFFE);
        for (int i = 0; i < 2; ++i) {
            b.Object("TextFieldField");
            b.Version("TextFieldField", 2);
            b.Null().Word(10 * i).Word(10 * i + 9);
        }
        b.Null();
    }
    return b.str();
}

std::string WriteTwo() {
    SerialInit::ResetVersion();
    // Both stay alive while the archive is written (it knows them by
    // address).
    TextField one("one", 4, -2, TextObjectNS::Right);
    TextField two("two", 4, -2, TextObjectNS::Right);
    for (TextField* field : {&one, &two}) {
        for (short i = 0; i < 2; ++i) field->AddTextFieldField(new TextFieldField(nullptr, 10 * i, 10 * i + 9));
    }
    return testsupport::Stored([&](CArchive& ar) { ar << &one << &two; });
}

void CheckTwo(const std::string& bytes) {
    SerialInit::ResetVersion();
    testsupport::Loading in(bytes);
    std::vector<std::unique_ptr<TextField>> read;  // alive while the archive reads
    for (const char* name : {"one", "two"}) {
        const auto& field = read.emplace_back(testsupport::ReadOwned<TextField>(in.ar()));
        ASSERT_NE(field, nullptr);
        EXPECT_STREQ(field->GetTextFieldName(), name);
        EXPECT_EQ(field->GetOffsetX(), 4);
        EXPECT_EQ(field->GetOffsetY(), -2);
        EXPECT_EQ(field->GetAlignment(), TextObjectNS::Centre) << "the alignment is not archived";
    }
}

TEST(TextFieldArchive, RoundTripsInBothForms) {
    const std::string car = WriteTwo();
    EXPECT_EQ(car, Expected(false));
    CheckTwo(car);
    const std::string cas = testing_projects::CompactRoundTrip(WriteTwo, CheckTwo);
    EXPECT_EQ(cas, Expected(true));
}

TEST(TextFieldArchive, OlderVersionsReadAndOthersAreRefused) {
    const struct {
        int textField;
        int field;
        bool read;
    } cases[] = {{2, 1, true}, {3, 2, true}, {1, 2, false}, {4, 2, false}, {3, 0, false}, {3, 3, false}};
    for (const auto& c : cases) {
        testing_projects::ArchiveText b;
        b.Object("TextField");
        b.Version("TextField", c.textField);
        b.Name("f");
        b.Word(0).Word(0);
        b.Object("TextFieldField");
        b.Version("TextFieldField", c.field);
        b.Null().Word(1).Word(2);
        b.Null();
        SerialInit::ResetVersion();
        testsupport::Loading in(b.str());
        if (c.read) {
            EXPECT_NE(testsupport::ReadOwned<TextField>(in.ar()), nullptr);
        } else {
            EXPECT_THROW(testsupport::ReadOwned<TextField>(in.ar()), CNotSupportedException)
                << c.textField << " " << c.field;
        }
    }
}

}  // namespace
