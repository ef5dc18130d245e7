// Text-field declarations: the text object they start on a page, showing a
// text (also before the start, and following an object or a button), their
// script text and their archive forms.
#include "VodororDLL/scripts/text/DynaText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/mfc/Exceptions.h"
#include "VodororDLL/pictures/dib/PDibPicture.h"
#include "VodororDLL/pictures/fonts/PictureFont.h"
#include "VodororDLL/pictures/simple/SimplePictures.h"
#include "VodororDLL/richtext/TextField.h"
#include "VodororDLL/runtime/Sequence.h"
#include "VodororDLL/runtime/baseobjects/BaseObject.h"
#include "VodororDLL/runtime/paths/RelativePath.h"
#include "VodororDLL/runtime/project/StringPool.h"
#include "VodororDLL/runtime/screens/ActiveObject.h"
#include "VodororDLL/runtime/values/ScriptStrings.h"
#include "VodororDLL/scripts/pages/DynaPage.h"
#include "tests/VodororDLL/runtime/buttons/ButtonTestPage.h"
#include "tests/VodororDLL/support/PictureFonts.h"
#include "tests/VodororDLL/support/ProjectArchiveText.h"
#include "tests/VodororDLL/support/TestProjects.h"
#include "tests/support/ArchiveBytes.h"

namespace {

using testsupport::Bytes;
using testsupport::ClassRecord;
using testsupport::Loading;
using testsupport::Stored;

// A page of a project with a 640 x 480 screen and a script; a test names
// buttons on it.
class TextsPage : public testing_buttons::ButtonTestPage {
public:
    // The base receives the address of m_Script before that member is constructed, so at that
    // point it can only keep the pointer. The project is borrowed: it is set in the body, and the
    // destructor clears the pointer again before the base destructors run.
    explicit TextsPage(Project* project) : ButtonTestPage(640, 480, nullptr, &m_Script) { m_pProject = project; }
    ~TextsPage() override { m_pProject = nullptr; }

    // Enters the button into the page's named buttons.
    void NameButton(const char* name, OnButton* button) {
        // emplace inserts nothing for a name already in the map and then returns the older entry,
        // whose iterator the button would get. Each name is therefore to be used once per page.
        button->SetMapIteratorInPage(m_buttons.m_NamedButtons.emplace(name, button).first);
    }

private:
    DynaPage m_Script{"Texts"};
};

// Registers a 10 x 10 picture as "tile" with a fresh project, so that page objects can be made
// from it by name. The fixture, not the project, owns the picture.
class ScriptTexts : public testing::Test {
protected:
    ScriptTexts() {
        tile_.SetName("tile");
        project_->AddPicture(&tile_);
    }
    // tile_ is declared after project_ and so is destroyed first; the project has to drop its
    // pointer while the picture still exists.
    ~ScriptTexts() override { project_->RemovePicture(&tile_); }

    // Where the active object showing the page's text of that name stands.
    CPoint32 TextPosition(TextsPage& page, const char* name) {
        // (-1, -1) stands for a missing text as well as for a text without an active object. No
        // test here expects a text at that position, so a comparison fails instead of reading
        // through a null pointer.
        TextObject* text = page.FindTextA(name);
        if (text == nullptr || text->GetActiveObject() == nullptr) return CPoint32(-1, -1);
        return text->GetActiveObject()->GetNextPosition(0);
    }

    testing_projects::ProjectPtr project_ = testing_projects::MakeProject();
    UniPicture tile_{10, 10, 1, 2, 3, 0};
};

// Starts two declarations that share one font: one with spacing, colour and rotation set, the
// other without, so that each effect can be told from the font's own look.
TEST_F(ScriptTexts, StartGivesTheTextObjectItsLineSpacingColourAndRotation) {
    // Blue letters 2 x 2 on the baseline, advancing 2.
    testing_fonts::PictureFontRig rig(false, 0, 0, 200);
    rig.Add({'a', 2, 2, 0, 0, 2});
    // Both declarations use this one font, so a colour applied for "red" must not show in the
    // letters of "plain".
    Font* font = rig.MakeFont();
    TextsPage page(project_.get());
    DynaText red("red");
    red.SetFont(font);
    red.SetPos(10, 20);
    red.SetMaxwidth(200);
    red.SetMaxlines(2);
    red.SetLinespacing(4);
    red.SetColor(true, 255, 0, 0);
    red.SetRotate(90);
    DynaText plain("plain");
    plain.SetFont(font);
    // The flag is false, so the numbers 1, 2, 3 must have no effect: the letters keep the font's
    // blue of 200.
    plain.SetColor(false, 1, 2, 3);

    // Here Start comes before the first SetText, so the text object already exists when the text
    // arrives; the next test leaves Start out.
    red.Start(&page);
    plain.Start(&page);
    red.SetText(&page, "a\na");
    plain.SetText(&page, "a");
    TextObject* redText = page.FindTextA("red");
    ASSERT_NE(redText, nullptr);
    // The second line 4 pixels lower: the picture spans both lines.
    const PDibPicture* redPicture = redText->GetPicture();
    // The line tops are at rows 0 and 4 and each letter is 2 high, so the picture needs 4 + 2 = 6
    // rows.
    EXPECT_EQ(redPicture->GetYSize(), 6);
    // The bytes of a pixel come in the order blue, green, red, so pure red reads as 0, 0, 255.
    const unsigned char* letter = redPicture->GetDataRow(0, 0);
    EXPECT_EQ(std::vector<int>({letter[0], letter[1], letter[2]}), (std::vector<int>{0, 0, 255}))
        << "red through the letters";
    ASSERT_NE(redText->GetActiveObject(), nullptr);
    // Rotation does not change the text's own picture: GetPicture still gives the upright one, and
    // the active object's sequence shows a second, turned picture.
    const Picture* shown = redText->GetActiveObject()->GetSequence()->PicAt(0, 0);
    EXPECT_NE(shown, redPicture) << "turned";
    // A quarter turn swaps the sides: the upright height of 6 becomes the width.
    EXPECT_EQ(shown->GetXSize(), 6);

    TextObject* plainText = page.FindTextA("plain");
    ASSERT_NE(plainText, nullptr);
    EXPECT_EQ(plainText->GetPicture()->GetDataRow(0, 0)[0], 200) << "the letters' own blue";
    // Without a rotation no second picture is made; the sequence shows the very picture the text
    // object holds, hence the comparison of pointers.
    EXPECT_EQ(plainText->GetActiveObject()->GetSequence()->PicAt(0, 0), plainText->GetPicture());
    // Three sevens add up to 21, so the sum below shows that GetColor returned false without
    // writing to its arguments.
    unsigned char r = 7, g = 7, b = 7;
    EXPECT_FALSE(plain.GetColor(r, g, b));
    EXPECT_EQ(r + g + b, 21) << "untouched without a colour";
}

// SetText has to work without Start: the first call makes the object at the declared position, and
// each later one changes the picture of that same object.
TEST_F(ScriptTexts, SetTextBeforeStartCreatesTheObjectAndLaterTextsReuseIt) {
    // Code letters are glyphs that DrawnText can read back, so the checks compare what was really
    // drawn with the string.
    testing_fonts::PictureFontRig rig(false);
    testing_fonts::AddCodeLetters(rig);
    TextsPage page(project_.get());
    DynaText greeting("greeting");
    greeting.SetFont(rig.MakeFont());
    greeting.SetPos(5, 6);
    // Declaring a text puts nothing on the page yet; this makes sure that the object found below
    // comes from SetText.
    ASSERT_EQ(page.FindTextA("greeting"), nullptr);

    greeting.SetText(&page, "hello");
    TextObject* text = page.FindTextA("greeting");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(testing_fonts::DrawnText(text->GetPicture()), "hello");
    EXPECT_EQ(TextPosition(page, "greeting"), CPoint32(5, 6));
    // The page keeps the string under the text's name besides the drawn picture, so both are
    // checked after each change.
    EXPECT_EQ(std::string(page.GetText("greeting")), "hello");

    greeting.SetText(&page, "bye");
    // The same pointer proves that the object was reused; a replacement under the same name would
    // pass the other checks as well.
    EXPECT_EQ(page.FindTextA("greeting"), text);
    EXPECT_EQ(testing_fonts::DrawnText(text->GetPicture()), "bye");
    EXPECT_EQ(std::string(page.GetText("greeting")), "bye");

    // The page's text command reaches the declaration.
    page.GetDynaPage()->AddText(&greeting);
    // The page finds the declaration by its name in the script and goes through it, ending at the
    // same text object as the direct calls above.
    page.Text("greeting", "via page");
    EXPECT_EQ(testing_fonts::DrawnText(text->GetPicture()), "via page");
    // greeting is declared after page and is therefore destroyed before it. Its entry has to leave
    // the map first, or the script would be left with a pointer to a dead declaration.
    page.GetDynaPage()->QueryDynamicTextFields()->erase("greeting");  // the test's own declaration
}

// The position of a declaration with a relative name is an offset from the named thing, which may
// be a page object or a named button; an unknown name leaves it counting from the page's origin.
TEST_F(ScriptTexts, ARelativeNameMakesTheTextFollowAnObjectOrAButton) {
    TextsPage page(project_.get());
    ASSERT_NE(page.AddObject("ball", "tile", 100, 50, nullptr, 0, 0, 0, 0, nullptr), nullptr);
    auto button = page.MakeButton(300, 200, &tile_);
    page.NameButton("knob", button.get());

    struct Case {
        const char* relative;
        CPoint32 followed;  // where the followed object stands; (0, 0) for none
    };
    // With the offset (5, 6) the expected positions are (105, 56) for "ball", (305, 206) for
    // "knob" and (5, 6) for "nobody", which names neither an object nor a button.
    const Case cases[] = {{"ball", CPoint32(100, 50)}, {"knob", CPoint32(300, 200)}, {"nobody", CPoint32(0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relative);
        // The text takes the name of the thing it follows. This works because texts are looked up
        // apart from objects and buttons.
        DynaText label(c.relative);
        label.SetPos(5, 6);
        label.SetRelativeName(new SimpString(c.relative));
        label.SetText(&page, "label");
        // The same again: the offset is where the text is shown, not where it
        // followed to.
        label.SetText(&page, "label");
        // Were the followed position taken as the new offset, the second SetText would add it
        // twice: "ball" would end at (205, 106) instead of (105, 56).
        EXPECT_EQ(TextPosition(page, c.relative), CPoint32(c.followed.x + 5, c.followed.y + 6));
        ActiveObject* own = page.FindTextA(c.relative)->GetActiveObject();
        // A followed text moves on a RelativePath. Both followed things have an x other than 0, so
        // x != 0 serves as the mark that something is followed.
        EXPECT_EQ(dynamic_cast<RelativePath*>(own->GetPath()) != nullptr, c.followed.x != 0) << "path unchanged";
    }

    // No further SetText is needed: the text keeps its offset while the ball moves, 200 + 5 and 80
    // + 6. The declaration itself went out of scope with its loop pass; only the text object on
    // the page is left.
    page.MoveObjectTo("ball", 200, 80);
    EXPECT_EQ(TextPosition(page, "ball"), CPoint32(205, 86));
}

// Checks the script text written for a declaration with nothing set, one with everything set and
// one in between. Unset parts are left out, apart from the alignment, which even the bare one
// shows as Left.
TEST(ScriptTextSource, GivesTheSetPartsInOrder) {
    BaseObject letters("letters");
    Font font(&letters, "Arial", "", 0, 0, 0, 0);
    TextField field("frame");

    DynaText bare("bare");
    DynaText full("full");
    full.SetFont(&font);
    full.SetColor(true, 255, 0, 0);
    // The relative name has no line of its own in the output: it becomes the third argument of
    // Pos, and the colour likewise becomes an argument of Font.
    full.SetRelativeName(new SimpString("ball"));
    full.SetPos(10, -20);
    full.SetAlignment(static_cast<TextObjectNS::Alignment>(1));
    full.SetZOrder(3);
    full.SetMaxwidth(200);
    full.SetMaxlines(2);
    full.SetLinespacing(4);
    full.SetTextfield(&field);
    full.SetGroupName(new SimpString("g"));
    full.SetFormatString(new SimpString("%d"));
    full.SetRotate(90);
    DynaText placed("placed");
    placed.SetFont(&font);
    placed.SetPos(0, 5);
    placed.SetAlignment(static_cast<TextObjectNS::Alignment>(2));
    // A group whose string is null is still a set group and is written as Group(""), whereas
    // "bare", which has no group object, gets no Group part at all.
    placed.SetGroupName(new SimpString(nullptr));

    EXPECT_EQ(std::string(bare.DumpSource()), "Text(\"bare\") =\r\n\tLeft\r\n\r\n");
    // A comma follows each part but the last, which is followed by two line ends instead. The text
    // field is written by its bare name, without the quotes the other names get.
    EXPECT_EQ(std::string(full.DumpSource()),
              "Text(\"full\") =\r\n\tFont(\"Arial\", RGB(255, 0, 0)),\r\n\tPos(10, -20, relative(\"ball\")),"
              "\r\n\tCenter,\r\n\tZOrder(3),\r\n\tMaxwidth(200),\r\n\tMaxlines(2),\r\n\tLinespacing(4),"
              "\r\n\tTextField(frame),\r\n\tGroup(\"g\"),\r\n\tFormatString(\"%d\"),\r\n\tRotate(90)\r\n\r\n");
    EXPECT_EQ(std::string(placed.DumpSource()),
              "Text(\"placed\") =\r\n\tFont(\"Arial\"),\r\n\tPos(0, 5),\r\n\tRight,\r\n\tGroup(\"\")\r\n\r\n");
}

// Pins the exact bytes of two declarations in one archive. The version word follows only the first
// class record; the second object refers back to the class and has no version of its own.
TEST(ScriptTextArchive, OneVersionWordAndTheColourWordByteForByte) {
    DynaText first("a");
    first.SetColor(true, 255, 0, 0);
    DynaText second("b");
    // Whether the version was already written is remembered between archives. Without the reset an
    // earlier test could leave the word 14 out of these bytes.
    SerialInit::ResetVersion();
    const std::string bytes = Stored([&](CArchive& ar) {
        ar.WriteObject(&first);
        ar.WriteObject(&second);
    });
    // Nothing but the name and the colour set: null strings, zero numbers.
    const auto text = [](int flag, int red, const std::string& name) {
        // The 22 bytes before the name are: null relative name (2), rotation (4), colour flag with
        // red, green and blue (4), width, line count and spacing (6), null format and group (4),
        // z-order (2). The 14 after it are null font and field (4), x and y (8) and alignment (2).
        return Bytes({0, 0, 0, 0, 0, 0, flag, red, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}) + name +
               Bytes({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    };
    // Classes and objects share one count: DynaText is 1, the first text 2, CObString 3 and its
    // string 4. A later use of a class stores its number with the top bit set, low byte first: 01
    // 80 for DynaText, 03 80 for CObString.
    const std::string expected = ClassRecord("DynaText") + Bytes({14, 0}) +
                                 text(1, 255, ClassRecord("CObString") + Bytes({2, 0, 1}) + "a") +  // objects 2, 4
                                 Bytes({0x01, 0x80}) + text(0, 0, Bytes({0x03, 0x80, 1}) + "b");
    EXPECT_EQ(bytes, expected);
}

// Stores two texts together with their shared font and field and loads them back, once without a
// string pool and once with one. Negative and large values show that signs and widths survive.
TEST(ScriptTextArchive, RoundTripsInBothFormsWithTheProjectsFontAndField) {
    auto project = testing_projects::MakeProject();
    BaseObject letters("letters");
    Font font(&letters, "Arial", "", 0, 0, 0, 0);
    TextField field("frame");
    DynaText text("score");
    text.SetRelativeName(new SimpString("ball"));
    text.SetRotate(-45);
    text.SetColor(true, 10, 20, 30);
    text.SetMaxwidth(200);
    text.SetMaxlines(-2);
    text.SetLinespacing(4);
    text.SetFormatString(new SimpString("%d"));
    text.SetGroupName(new SimpString("g"));
    text.SetZOrder(-3);
    text.SetFont(&font);
    text.SetTextfield(&field);
    // Neither number fits in 16 bits, so a position stored as a word would come back changed.
    text.SetPos(-70000, 80000);
    text.SetAlignment(static_cast<TextObjectNS::Alignment>(2));
    // A second text with the same font and field, to show that loading gives one shared object and
    // not a copy for each text.
    DynaText sharing("sharing");
    sharing.SetFont(&font);
    sharing.SetTextfield(&field);

    for (const bool cas : {false, true}) {
        SCOPED_TRACE(cas ? "CAS" : "CAR");
        StringPool writing(1);
        std::string bytes;
        {
            // Makes the project, and in the CAS pass its pool, current just while storing; the
            // block ends before the reading side sets up its own.
            testing_projects::ScopedCurrentProject current(*project, cas ? &writing : nullptr);
            SerialInit::ResetVersion();
            // The texts first, then the project's font and field lists.
            bytes = Stored([&](CArchive& ar) {
                // WriteObject stores an object already in the archive as a back reference. The
                // font and the field first appear inside the texts, so the two last writes lead
                // the reader to the same objects.
                for (const CObject* object : {static_cast<CObject*>(&text), static_cast<CObject*>(&sharing),
                                              static_cast<CObject*>(&font), static_cast<CObject*>(&field)})
                    ar.WriteObject(object);
            });
        }
        EXPECT_EQ(bytes.find("CObString") == std::string::npos, cas) << "a CAS archive pools every name";

        StringPool reading(0);
        testing_projects::ScopedCurrentProject current(*project, cas ? &reading : nullptr);
        // Reading starts from a clean state as well: the loader has to take the version from the
        // bytes and not from the storing before it.
        SerialInit::ResetVersion();
        Loading in(bytes);
        auto loaded = testsupport::ReadOwned<DynaText>(in.ar());
        auto other = testsupport::ReadOwned<DynaText>(in.ar());
        std::unique_ptr<Font> fontBack(static_cast<Font*>(in.ar().ReadOwnedObject(RUNTIME_CLASS(Font))));
        std::unique_ptr<TextField> fieldBack(
            static_cast<TextField*>(in.ar().ReadOwnedObject(RUNTIME_CLASS(TextField))));
        ASSERT_TRUE(loaded && other && fontBack && fieldBack);

        EXPECT_STREQ(loaded->GetTextName(), "score");
        EXPECT_EQ(std::string(loaded->GetRelativeName(nullptr)), "ball");
        EXPECT_EQ(loaded->GetRotate(), -45);
        unsigned char r = 0, g = 0, b = 0;
        EXPECT_TRUE(loaded->GetColor(r, g, b));
        // Joined as decimal text, since a failed comparison of unsigned char values would print
        // them as characters.
        EXPECT_EQ((std::to_string(r) + "," + std::to_string(g) + "," + std::to_string(b)), "10,20,30");
        EXPECT_EQ(loaded->GetMaxwidth(), 200);
        EXPECT_EQ(loaded->GetMaxlines(), -2);
        EXPECT_EQ(loaded->GetLinespacing(), 4);
        EXPECT_EQ(std::string(loaded->GetFormatString(nullptr)), "%d");
        EXPECT_EQ(std::string(loaded->GetGroupName(nullptr)), "g");
        EXPECT_EQ(loaded->GetZOrder(), -3);
        EXPECT_EQ(loaded->GetX(), -70000);
        EXPECT_EQ(loaded->GetY(), 80000);
        EXPECT_EQ(static_cast<int>(loaded->GetAlignment()), 2);
        // Both texts point to the one font and field the project's lists own.
        EXPECT_EQ(loaded->GetFont(), fontBack.get());
        EXPECT_EQ(other->GetFont(), fontBack.get());
        EXPECT_EQ(loaded->GetTextfield(), fieldBack.get());
        EXPECT_EQ(other->GetTextfield(), fieldBack.get());
        EXPECT_STREQ(fontBack->GetFontName(), "Arial");
    }
}

// Builds archives by hand for several versions and checks that each value a version lacks gets its
// default, and that versions just outside 8 to 14 are refused.
TEST(ScriptTextArchive, EachVersionReadsItsGroupsAndOlderOnes) {
    // A text of the version: its own groups down to 9, then the common tail
    // (z-order 7, name "t", no font or field, x 1, y -1, alignment -2).
    const auto archive = [](unsigned version) {
        testing_projects::ArchiveText out;
        out.Object("DynaText");
        out.Word(version);
        // The newest group comes first. Version 12, for example, skips the relative name and the
        // rotation and writes the colour, the sizes, the format and the group, and then the tail.
        if (version >= 14) out.Null();
        if (version >= 13) out.Dword(30);
        if (version >= 12) out.Raw(Bytes({1, 9, 8, 7}));
        if (version >= 11) out.Word(100).Word(3).Word(2);
        if (version >= 10) {
            out.Object("SimpString");
            out.Version("SimpString", 3).Name("fmt");
        }
        if (version >= 9) {
            out.Object("SimpString");
            out.Version("SimpString", 3).Name("grp");
        }
        out.Word(7).Name("t");
        // 0xFFFFFFFF is -1 as a signed 32-bit number and 0xFFFE is -2 as a signed 16-bit one; read
        // without its sign, the alignment would be 65534.
        out.Null().Null().Dword(1).Dword(0xFFFFFFFF).Word(0xFFFE);
        return out.str();
    };
    // 8 is the oldest version accepted and has the tail alone, 9 adds the first group, 12 lies in
    // the middle and 14 has all of them.
    for (unsigned version : {8u, 9u, 12u, 14u}) {
        SCOPED_TRACE(version);
        SerialInit::ResetVersion();
        Loading in(archive(version));
        auto text = testsupport::ReadOwned<DynaText>(in.ar());
        ASSERT_TRUE(text);
        // A missing group or format reads as an empty string, so version 9 gives "grp" but no
        // format.
        EXPECT_EQ(std::string(text->GetGroupName(nullptr)), version >= 9 ? "grp" : "");
        EXPECT_EQ(std::string(text->GetFormatString(nullptr)), version >= 10 ? "fmt" : "");
        EXPECT_EQ(text->GetMaxwidth(), version >= 11 ? 100 : 0);
        unsigned char r = 0, g = 0, b = 0;
        EXPECT_EQ(text->GetColor(r, g, b), version >= 12);
        EXPECT_EQ(text->GetRotate(), version >= 13 ? 30 : 0);
        EXPECT_EQ(text->GetZOrder(), 7);
        EXPECT_STREQ(text->GetTextName(), "t");
        EXPECT_EQ(text->GetX(), 1);
        EXPECT_EQ(text->GetY(), -1);
        EXPECT_EQ(static_cast<int>(text->GetAlignment()), -2) << "sign-extended";
    }
    // The bytes of version 7 equal those of 8, and those of 15 equal those of 14, except for the
    // version word; the refusal therefore depends on that word alone.
    for (unsigned version : {7u, 15u}) {
        SCOPED_TRACE(version);
        SerialInit::ResetVersion();
        Loading in(archive(version));
        EXPECT_THROW(testsupport::ReadOwned<DynaText>(in.ar()), CNotSupportedException);
    }
}

}  // namespace
